/*
 * Runs the Poke Memory dialog: the user types an address and a value, Poke adds them to pokes_ and
 * to the table, and OK writes the whole list into the machine's memory. Parsing and list rules
 * live in the poke list functions. The dialog reads the spin boxes' text through them, mirrors in
 * the table each row that AddPoke reports, and shows beside it the byte now in memory. OK starts
 * disabled and is enabled by the first listed poke, while Poke is disabled once the list holds
 * kMaxPokes entries.
 */
#include "shell/dialogs/poke_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include "machine/machine_state.h"
#include "shell/dialogs/dialog_owner.h"

namespace quib {

namespace {

// The address field: any address may be typed (Poke refuses those outside
// the RAM), but the arrows stay within the RAM.
class AddressBox : public QSpinBox {
  public:
    // The full 0-65535 range lets an address outside the RAM be typed; only the arrows are held to
    // the RAM.
    explicit AddressBox(QWidget* parent) : QSpinBox(parent) { setRange(0, 65535); }
    void stepBy(int steps) override {
        // A step that would land below the RAM lands on its first address: from 100, one step up
        // gives 16384, not 101. selectAll leaves the new number ready to be typed over.
        setValue(qBound(int(kFirstRamAddress), value() + steps * singleStep(), maximum()));
        selectAll();
    }

  protected:
    StepEnabled stepEnabled() const override {
        StepEnabled enabled = StepNone;
        if (value() < maximum()) enabled |= StepUpEnabled;
        // Down stays enabled below the RAM as well, since stepBy then jumps to its first address;
        // it is off only exactly there.
        if (value() != int(kFirstRamAddress)) enabled |= StepDownEnabled;
        return enabled;
    }
};

// Cells are selectable but lack the editable flag, so the table only shows values.
QTableWidgetItem* cell(uint32_t n) {
    auto* item = new QTableWidgetItem(QString::number(n));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

PokeDialog::PokeDialog(QWidget* parent, MachineState& m) : QDialog(parent), m_(m) {
    setWindowTitle(tr("Poke Memory"));
    auto* text = new QLabel(tr("Enter a valid address and value then click Poke.\nClick OK when "
                               "finished or Cancel to abort at any time."),
                            this);
    text->setWordWrap(true);
    address_ = new AddressBox(this);
    address_->setValue(int(kFirstRamAddress));
    value_ = new QSpinBox(this);
    value_->setRange(0, 255);
    for (QSpinBox* box : {address_, value_}) {
        box->setAccelerated(true); // held, the arrows speed up
        // Each box gets room for three more digits than its size hint allows.
        box->setMinimumWidth(box->sizeHint().width() + 3 * fontMetrics().horizontalAdvance(u'0'));
    }
    auto* addressLabel = new QLabel(tr("Address:"), this);
    addressLabel->setBuddy(address_);
    auto* valueLabel = new QLabel(tr("Value:"), this);
    valueLabel->setBuddy(value_);
    poke_ = new QPushButton(tr("&Poke"), this);
    // Poke does not become the dialog's default button when it takes focus.
    poke_->setAutoDefault(false);

    table_ = new QTableWidget(0, 3, this);
    table_->setHorizontalHeaderLabels({tr("Address"), tr("New Value"), tr("Old Value")});
    table_->verticalHeader()->hide();
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setShowGrid(true);
    table_->setSortingEnabled(false);
    table_->horizontalHeader()->setSectionsClickable(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Widths are given for a 16-pixel line height and grow with larger fonts but never shrink
    // below it.
    const qreal scale = qMax<qreal>(1.0, fontMetrics().height() / 16.0);
    table_->setColumnWidth(0, int(120 * scale));
    table_->setColumnWidth(1, int(75 * scale));
    table_->setMinimumWidth(int(300 * scale));
    table_->setMinimumHeight(8 * fontMetrics().height());

    auto* cheat = new QCheckBox(tr("Save as cheet data"), this); // never offered
    cheat->setEnabled(false);
    cheat->hide();

    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    ok_ = buttons->addButton(QDialogButtonBox::Ok);
    // OK stays off until pokeClicked lists a first poke.
    ok_->setEnabled(false);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &PokeDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PokeDialog::reject);
    connect(poke_, &QPushButton::clicked, this, &PokeDialog::pokeClicked);

    auto* grid = new QGridLayout(this);
    grid->addWidget(text, 0, 0, 1, 5);
    grid->addWidget(addressLabel, 1, 0);
    grid->addWidget(address_, 1, 1);
    grid->addWidget(valueLabel, 1, 2, Qt::AlignRight);
    grid->addWidget(value_, 1, 3);
    grid->addWidget(poke_, 1, 4);
    grid->addWidget(table_, 2, 0, 1, 5);
    // The button box takes a column of its own on the right, spanning all three rows.
    grid->addWidget(buttons, 0, 5, 3, 1, Qt::AlignTop);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
    CenterWhenShown(this);
}

void PokeDialog::pokeClicked() {
    // As typed: an address outside the RAM is refused, not corrected.
    const auto address = PokeAddress(address_->cleanText().toStdString());
    const auto value = PokeValue(value_->cleanText().toStdString());
    // Text that is unreadable or out of range does nothing: no message and no row.
    if (!address || !value) return;
    const size_t before = pokes_.size();
    const int row = AddPoke(pokes_, {*address, *value});
    // -1 means the list is full and the address is new.
    if (row < 0) return;
    // A longer list means a new address, which needs a new row with its address; an address
    // already listed keeps its row, and only its value columns change.
    if (pokes_.size() > before) {
        table_->insertRow(row);
        table_->setItem(row, 0, cell(*address));
    }
    table_->setItem(row, 1, cell(*value));
    // Nothing is written before OK, so this is the byte now at the address.
    table_->setItem(row, 2, cell(m_.memory.map.readByte(*address)));
    table_->selectRow(row);
    poke_->setEnabled(pokes_.size() < kMaxPokes);
    ok_->setEnabled(true);
}

void PokeDialog::accept() {
    // Cancel skips this, so pokes listed and then cancelled are never written.
    WritePokes(m_, pokes_);
    QDialog::accept();
}

bool ShowPokeDialog(QWidget* parent, MachineState& m) {
    PokeDialog dialog(parent, m);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace quib
