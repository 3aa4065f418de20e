/*
 * The File page of Options has a compression slider and two tape check boxes. The constructor
 * loads them from the settings and apply() writes them back unchanged.
 */
#include "shell/dialogs/options_file_page.h"

#include <QCheckBox>
#include <QSlider>

namespace quib {

OptionsFilePage::OptionsFilePage(QWidget* parent, OptionsContext& ctx)
    : OptionsPage(parent, ctx, PagePicture::File,
                  tr("These settings adjust file creation and restoration options.\nSome of these "
                     "options can also be set in Open|Save As dialogs.")) {
    compression = addTrackBar(tr("&Compression:"), 211, 0, 9, 3, tr("None"), tr("Best"));
    // The slider clamps a stored level outside its range, so apply() writes the clamped level even
    // if the user never touched it.
    compression->setValue(int(ctx.settings.dwCompression));
    browseTapes = new QCheckBox(tr("&Browse tape images"), this);
    browseTapes->setChecked(ctx.settings.bBrowseTapes != 0);
    addRow(browseTapes, 212);
    attachTapes = new QCheckBox(tr("&Attach tape|disk images to RIFF files"), this);
    attachTapes->setChecked(ctx.settings.bAttachTapes != 0);
    addRow(attachTapes, 213);
}

void OptionsFilePage::apply() {
    // The slider's value is stored as it is, with no scaling.
    ctx_.settings.dwCompression = uint32_t(compression->value());
    ctx_.settings.bBrowseTapes = browseTapes->isChecked();
    ctx_.settings.bAttachTapes = attachTapes->isChecked();
}

} // namespace quib
