#include "shell/dialogs/notice_box.h"

#include <QCheckBox>

#include "host/host.h"
#include "shell/center_dialog.h"
#include "shell/dialogs/dialog_pictures.h"

namespace quib {

NoticeBox::NoticeBox(QWidget* parent, const QString& caption, const QString& text, uint32_t flags)
    : QMessageBox(parent) {
    setWindowTitle(caption);
    setIconPixmap(ProgramIcon().pixmap(32, 32));
    // File names are shown as they are, never read as markup.
    setTextFormat(Qt::PlainText);
    setText(text);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // OK alone: Enter and Escape both close the box with it.
    setStandardButtons(QMessageBox::Ok);
    setDefaultButton(QMessageBox::Ok);
    auto* dontShowAgain = new QCheckBox(tr("Do not display this message again"), this);
    dontShowAgain->setEnabled((flags & NoticeOfferDontShowAgain) != 0);
    setCheckBox(dontShowAgain);
}

void NoticeBox::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);
    CenterDialog(this);
}

bool ShowNoticeBox(QWidget* parent, const QString& caption, const QString& text, uint32_t flags) {
    NoticeBox box(parent, caption, text, flags);
    box.exec();
    return box.dontShowAgain()->isEnabled() && box.dontShowAgain()->isChecked();
}

} // namespace quib
