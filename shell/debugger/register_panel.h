#pragma once
// The debugger's register panel: every register in a field of its own,
// edited in place (click or tab to it, type hex, Enter; Escape puts the
// value back), the flags and interrupt flip-flops as buttons that flip one
// bit, and below them the T-state, the beam, the model and its paging. It
// never touches the machine: it shows what the window hands it and reports
// each change by register name (debug/register_edit.h), for the window to
// make with the machine paused.
#include <QString>
#include <QWidget>

#include <cstdint>
#include <map>

class QLabel;
class QLineEdit;
class QToolButton;

namespace quib {

struct MachineState;

class RegisterPanel : public QWidget {
    Q_OBJECT
  public:
    explicit RegisterPanel(QWidget* parent = nullptr);

    void showMachine(const MachineState& m);
    // The field of a register by its name ("HL", "AF'"), for tests.
    QLineEdit* field(const QString& name) const;
    QToolButton* flagButton(int bit) const { return flags_[bit]; }

  signals:
    void registerEdited(const QString& name, uint16_t value);

  private:
    void commit(const QString& name);

    std::map<QString, QLineEdit*> fields_;
    QToolButton* flags_[8] = {};
    QToolButton* iff_[2] = {};
    QLabel* machine_ = nullptr;
    uint8_t f_ = 0;
};

} // namespace quib
