/*
 * Builds the Options sheet as a tab widget over eight pages. The pages share the context and one
 * PendingMemoryPair, so the Hardware and Display pages edit the slow RAM and high colour pair
 * together. Each tab the user shows is marked in opened_ and remembered as the start page.
 * accept() applies only the marked pages, then brings the machine and its handler set in line with
 * the settings. Cancel calls no page's apply().
 */
#include "shell/dialogs/options_dialog.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/z80.h"
#include "run/standard_frame_steps.h"
#include "shell/dialogs/dialog_owner.h"
#include "shell/dialogs/help_context.h"
#include "shell/dialogs/options_display_page.h"
#include "shell/dialogs/options_file_page.h"
#include "shell/dialogs/options_general_page.h"
#include "shell/dialogs/options_hardware_page.h"
#include "shell/dialogs/options_joystick_page.h"
#include "shell/dialogs/options_keyboard_page.h"
#include "shell/dialogs/options_sound_page.h"
#include "shell/dialogs/options_z80_page.h"

namespace quib {

OptionsDialog::OptionsDialog(QWidget* parent, OptionsContext& ctx, DialogMemory& memory)
    : QDialog(parent), ctx_(ctx), memory_(memory) {
    setWindowTitle(tr("Options"));
    // The pair is seeded before the pages are built, because the Hardware and Display constructors
    // read it.
    pending_.slowMemory = ctx.settings.bSlowMemory != 0;
    pending_.highColor = ctx.settings.bHighColor != 0;

    tabs_ = new QTabWidget(this);
    tabs_->setUsesScrollButtons(false); // every page's tab in sight
    // This order must match the Page enum and the titles, because page() and the tab indices both
    // index pages_.
    pages_ = {new OptionsGeneralPage(tabs_, ctx),
              new OptionsFilePage(tabs_, ctx),
              new OptionsHardwarePage(tabs_, ctx, pending_),
              new OptionsZ80Page(tabs_, ctx),
              new OptionsDisplayPage(tabs_, ctx, pending_),
              new OptionsSoundPage(tabs_, ctx),
              new OptionsKeyboardPage(tabs_, ctx),
              new OptionsJoystickPage(tabs_, ctx)};
    const QString titles[kPageCount] = {tr("General"), tr("File"),  tr("Hardware"), tr("Z80"),
                                        tr("Display"), tr("Sound"), tr("Keyboard"), tr("Joystick")};
    for (int i = 0; i < kPageCount; ++i) tabs_->addTab(pages_[size_t(i)], titles[i]);
    // A remembered page out of range falls back to General.
    const int start = memory.optionsStartPage >= 0 && memory.optionsStartPage < kPageCount
                          ? memory.optionsStartPage
                          : 0;
    tabs_->setCurrentIndex(start);
    // This is called by hand because the signal is not connected yet, so without it the start page
    // would never be marked opened or activated.
    pageActivated(start);
    connect(tabs_, &QTabWidget::currentChanged, this, &OptionsDialog::pageActivated);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &OptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &OptionsDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
    EnableWhatsThis(this, ctx.fullScreen);
    CenterWhenShown(this);
}

void OptionsDialog::pageActivated(int index) {
    if (index < 0 || index >= kPageCount) return;
    memory_.optionsStartPage = index;
    // A page that was never shown applies nothing on OK.
    opened_[size_t(index)] = true;
    pages_[size_t(index)]->activated();
}

void OptionsDialog::accept() {
    // Hardware applies before Display, and both write the same pending pair, so the order leaves
    // the pair consistent.
    for (int i = 0; i < kPageCount; ++i)
        if (opened_[size_t(i)]) pages_[size_t(i)]->apply();
    // The machine follows the settings it reads itself; the handler set
    // follows slow RAM.
    ApplyMachineSettings(ctx_.m, ctx_.settings);
    SelectHandlerSet(ctx_.m, ctx_.m.bSlowMemory);
    QDialog::accept();
}

bool ShowOptionsDialog(QWidget* parent, OptionsContext& ctx) {
    // The run's dialog memory keeps the last page across openings within one run.
    OptionsDialog dialog(parent, ctx, RunDialogMemory());
    return dialog.exec() == QDialog::Accepted;
}

} // namespace quib
