/*
 * Builds the About box on one grid. The program icon spans the title and version rows, small icons
 * stand beside the ROM and trademark notices, and below a rule a sentence holds a small button
 * that opens the licence page in help. ShowAboutDialog runs it modally until OK is pressed.
 */
#include "shell/dialogs/about_dialog.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "shell/dialogs/dialog_owner.h"
#include "shell/dialogs/dialog_pictures.h"
#include "shell/dialogs/help_context.h"
#include "shell/dialogs/help_window.h"

#ifndef QUIB_VERSION
// The build can define QUIB_VERSION; without it the dialog shows 1.0.
#define QUIB_VERSION "1.0"
#endif

namespace quib {

AboutDialog::AboutDialog(QWidget* parent, bool fullScreen) : QDialog(parent) {
    setWindowTitle(tr("About quib"));
    // Icon sizes follow the font's line height h, so they scale with the font: the program icon is
    // 3h square and the small ones are h+4.
    const int h = fontMetrics().height();
    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcon().pixmap(3 * h, 3 * h));
    icon->setAlignment(Qt::AlignTop);

    auto* title = new QLabel(tr("quib - ZX Spectrum Emulator for Linux"), this);
    auto* version = new QLabel(tr("Version %1").arg(QLatin1String(QUIB_VERSION)), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    version->setFont(bold);

    auto smallIcon = [this, h](const QIcon& i) {
        auto* l = new QLabel(this);
        l->setPixmap(i.pixmap(h + 4, h + 4));
        return l;
    };
    auto* roms = new QLabel(tr("The ROM images of the ZX Spectrum models are the copyright of "
                               "their owner, and are included with the program for the "
                               "emulation of those machines."),
                            this);
    roms->setWordWrap(true);
    auto* marks = new QLabel(tr("ZX Spectrum and the names of its models are trademarks of their "
                                "owner."),
                             this);
    marks->setWordWrap(true);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    // The notice with its small button among the words.
    auto* notice = new QHBoxLayout;
    notice->setSpacing(4);
    notice->addWidget(new QLabel(tr("quib is freeware. Please read the"), this));
    licence_ = new QToolButton(this);
    licence_->setIcon(HelpBookIcon());
    licence_->setIconSize(QSize(h - 2, h - 2));
    licence_->setAutoRaise(false);
    licence_->setToolTip(tr("License Agreement"));
    // The button is still shown in full screen, only disabled, so the sentence around it reads the
    // same.
    licence_->setEnabled(!fullScreen);
    connect(licence_, &QToolButton::clicked, this,
            [this] { ShowHelp(this, HelpAnchorForKeyword(QStringLiteral("License Agreement"))); });
    notice->addWidget(licence_);
    notice->addWidget(new QLabel(tr("License Agreement before using it."), this));
    notice->addStretch(1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &AboutDialog::accept);

    auto* grid = new QGridLayout(this);
    // Column 0 holds only the program icon (rows 0 and 1), column 1 holds the small icons and
    // column 2 the text; the rule, the notice and the buttons span all three columns.
    grid->addWidget(icon, 0, 0, 2, 1);
    grid->addWidget(title, 0, 1, 1, 2);
    grid->addWidget(version, 1, 1, 1, 2, Qt::AlignTop);
    grid->addWidget(smallIcon(RomChipIcon()), 2, 1, Qt::AlignTop);
    grid->addWidget(roms, 2, 2);
    grid->addWidget(smallIcon(TrademarkIcon()), 3, 1, Qt::AlignTop);
    grid->addWidget(marks, 3, 2);
    grid->addWidget(rule, 4, 0, 1, 3);
    grid->addLayout(notice, 5, 0, 1, 3);
    grid->addWidget(buttons, 6, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    // With column 2 stretching, a minimum of 26 'n' widths keeps the wrapped ROM text from growing
    // too narrow.
    roms->setMinimumWidth(26 * fontMetrics().horizontalAdvance(u'n'));
    CenterWhenShown(this);
}

void ShowAboutDialog(QWidget* parent, bool fullScreen) {
    // The dialog lives on the stack: exec blocks until it closes, and the dialog is destroyed on
    // return.
    AboutDialog dialog(parent, fullScreen);
    dialog.exec();
}

} // namespace quib
