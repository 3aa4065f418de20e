#pragma once
// The contention timing dialog ("Fun with ULA"): three numbers and a box
// that rebuild the memory contention table of the running machine.
#include <QDialog>

#include "machine/machine_state.h"
#include "shell/dialogs/dialog_memory.h"

class QCheckBox;
class QLineEdit;

namespace quib {

class ContentionDialog : public QDialog {
    Q_OBJECT
  public:
    // `values` are remembered for the run: OK stores each one it accepts.
    ContentionDialog(QWidget* parent, MachineState& m, ContentionTimingValues& values);

    QLineEdit* startEdit() const { return edits_[0]; }
    QLineEdit* stopEdit() const { return edits_[1]; }
    QLineEdit* copyEdit() const { return edits_[2]; }
    QCheckBox* enhanceBox() const { return enhance_; }

  public slots:
    void accept() override;

  private:
    MachineState& m_;
    ContentionTimingValues& values_;
    QLineEdit* edits_[3] = {};
    QCheckBox* enhance_ = nullptr;
};

// True when OK rebuilt the table; uses the run's remembered values.
bool ShowContentionDialog(QWidget* parent, MachineState& m);

} // namespace quib
