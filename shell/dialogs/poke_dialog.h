#pragma once
// Poke Memory: up to 20 address and value pairs, listed with the byte each
// address holds now, written into the machine's RAM on OK.
#include <QDialog>
#include <vector>

#include "shell/dialogs/poke_list.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quib {

class UpDownArrows;

class PokeDialog : public QDialog {
    Q_OBJECT
  public:
    PokeDialog(QWidget* parent, MachineState& m);

    const std::vector<Poke>& pokes() const { return pokes_; }
    QLineEdit* addressEdit() const { return address_; }
    QLineEdit* valueEdit() const { return value_; }
    QPushButton* pokeButton() const { return poke_; }
    QPushButton* okButton() const { return ok_; }
    QTableWidget* table() const { return table_; }
    UpDownArrows* addressArrows() const { return addressArrows_; }
    UpDownArrows* valueArrows() const { return valueArrows_; }

    void pokeClicked();

  public slots:
    void accept() override;

  private:
    void stepAddress(bool up);
    void stepValue(bool up);

    MachineState& m_;
    std::vector<Poke> pokes_;
    AddressStepper stepper_;
    QLineEdit* address_ = nullptr;
    QLineEdit* value_ = nullptr;
    UpDownArrows* addressArrows_ = nullptr;
    UpDownArrows* valueArrows_ = nullptr;
    QPushButton* poke_ = nullptr;
    QPushButton* ok_ = nullptr;
    QTableWidget* table_ = nullptr;
};

// True when OK wrote the pokes.
bool ShowPokeDialog(QWidget* parent, MachineState& m);

} // namespace quib
