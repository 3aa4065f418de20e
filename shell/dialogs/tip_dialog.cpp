/*
 * Shows one tip at a time from the tip table and keeps Settings::iNextTip up to date. The
 * constructor seeds next_tip_ from the saved value through FirstTip, lays out the bulb, a note
 * frame with the header and body labels, the startup box and two buttons, then shows the first
 * tip. Each showNextTip displays next_tip_ and moves it on with TipAfter. done writes the setting
 * on every close, so the next run starts after the last tip shown, or is stored as 0 when the box
 * is cleared.
 */
#include "shell/dialogs/tip_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/dialogs/dialog_owner.h"
#include "shell/dialogs/dialog_pictures.h"
#include "shell/dialogs/tips.h"

namespace quib {

TipDialog::TipDialog(QWidget* parent, Settings& settings)
    : QDialog(parent), settings_(settings), next_tip_(FirstTip(settings.iNextTip)) {
    setWindowTitle(tr("Tip of the Day"));
    // The font's line height sizes the pictures and the minimum heights, so the dialog scales with
    // the font.
    const int h = fontMetrics().height();

    auto* bulb = new QLabel(this);
    bulb->setPixmap(TipBulbIcon().pixmap(3 * h, 3 * h));
    bulb->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    // The tip sits on the tooltip colour, like a note.
    auto* note = new QFrame(this);
    note->setFrameShape(QFrame::StyledPanel);
    note->setAutoFillBackground(true);
    QPalette notePalette = note->palette();
    // The tooltip colours are copied into the Window and WindowText roles, which the frame's
    // auto-filled background and its labels paint with.
    notePalette.setColor(QPalette::Window, notePalette.color(QPalette::ToolTipBase));
    notePalette.setColor(QPalette::WindowText, notePalette.color(QPalette::ToolTipText));
    note->setPalette(notePalette);
    auto* icon = new QLabel(note);
    icon->setPixmap(ProgramIcon().pixmap(2 * h, 2 * h));
    header_ = new QLabel(note);
    QFont bold = header_->font();
    bold.setBold(true);
    header_->setFont(bold);
    header_->setWordWrap(true);
    body_ = new QLabel(note);
    body_->setWordWrap(true);
    body_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // The body is at least seven lines tall, so a short tip cannot shrink the note below that.
    body_->setMinimumHeight(7 * h);
    auto* noteLayout = new QGridLayout(note);
    noteLayout->addWidget(icon, 0, 0, Qt::AlignTop);
    noteLayout->addWidget(header_, 0, 1, Qt::AlignVCenter);
    noteLayout->addWidget(body_, 1, 0, 1, 2);
    noteLayout->setColumnStretch(1, 1);
    noteLayout->setRowStretch(1, 1);

    startup_ = new QCheckBox(tr("&Show tips at startup"), this);
    // A saved 0 means tips are off, so only a non-zero value ticks the box.
    startup_->setChecked(settings.iNextTip != 0);
    next_ = new QPushButton(tr("Next &Tip"), this);
    // Without auto-default, Enter triggers Close, the default button, even while Next Tip has the
    // focus.
    next_->setAutoDefault(false);
    auto* close = new QPushButton(tr("Close"), this);
    close->setDefault(true);
    connect(next_, &QPushButton::clicked, this, &TipDialog::showNextTip);
    connect(close, &QPushButton::clicked, this, &TipDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->addWidget(bulb, 0, 0);
    grid->addWidget(note, 0, 1, 1, 3);
    grid->addWidget(startup_, 1, 1);
    grid->addWidget(next_, 1, 2);
    grid->addWidget(close, 1, 3);
    grid->setColumnStretch(1, 1);
    // The note is at least 28 widths of 'n' wide.
    note->setMinimumWidth(28 * fontMetrics().horizontalAdvance(u'n'));
    // The first tip is shown here: shown_ becomes the saved tip, and next_tip_ moves on to the one
    // after it.
    showNextTip();
    close->setFocus();
    CenterWhenShown(this);
}

void TipDialog::showNextTip() {
    // Example: with next_tip_ at 14, tip 14 is shown and next_tip_ wraps to 1.
    shown_ = next_tip_;
    const Tip& tip = TipNumber(shown_);
    header_->setText(QString::fromUtf8(tip.header));
    body_->setText(QString::fromUtf8(tip.body));
    next_tip_ = TipAfter(shown_);
}

void TipDialog::done(int result) {
    // Close and Esc alike.
    settings_.iNextTip = NextTipSetting(next_tip_, startup_->isChecked());
    QDialog::done(result);
}

void ShowTipDialog(QWidget* parent, Settings& settings) {
    // The dialog is modal and lives on the stack, so done has written the setting before this
    // returns.
    TipDialog dialog(parent, settings);
    dialog.exec();
}

} // namespace quib
