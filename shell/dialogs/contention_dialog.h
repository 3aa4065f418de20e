#pragma once
// The contention timing dialog ("Fun with ULA"): three numbers and a box
// that rebuild the memory contention table of the running machine.
#include <QDialog>

#include "machine/machine_state.h"
#include "shell/dialogs/dialog_memory.h"

class QCheckBox;
class QSpinBox;

namespace quib {

class ContentionDialog : public QDialog {
    Q_OBJECT
  public:
    // `values` are remembered for the run: OK stores each one it accepts.
    ContentionDialog(QWidget* parent, MachineState& m, ContentionTimingValues& values);

    // The three numbers, spin boxes kept to their ranges.
    QSpinBox* startBox() const { return boxes_[0]; }
    QSpinBox* stopBox() const { return boxes_[1]; }
    QSpinBox* copyBox() const { return boxes_[2]; }
    QCheckBox* enhanceBox() const { return enhance_; }

  public slots:
    void accept() override;

  private:
    MachineState& m_;
    ContentionTimingValues& values_;
    QSpinBox* boxes_[3] = {};
    QCheckBox* enhance_ = nullptr;
};

// True when OK rebuilt the table; uses the run's remembered values.
bool ShowContentionDialog(QWidget* parent, MachineState& m);

} // namespace quib
