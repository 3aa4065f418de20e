/*
 * The Hardware page of Options holds the default model, the tape speed slider, slow RAM and late
 * timing. Slow RAM is one half of the shared PendingMemoryPair, so unticking it may also clear
 * high colour after a question. activated() re-reads slow RAM because the Display page may have
 * changed it.
 */
#include "shell/dialogs/options_hardware_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>

#include "run/standard_frame_steps.h"
#include "shell/dialogs/model_list.h"

namespace quib {

OptionsHardwarePage::OptionsHardwarePage(QWidget* parent, OptionsContext& ctx,
                                         PendingMemoryPair& pending)
    : OptionsPage(parent, ctx, PagePicture::Hardware,
                  tr("These settings determine ZX Spectrum model and peripheral hardware "
                     "emulation.")),
      pending_(pending) {
    model = new QComboBox(this);
    const bool withPentagon = ctx.settings.bModelX != 0;
    FillModelList(model, withPentagon);
    // An unknown model code gives -1, which leaves nothing selected, so apply() keeps the
    // configured model.
    model->setCurrentIndex(OptionsModelEntry(ctx.settings.iZXModel, withPentagon));
    addLabelled(tr("&Default model:"), model, 221);
    tapeSpeed = addTrackBar(tr("&Tape speed:"), 222, 0, 20, 5, tr("Slow"), tr("Fast"));
    // The speed is 20 minus the ticks per byte divided by 50. For example, 1000 ticks reads as 0
    // and 525 reads as 20 - 10 = 10.
    tapeSpeed->setValue(20 - int(ctx.settings.dwTapeByteTicks / 50));
    slowMemory = new QCheckBox(tr("&Slow RAM emulation"), this);
    slowMemory->setChecked(pending.slowMemory);
    addRow(slowMemory, 223);
    connect(slowMemory, &QCheckBox::clicked, this, &OptionsHardwarePage::slowMemoryClicked);
    lateTiming = new QCheckBox(tr("&Late timing"), this);
    lateTiming->setChecked(ctx.settings.bLateTiming != 0);
    addRow(lateTiming, 224);
}

void OptionsHardwarePage::slowMemoryClicked(bool on) {
    pending_.slowMemory = on;
    // The question comes only when unticking slow RAM while high colour is on. Answering No keeps
    // high colour on.
    if (!on && pending_.highColor &&
        ask(tr("Slow RAM Emulation"),
            tr("If this option is disabled High Color Synchronization will no longer work "
               "correctly. Would you like to disable it too?")))
        pending_.highColor = false;
}

void OptionsHardwarePage::activated() {
    slowMemory->setChecked(pending_.slowMemory); // the Display page may have changed it
}

void OptionsHardwarePage::apply() {
    const int entry = model->currentIndex();
    if (entry >= 0) {
        // The model comes from the entry's data, not its row, because a listed Pentagon shifts the
        // later rows.
        const MachineModel code = model->itemData(entry).toInt();
        // The running machine keeps its model until Reset.
        SetConfiguredModel(ctx_.settings, ctx_.m, code);
    }
    // This inverts the constructor's mapping, so speed 10 stores 500 ticks, and a stored 525 comes
    // back as 500.
    ctx_.settings.dwTapeByteTicks = uint32_t(1000 - 50 * tapeSpeed->value());
    ctx_.settings.bHighColor = pending_.highColor;
    ctx_.settings.bSlowMemory = pending_.slowMemory;
    ctx_.settings.bLateTiming = lateTiming->isChecked();
}

} // namespace quib
