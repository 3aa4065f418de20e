#include "shell/dialogs/contention_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "shell/dialogs/contention_timing.h"
#include "shell/dialogs/dialog_owner.h"
#include "shell/dialogs/poke_list.h"
#include "shell/dialogs/up_down_arrows.h"

namespace quib {

ContentionDialog::ContentionDialog(QWidget* parent, MachineState& m, ContentionTimingValues& values)
    : QDialog(parent), m_(m), values_(values) {
    setWindowTitle(tr("Fun with ULA"));
    auto* text = new QLabel(tr("Try and make a dumb contended RAM system smarter.\nSelect the "
                               "clock ticks per video line after which quib will..."),
                            this);
    text->setWordWrap(true);
    const QString labels[3] = {tr("Start halting the CPU, when slow RAM is accessed:"),
                               tr("Stop halting the CPU, when slow RAM is accessed:"),
                               tr("Make a copy of the screen memory and attributes:")};
    const uint32_t initial[3] = {values.startColumn, values.stopColumn, values.copyOffset};
    const int maxima[3] = {int(kMaxContentionColumn), int(kMaxContentionColumn),
                           int(kMaxCopyOffset)};
    auto* digits =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(text, 0, 0, 1, 3);
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(labels[i], this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* edit = new QLineEdit(QString::number(initial[i]), this);
        edit->setValidator(digits);
        edit->setFixedWidth(6 * fontMetrics().horizontalAdvance(u'0'));
        label->setBuddy(edit);
        auto* arrows = new UpDownArrows(this);
        connect(arrows, &UpDownArrows::stepped, this, [edit, max = maxima[i]](bool up) {
            const int v = int(ReadPokeNumber(edit->text().toStdString()).value_or(0));
            edit->setText(QString::number(qBound(0, v + (up ? 1 : -1), max)));
        });
        edits_[i] = edit;
        grid->addWidget(label, i + 1, 0);
        grid->addWidget(edit, i + 1, 1);
        grid->addWidget(arrows, i + 1, 2);
    }
    enhance_ = new QCheckBox(tr("Enhance the slow RAM effect"), this);
    enhance_->setChecked(values.enhance);
    grid->addWidget(enhance_, 4, 0, 1, 3);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ContentionDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ContentionDialog::reject);
    grid->addWidget(buttons, 5, 0, 1, 3);
    CenterWhenShown(this);
}

void ContentionDialog::accept() {
    // Each value is stored as soon as it is accepted; the first one out of
    // range keeps the dialog open.
    uint32_t* fields[3] = {&values_.startColumn, &values_.stopColumn, &values_.copyOffset};
    const uint32_t maxima[3] = {kMaxContentionColumn, kMaxContentionColumn, kMaxCopyOffset};
    for (int i = 0; i < 3; ++i) {
        const auto n = ReadPokeNumber(edits_[i]->text().toStdString());
        if (!n || *n > maxima[i]) {
            edits_[i]->setFocus();
            edits_[i]->selectAll();
            return;
        }
        *fields[i] = *n;
    }
    values_.enhance = enhance_->isChecked();
    ApplyContentionTiming(m_, values_);
    QDialog::accept();
}

bool ShowContentionDialog(QWidget* parent, MachineState& m) {
    ContentionDialog dialog(parent, m, RunDialogMemory().contention);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace quib
