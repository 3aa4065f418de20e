#pragma once
// Poke Memory: up to 20 address and value pairs, listed with the byte each
// address holds now, written into the machine's RAM on OK.
#include <QDialog>
#include <vector>

#include "shell/dialogs/poke_list.h"

class QPushButton;
class QSpinBox;
class QTableWidget;

namespace quib {

class PokeDialog : public QDialog {
    Q_OBJECT
  public:
    PokeDialog(QWidget* parent, MachineState& m);

    const std::vector<Poke>& pokes() const { return pokes_; }
    // The fields, spin boxes whose arrows repeat faster while held.
    QSpinBox* addressBox() const { return address_; }
    QSpinBox* valueBox() const { return value_; }
    QPushButton* pokeButton() const { return poke_; }
    QPushButton* okButton() const { return ok_; }
    QTableWidget* table() const { return table_; }

    void pokeClicked();

  public slots:
    void accept() override;

  private:
    MachineState& m_;
    std::vector<Poke> pokes_;
    QSpinBox* address_ = nullptr;
    QSpinBox* value_ = nullptr;
    QPushButton* poke_ = nullptr;
    QPushButton* ok_ = nullptr;
    QTableWidget* table_ = nullptr;
};

// True when OK wrote the pokes.
bool ShowPokeDialog(QWidget* parent, MachineState& m);

} // namespace quib
