/*
 * Builds the register panel. Each register gets its own hex line edit, kept in a map keyed by
 * name. There are buttons for the eight flag bits and the two interrupt flip-flops, and a label
 * with timing and paging text. showMachine fills every field from the CPU state and keeps the text
 * it shows in a "shown" property; Escape (through RevertOnEscape) and a failed parse in commit
 * both put that text back. Edits go out only as registerEdited signals. A flag button sends a
 * whole new F, built from the F that showMachine last stored, so flag clicks flip bits of the last
 * F shown.
 */
#include "shell/debugger/register_panel.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "debug/debugger.h"
#include "debug/register_edit.h"
#include "machine/machine_state.h"
#include "machine/models.h"

namespace quib {

namespace {

// Zero-pads to `digits` places and upper-cases, e.g. hex(0x3a, 4) gives "003A"; a wider value is
// not cut to fit.
QString hex(unsigned v, int digits) {
    return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper();
}

// Escape puts the shown value back instead of closing the window.
class RevertOnEscape : public QObject {
  public:
    using QObject::QObject;
    // Escape is swallowed only when the field holds unsaved typing, so an Escape on an untouched
    // field, or a second Escape, passes on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        // The filter is installed only on the panel's line edits (in makeField), so the cast
        // holds.
        auto* field = static_cast<QLineEdit*>(watched);
        if (!field->isModified()) return false;
        field->setText(field->property("shown").toString());
        // Clearing the modified flag makes the later commit for this field return early instead of
        // sending the restored text.
        field->setModified(false);
        return true;
    }
};

// The name is also the field's key in fields_ and the name sent with registerEdited; digits is its
// width in hex.
struct RegisterField {
    const char* name;
    int digits;
};

} // namespace

RegisterPanel::RegisterPanel(QWidget* parent) : QWidget(parent) {
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setFont(fixed);
    // One filter object, owned by the panel, serves every field.
    auto* revert = new RevertOnEscape(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(1);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);

    const auto makeField = [&](const RegisterField& shape) {
        auto* field = new QLineEdit(this);
        field->setFrame(false);
        // The validator admits 1 to `digits` hex digits, so an empty field is not acceptable
        // input.
        field->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9A-Fa-f]{1,%1}").arg(shape.digits)), field));
        field->setMaxLength(shape.digits);
        // Room for one digit more than allowed, plus 6 pixels: a 4-digit field is as wide as
        // "00000" and 6 more.
        const int width = fontMetrics().horizontalAdvance(QString(shape.digits + 1, '0')) + 6;
        field->setFixedSize(width, fontMetrics().height() + 2);
        field->setToolTip(
            tr("%1: type a hex value and press Enter; Escape puts it back").arg(shape.name));
        field->installEventFilter(revert);
        const QString name = shape.name;
        // The name is captured by value, so each field commits under its own register name.
        connect(field, &QLineEdit::editingFinished, this, [this, name] { commit(name); });
        fields_[name] = field;
        return field;
    };
    // Row n puts the labels in grid columns 0 and 2 and the fields in columns 1 and 3.
    const RegisterField pairs[][2] = {
        {{"AF", 4}, {"AF'", 4}}, {{"BC", 4}, {"BC'", 4}}, {{"DE", 4}, {"DE'", 4}},
        {{"HL", 4}, {"HL'", 4}}, {{"IX", 4}, {"IY", 4}},  {{"SP", 4}, {"PC", 4}},
        {{"I", 2}, {"R", 2}},
    };
    int row = 0;
    for (const auto& pair : pairs) {
        for (int col = 0; col < 2; ++col) {
            grid->addWidget(new QLabel(pair[col].name, this), row, col * 2);
            grid->addWidget(makeField(pair[col]), row, col * 2 + 1);
        }
        ++row;
    }
    // The longer names on rows of their own, so that the columns stay narrow.
    const auto line = [&] {
        auto* box = new QHBoxLayout;
        box->setSpacing(4);
        outer->addLayout(box);
        return box;
    };
    QHBoxLayout* internal = line();
    internal->addWidget(new QLabel(QStringLiteral("MEMPTR"), this));
    internal->addWidget(makeField({"MEMPTR", 4}));
    internal->addWidget(new QLabel(QStringLiteral("Q"), this));
    internal->addWidget(makeField({"Q", 2}));
    internal->addStretch(1);
    QHBoxLayout* interrupts = line();
    interrupts->addWidget(new QLabel(QStringLiteral("IM"), this));
    interrupts->addWidget(makeField({"IM", 1}));
    for (int n = 0; n < 2; ++n) {
        iff_[n] = new QToolButton(this);
        iff_[n]->setText(QStringLiteral("IFF%1").arg(n + 1));
        iff_[n]->setCheckable(true);
        iff_[n]->setToolTip(tr("Interrupt flip-flop %1: click to flip it").arg(n + 1));
        const QString name = QStringLiteral("IFF%1").arg(n + 1);
        connect(iff_[n], &QToolButton::clicked, this,
                [this, name](bool on) { emit registerEdited(name, on ? 1 : 0); });
        interrupts->addWidget(iff_[n]);
    }
    interrupts->addStretch(1);

    auto* flagBox = new QHBoxLayout;
    flagBox->setSpacing(1);
    static const char* const kFlagNames[8] = {"C", "N", "P", "X", "H", "Y", "Z", "S"};
    static const char* const kFlagTips[8] = {"carry",      "subtract",   "parity/overflow",
                                             "bit 3 copy", "half carry", "bit 5 copy",
                                             "zero",       "sign"};
    // Counting down lays out bit 7 (S) leftmost and bit 0 (C) rightmost, in the order F reads in
    // binary.
    for (int bit = 7; bit >= 0; --bit) {
        auto* b = new QToolButton(this);
        b->setText(kFlagNames[bit]);
        b->setCheckable(true);
        b->setAutoRaise(false);
        b->setToolTip(tr("Flag %1 (%2): click to flip it").arg(kFlagNames[bit], kFlagTips[bit]));
        connect(b, &QToolButton::clicked, this, [this, bit] {
            // Sends all of F with just this bit inverted, taken from the f_ last shown: with f_
            // 0x44, the Z button (bit 6) sends 0x04.
            emit registerEdited(QStringLiteral("F"), uint8_t(f_ ^ (1 << bit)));
        });
        flags_[bit] = b;
        flagBox->addWidget(b);
    }
    flagBox->addStretch(1);
    outer->addLayout(flagBox);

    machine_ = new QLabel(this);
    machine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    machine_->setWordWrap(true);
    outer->addWidget(machine_);
    outer->addStretch(1);
    // Column 4 is beyond the four used columns, so spare width collects to the right of the
    // fields.
    grid->setColumnStretch(4, 1);

    // A set flag or flip-flop stands out.
    setStyleSheet(QStringLiteral("QToolButton { padding: 0px 2px; }"
                                 "QToolButton:checked { background: palette(highlight);"
                                 " color: palette(highlighted-text); }"));
}

// Returns null for an unknown name, rather than inserting an entry as operator[] would.
QLineEdit* RegisterPanel::field(const QString& name) const {
    auto it = fields_.find(name);
    return it == fields_.end() ? nullptr : it->second;
}

void RegisterPanel::commit(const QString& name) {
    // at() finds the field, since commit is only reached from a field made in the constructor.
    QLineEdit* f = fields_.at(name);
    // Enter on an unchanged field, or focus leaving it, sends nothing.
    if (!f->isModified()) return;
    f->setModified(false);
    bool ok = false;
    // Text that fails to parse as hex puts the shown value back and sends nothing.
    const unsigned v = f->text().toUInt(&ok, 16);
    if (!ok) {
        f->setText(f->property("shown").toString());
        return;
    }
    // At most four hex digits are accepted, so the value fits 16 bits.
    emit registerEdited(name, uint16_t(v));
}

void RegisterPanel::showMachine(const MachineState& m) {
    const Z80State& c = m.cpu;
    for (auto& [name, field] : fields_) {
        const auto value = debug::RegisterValue(c, name.toStdString());
        const QString text = hex(value.value_or(0), field->maxLength());
        // The property is updated even for a field being typed in, so a later Escape or bad entry
        // restores the newest value, not the one from before the typing.
        field->setProperty("shown", text);
        if (field->hasFocus() && field->isModified()) continue; // being typed
        field->setText(text);
        field->setModified(false);
    }
    f_ = c.F();
    // Bit n of F sets flags_[n], matching the bit each button flips.
    for (int bit = 0; bit < 8; ++bit) flags_[bit]->setChecked((f_ >> bit) & 1);
    iff_[0]->setChecked(c.IFF1);
    iff_[1]->setChecked(c.IFF2);

    // The slots, lowest first; a narrow panel breaks the line between them.
    QStringList paging;
    for (unsigned s = 0; s < 4; ++s)
        paging << QString::fromStdString(debug::PageName(m, m.memory.map.page[s]))
                      .replace(' ', QChar::Nbsp);
    const uint32_t line = c.tstate / m.timing.lineLength;
    const uint32_t pixel = (c.tstate % m.timing.lineLength) * 2;
    QString text = tr("T-state %1 of %2%3\n")
                       .arg(c.tstate)
                       .arg(m.timing.frameLength)
                       .arg(c.halted ? tr(", HALT") : QString());
    text += tr("Beam line %1, pixel %2\n").arg(line).arg(pixel);
    // The separator has a non-breaking space before the bar and a plain one after it, so a wrap
    // falls just after a bar.
    text += QString::fromUtf8(ModelName(m.model)) + ": " +
            paging.join(QString(QChar::Nbsp) + "| ") + "\n";
    text += tr("7FFD %1  1FFD %2  screen %3")
                .arg(hex(m.ports.paging128, 2), hex(m.ports.pagingPlus3, 2))
                .arg(m.screenOffset == kShadowScreenOffset ? 7 : 5);
    machine_->setText(text);
}

} // namespace quib
