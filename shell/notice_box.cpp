/*
 * Provides the modal notice dialog. The constructor lays out the program's icon, the wrapped
 * message in a group box, an OK button and a "do not display again" check box, which is enabled
 * only when the flags ask for it. showEvent centres the dialog each time it appears. ShowNoticeBox
 * runs the dialog to completion and reports only a check box that was both enabled and ticked.
 */
#include "shell/notice_box.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "host/host.h"
#include "shell/center_dialog.h"
#include "shell/dialogs/dialog_pictures.h"

namespace quib {

NoticeBox::NoticeBox(QWidget* parent, const QString& caption, const QString& text, uint32_t flags)
    : QDialog(parent) {
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcon().pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* group = new QGroupBox(this);
    message_ = new QLabel(text, group);
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The message is kept at least 44 average characters wide, so that word wrapping does not
    // squeeze a long notice into a tall, narrow column.
    message_->setMinimumWidth(message_->fontMetrics().averageCharWidth() * 44);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(message_);

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    dontShowAgain_ = new QCheckBox(tr("Do not display this message again"), this);
    // The check box is always present but greyed out when the flag is absent.
    dontShowAgain_->setEnabled((flags & NoticeOfferDontShowAgain) != 0);

    auto* grid = new QGridLayout(this);
    // The icon spans both rows of column 0. The message sits in column 1 with the check box below
    // it, and OK sits at the top of column 2. The fixed-size constraint keeps the dialog at the
    // layout's own size.
    grid->addWidget(icon, 0, 0, 2, 1);
    grid->addWidget(group, 0, 1);
    grid->addWidget(ok, 0, 2, Qt::AlignTop);
    grid->addWidget(dontShowAgain_, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void NoticeBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centring happens after the base class has shown the dialog, so the dialog's final size is
    // already known.
    CenterDialog(this);
}

bool ShowNoticeBox(QWidget* parent, const QString& caption, const QString& text, uint32_t flags) {
    NoticeBox box(parent, caption, text, flags);
    box.exec(); // OK, Enter and Escape all close it
    // A disabled check box never counts, even if it was ticked.
    return box.dontShowAgain()->isEnabled() && box.dontShowAgain()->isChecked();
}

} // namespace quib
