#include "shell/dialogs/poke_dialog.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>

#include "machine/machine_state.h"
#include "shell/dialogs/dialog_owner.h"
#include "shell/dialogs/up_down_arrows.h"

namespace quib {

namespace {

uint32_t nowMs() {
    return uint32_t(QDateTime::currentMSecsSinceEpoch());
}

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
    auto* digits =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this);
    address_ = new QLineEdit(QStringLiteral("16384"), this);
    address_->setValidator(digits);
    value_ = new QLineEdit(QStringLiteral("0"), this);
    value_->setValidator(digits);
    const int em = fontMetrics().horizontalAdvance(u'0');
    address_->setFixedWidth(9 * em);
    value_->setFixedWidth(9 * em);
    addressArrows_ = new UpDownArrows(this);
    valueArrows_ = new UpDownArrows(this);
    auto* addressLabel = new QLabel(tr("Address:"), this);
    addressLabel->setBuddy(address_);
    auto* valueLabel = new QLabel(tr("Value:"), this);
    valueLabel->setBuddy(value_);
    poke_ = new QPushButton(tr("&Poke"), this);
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
    ok_->setEnabled(false);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &PokeDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PokeDialog::reject);
    connect(poke_, &QPushButton::clicked, this, &PokeDialog::pokeClicked);
    connect(addressArrows_, &UpDownArrows::stepped, this, &PokeDialog::stepAddress);
    connect(valueArrows_, &UpDownArrows::stepped, this, &PokeDialog::stepValue);

    auto* grid = new QGridLayout(this);
    grid->addWidget(text, 0, 0, 1, 6);
    grid->addWidget(addressLabel, 1, 0);
    grid->addWidget(address_, 1, 1);
    grid->addWidget(addressArrows_, 1, 2);
    grid->addWidget(valueLabel, 1, 3, Qt::AlignRight);
    grid->addWidget(value_, 1, 4);
    grid->addWidget(valueArrows_, 1, 5);
    grid->addWidget(poke_, 1, 6);
    grid->addWidget(table_, 2, 0, 1, 7);
    grid->addWidget(buttons, 0, 7, 3, 1, Qt::AlignTop);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(2, 1);
    CenterWhenShown(this);
}

void PokeDialog::stepAddress(bool up) {
    const uint32_t step = stepper_.step(nowMs());
    address_->setText(QString::number(SteppedAddress(address_->text().toStdString(), up, step)));
}

void PokeDialog::stepValue(bool up) {
    const int v = int(ReadPokeNumber(value_->text().toStdString()).value_or(0));
    value_->setText(QString::number(qBound(0, v + (up ? 1 : -1), 255)));
}

void PokeDialog::pokeClicked() {
    const auto address = PokeAddress(address_->text().toStdString());
    const auto value = PokeValue(value_->text().toStdString());
    if (!address || !value) return;
    const size_t before = pokes_.size();
    const int row = AddPoke(pokes_, {*address, *value});
    if (row < 0) return;
    if (pokes_.size() > before) {
        table_->insertRow(row);
        table_->setItem(row, 0, cell(*address));
    }
    table_->setItem(row, 1, cell(*value));
    table_->setItem(row, 2, cell(m_.memory.map.readByte(*address)));
    table_->selectRow(row);
    poke_->setEnabled(pokes_.size() < kMaxPokes);
    ok_->setEnabled(true);
}

void PokeDialog::accept() {
    WritePokes(m_, pokes_);
    QDialog::accept();
}

bool ShowPokeDialog(QWidget* parent, MachineState& m) {
    PokeDialog dialog(parent, m);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace quib
