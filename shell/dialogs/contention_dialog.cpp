/*
 * Shows the contention values as three spin boxes and a check box, each starting from the
 * remembered values. Only OK writes anything. accept copies the boxes into the remembered values,
 * then rebuilds the machine's timing and contention table through ApplyContentionTiming. Cancel
 * changes neither the values nor the machine. ShowContentionDialog works on the values kept in
 * RunDialogMemory, so they carry over from one showing to the next.
 */
#include "shell/dialogs/contention_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "shell/dialogs/contention_timing.h"
#include "shell/dialogs/dialog_owner.h"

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
    auto* grid = new QGridLayout(this);
    grid->addWidget(text, 0, 0, 1, 2);
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(labels[i], this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* box = new QSpinBox(this);
        box->setRange(0, maxima[i]);
        // qMin clamps the unsigned value before the cast to int, so a remembered number above a
        // box's maximum shows as that maximum instead of being rejected by setValue.
        box->setValue(int(qMin<uint32_t>(initial[i], uint32_t(maxima[i]))));
        box->setAccelerated(true);
        label->setBuddy(box);
        boxes_[i] = box;
        grid->addWidget(label, i + 1, 0);
        grid->addWidget(box, i + 1, 1);
    }
    enhance_ = new QCheckBox(tr("Enhance the slow RAM effect"), this);
    enhance_->setChecked(values.enhance);
    grid->addWidget(enhance_, 4, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ContentionDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ContentionDialog::reject);
    grid->addWidget(buttons, 5, 0, 1, 2);
    CenterWhenShown(this);
}

void ContentionDialog::accept() {
    // The boxes keep each number within its range.
    values_.startColumn = uint32_t(boxes_[0]->value());
    values_.stopColumn = uint32_t(boxes_[1]->value());
    values_.copyOffset = uint32_t(boxes_[2]->value());
    values_.enhance = enhance_->isChecked();
    // The values are stored first, so the remembered values always match the table just built.
    ApplyContentionTiming(m_, values_);
    QDialog::accept();
}

bool ShowContentionDialog(QWidget* parent, MachineState& m) {
    ContentionDialog dialog(parent, m, RunDialogMemory().contention);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace quib
