#include "shell/debugger/debugger_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <fstream>
#include <iterator>
#include <mutex>

#include "core/z80.h"
#include "debug/breakpoint_text.h"
#include "debug/disassembler.h"
#include "platform/registry_file.h"
#include "run/machine_frame.h"
#include "shell/main_window.h"
#include "shell/program.h"

namespace quib {

namespace {

constexpr int kDisassemblyBefore = 6, kDisassemblyLines = 28;

QString hex4(unsigned v) {
    return QStringLiteral("%1").arg(v & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}
QString hex2(unsigned v) {
    return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

QString breakpointsStore() {
    return QString::fromStdString((SettingsFilePath().parent_path() / "breakpoints.ini").string());
}

// The settings key of an opened file's breakpoints ("" when none is open).
QString fileKey(const std::string& fileName) {
    return fileName.empty() ? QStringLiteral("none")
                            : QString::fromUtf8(QByteArray::fromStdString(fileName).toBase64(
                                  QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

DebuggerWindow::DebuggerWindow(MainWindow& main, Program& program)
    : QWidget(&main, Qt::Window), main_(main), program_(program),
      debugger_(std::make_unique<debug::Debugger>(program.machine)) {
    setWindowTitle(tr("quib Debugger"));
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    auto* tools = new QToolBar(this);
    const auto button = [&](const QString& text, const QString& keys, auto slot) {
        QAction* a = tools->addAction(text);
        a->setShortcut(QKeySequence(keys));
        a->setToolTip(text + " [" + keys + "]");
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        return a;
    };
    button(tr("Continue"), "F5", &DebuggerWindow::continueRun);
    button(tr("Step Into"), "F7", &DebuggerWindow::stepInto);
    button(tr("Step Over"), "F8", &DebuggerWindow::stepOver);
    button(tr("Step Out"), "Shift+F8", &DebuggerWindow::stepOut);
    button(tr("Run to Cursor"), "F4", &DebuggerWindow::runToCursor);
    button(tr("Run Frame"), "F6", &DebuggerWindow::runFrame);
    button(tr("Breakpoint"), "F9", &DebuggerWindow::toggleBreakpoint);
    button(tr("Symbols..."), "Ctrl+L", &DebuggerWindow::loadSymbols);

    status_ = new QLabel(this);
    registers_ = new QPlainTextEdit(this);
    registers_->setReadOnly(true);
    registers_->setFont(fixed);
    registers_->setLineWrapMode(QPlainTextEdit::NoWrap);
    disassembly_ = new QListWidget(this);
    disassembly_->setFont(fixed);
    connect(disassembly_, &QListWidget::itemDoubleClicked, this, &DebuggerWindow::toggleBreakpoint);

    memoryAddress_ = new QLineEdit(QStringLiteral("PC"), this);
    memoryAddress_->setToolTip(tr("An address, a label or a register (HL, SP, PC ...)"));
    memorySource_ = new QComboBox(this);
    memoryFollow_ = new QCheckBox(tr("Follow"), this);
    memoryFollow_->setChecked(true);
    memory_ = new QPlainTextEdit(this);
    memory_->setReadOnly(true);
    memory_->setFont(fixed);
    memory_->setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(memoryAddress_, &QLineEdit::returnPressed, this, &DebuggerWindow::refresh);
    connect(memorySource_, &QComboBox::activated, this, &DebuggerWindow::refresh);
    stack_ = new QPlainTextEdit(this);
    stack_->setReadOnly(true);
    stack_->setFont(fixed);

    breakpoints_ = new QListWidget(this);
    breakpoints_->setFont(fixed);
    breakpointSpec_ = new QLineEdit(this);
    breakpointSpec_->setPlaceholderText(
        tr("$8000 | bank 5 $C000 | read $4000-$57FF | out $FE mask $FF | int | t 14336 "
           "[count N] [if A == 1]"));
    connect(breakpointSpec_, &QLineEdit::returnPressed, this, &DebuggerWindow::addBreakpoint);
    auto* removeButton = new QPushButton(tr("Remove"), this);
    connect(removeButton, &QPushButton::clicked, this, &DebuggerWindow::removeBreakpoint);
    auto* switchButton = new QPushButton(tr("On/Off"), this);
    connect(switchButton, &QPushButton::clicked, this, &DebuggerWindow::switchBreakpoint);

    change_ = new QLineEdit(this);
    change_->setPlaceholderText(tr("Change: HL=$4000, F=$44, $5800=38 38 38, or a label=bytes"));
    connect(change_, &QLineEdit::returnPressed, this, &DebuggerWindow::applyChange);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Disassembly"), this), 0, 0);
    grid->addWidget(disassembly_, 1, 0, 3, 1);
    grid->addWidget(new QLabel(tr("Registers"), this), 0, 1);
    grid->addWidget(registers_, 1, 1);
    grid->addWidget(new QLabel(tr("Stack"), this), 2, 1);
    grid->addWidget(stack_, 3, 1);
    auto* memoryBar = new QHBoxLayout;
    memoryBar->addWidget(new QLabel(tr("Memory"), this));
    memoryBar->addWidget(memoryAddress_);
    memoryBar->addWidget(memorySource_);
    memoryBar->addWidget(memoryFollow_);
    grid->addLayout(memoryBar, 4, 0);
    grid->addWidget(memory_, 5, 0);
    auto* bpBox = new QVBoxLayout;
    bpBox->addWidget(new QLabel(tr("Breakpoints"), this));
    bpBox->addWidget(breakpoints_);
    bpBox->addWidget(breakpointSpec_);
    auto* bpButtons = new QHBoxLayout;
    bpButtons->addWidget(switchButton);
    bpButtons->addWidget(removeButton);
    bpBox->addLayout(bpButtons);
    grid->addLayout(bpBox, 4, 1, 2, 1);
    grid->setRowStretch(1, 4); // the registers need their lines more than the stack
    grid->setRowStretch(3, 1);
    grid->setRowStretch(5, 3);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tools);
    layout->addWidget(status_);
    layout->addLayout(grid, 1);
    layout->addWidget(change_);
    resize(980, 720);

    // A breakpoint hit while the machine runs freely opens the window again.
    poll_ = new QTimer(this);
    poll_->setInterval(40);
    connect(poll_, &QTimer::timeout, this, &DebuggerWindow::poll);
    poll_->start();
}

DebuggerWindow::~DebuggerWindow() {
    if (program_.emulation) {
        std::lock_guard lock(program_.emulation->emulationLock);
        debugger_.reset();
    }
}

void DebuggerWindow::openStopped() {
    if (isHidden() && screen()) resize(size().boundedTo(screen()->availableGeometry().size()));
    main_.SetPaused(true);
    debugger_->stop();
    followFile();
    show();
    raise();
    activateWindow();
    refresh();
}

void DebuggerWindow::closeEvent(QCloseEvent* event) {
    // Closing lets the machine go on; its breakpoints stay set and open the window again.
    debugger_->go();
    main_.SetPaused(false);
    event->accept();
}

void DebuggerWindow::control(void (debug::Debugger::*arm)()) {
    if (!main_.isPaused()) main_.SetPaused(true);
    (debugger_.get()->*arm)();
    MachineState& m = program_.machine;
    // A step ends within a frame or two: here, with the machine paused.
    if (debugger_->runUntilStop(2, [&m] { RunMachineFrame(m); })) {
        refresh();
        return;
    }
    status_->setText(tr("Running..."));
    main_.SetPaused(false);
}

void DebuggerWindow::poll() {
    if (!debugger_->stopped() || main_.isPaused()) return;
    main_.SetPaused(true);
    followFile();
    show();
    raise();
    refresh();
}

void DebuggerWindow::continueRun() {
    debugger_->go();
    status_->setText(tr("Running..."));
    main_.SetPaused(false);
}
void DebuggerWindow::stepInto() {
    control(&debug::Debugger::stepInto);
}
void DebuggerWindow::stepOver() {
    control(&debug::Debugger::stepOver);
}
void DebuggerWindow::stepOut() {
    control(&debug::Debugger::stepOut);
}
void DebuggerWindow::runFrame() {
    control(&debug::Debugger::runFrame);
}

void DebuggerWindow::runToCursor() {
    QListWidgetItem* item = disassembly_->currentItem();
    if (!item || item->data(Qt::UserRole).isNull()) return;
    const uint16_t target = uint16_t(item->data(Qt::UserRole).toUInt());
    if (!main_.isPaused()) main_.SetPaused(true);
    debugger_->runTo(target);
    MachineState& m = program_.machine;
    if (debugger_->runUntilStop(2, [&m] { RunMachineFrame(m); })) {
        refresh();
        return;
    }
    main_.SetPaused(false);
}

bool DebuggerWindow::addBreakpointText(const QString& text, bool enabled, QString* error) {
    debug::Breakpoint bp;
    std::string why;
    if (!debug::ParseBreakpoint(program_.machine, debugger_->symbols, text.toStdString(), bp,
                                why)) {
        if (error) *error = QString::fromStdString(why);
        return false;
    }
    bp.enabled = enabled;
    const int id = debugger_->add(bp, &why);
    if (!id) {
        if (error) *error = QString::fromStdString(why);
        return false;
    }
    breakpointTexts_[id] = text.trimmed();
    return true;
}

void DebuggerWindow::addBreakpoint() {
    QString error;
    if (!addBreakpointText(breakpointSpec_->text(), true, &error)) {
        status_->setText(tr("Breakpoint not set: %1").arg(error));
        return;
    }
    breakpointSpec_->clear();
    saveBreakpoints();
    refresh();
}

void DebuggerWindow::toggleBreakpoint() {
    QListWidgetItem* item = disassembly_->currentItem();
    if (!item || item->data(Qt::UserRole).isNull()) return;
    const uint16_t address = uint16_t(item->data(Qt::UserRole).toUInt());
    for (const debug::Breakpoint& bp : debugger_->breakpoints()) {
        if (bp.kind == debug::BreakKind::Execute && bp.address == address) {
            breakpointTexts_.erase(bp.id);
            debugger_->remove(bp.id);
            saveBreakpoints();
            refresh();
            return;
        }
    }
    addBreakpointText("$" + hex4(address), true, nullptr);
    saveBreakpoints();
    refresh();
}

void DebuggerWindow::removeBreakpoint() {
    QListWidgetItem* item = breakpoints_->currentItem();
    if (!item) return;
    const int id = item->data(Qt::UserRole).toInt();
    breakpointTexts_.erase(id);
    debugger_->remove(id);
    saveBreakpoints();
    refresh();
}

void DebuggerWindow::switchBreakpoint() {
    QListWidgetItem* item = breakpoints_->currentItem();
    if (!item) return;
    const int id = item->data(Qt::UserRole).toInt();
    if (const debug::Breakpoint* bp = debugger_->find(id)) debugger_->setEnabled(id, !bp->enabled);
    saveBreakpoints();
    refresh();
}

void DebuggerWindow::loadSymbols() {
    const QString name = QFileDialog::getOpenFileName(
        this, tr("Load Symbols"), QString(),
        tr("Symbol files (*.sym *.map *.lst *.txt *.exp);;All files (*)"));
    if (name.isEmpty()) return;
    std::ifstream in(name.toStdString(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    const size_t n = debug::ReadSymbols(text, debugger_->symbols);
    status_->setText(n ? tr("%1 labels read").arg(n)
                       : tr("No labels in a known form in %1").arg(name));
    refresh();
}

// Breakpoints belong to the opened file: they are saved under its name and
// come back when it is opened again.
void DebuggerWindow::followFile() {
    const std::string& file = program_.files.currentFileName;
    if (file == breakpointsFile_ && !breakpointTexts_.empty()) return;
    if (file == breakpointsFile_ && !breakpointsFile_.empty()) return;
    breakpointsFile_ = file;
    debugger_->clear();
    breakpointTexts_.clear();
    QSettings store(breakpointsStore(), QSettings::IniFormat);
    const QStringList saved = store.value(fileKey(file)).toStringList();
    for (const QString& line : saved) {
        const bool on = !line.startsWith('-');
        addBreakpointText(on ? line : line.mid(1), on, nullptr);
    }
}

void DebuggerWindow::saveBreakpoints() {
    QStringList lines;
    for (const debug::Breakpoint& bp : debugger_->breakpoints()) {
        auto it = breakpointTexts_.find(bp.id);
        if (it != breakpointTexts_.end()) lines << (bp.enabled ? "" : "-") + it->second;
    }
    QSettings store(breakpointsStore(), QSettings::IniFormat);
    if (lines.isEmpty()) {
        store.remove(fileKey(breakpointsFile_));
    } else {
        store.setValue(fileKey(breakpointsFile_), lines);
    }
}

void DebuggerWindow::applyChange() {
    const QString text = change_->text().trimmed();
    const int eq = text.indexOf('=');
    if (eq <= 0) return;
    const QString left = text.left(eq).trimmed().toUpper();
    const QStringList values = text.mid(eq + 1).split(' ', Qt::SkipEmptyParts);
    MachineState& m = program_.machine;
    Z80State& c = m.cpu;
    if (values.isEmpty()) return;
    uint16_t v = 0;
    if (!debug::ParseNumber(values[0].toStdString(), v)) {
        status_->setText(tr("%1 is no number").arg(values[0]));
        return;
    }
    const auto low = [](uint16_t& pair, uint16_t value) {
        pair = uint16_t((pair & 0xFF00) | (value & 0xFF));
    };
    const auto high = [](uint16_t& pair, uint16_t value) {
        pair = uint16_t((pair & 0x00FF) | (value & 0xFF) << 8);
    };
    const struct {
        const char* name;
        uint16_t* pair;
        int part; // 0 whole, 1 high byte, 2 low byte
    } regs[] = {{"BC", &c.BC, 0}, {"DE", &c.DE, 0},   {"HL", &c.HL, 0},   {"IX", &c.IX, 0},
                {"IY", &c.IY, 0}, {"SP", &c.SP, 0},   {"PC", &c.PC, 0},   {"B", &c.BC, 1},
                {"C", &c.BC, 2},  {"D", &c.DE, 1},    {"E", &c.DE, 2},    {"H", &c.HL, 1},
                {"L", &c.HL, 2},  {"BC'", &c.BC_, 0}, {"DE'", &c.DE_, 0}, {"HL'", &c.HL_, 0}};
    bool done = true;
    std::unique_lock<std::recursive_mutex> lock;
    if (program_.emulation) lock = std::unique_lock(program_.emulation->emulationLock);
    if (left == "A") {
        c.setA(uint8_t(v));
    } else if (left == "F") {
        c.setF(uint8_t(v));
    } else if (left == "AF") {
        c.AF = uint16_t((v >> 8) | (v & 0xFF) << 8);
    } else if (left == "I") {
        c.I = uint8_t(v);
    } else if (left == "R") {
        c.R = uint8_t(v);
    } else {
        done = false;
        for (const auto& r : regs) {
            if (left != r.name) continue;
            if (r.part == 0)
                *r.pair = v;
            else if (r.part == 1)
                high(*r.pair, v);
            else
                low(*r.pair, v);
            done = true;
        }
    }
    if (!done) { // memory: ADDRESS=bytes, through the current paging (ROM stays ROM)
        uint16_t at;
        if (!debug::ParseAddress(left.toStdString(), &debugger_->symbols, at) &&
            !debug::ParseAddress(text.left(eq).trimmed().toStdString(), &debugger_->symbols, at)) {
            status_->setText(tr("%1 is no register, address or label").arg(text.left(eq)));
            return;
        }
        for (const QString& value : values) {
            uint16_t b;
            if (!debug::ParseNumber(value.toStdString(), b) || b > 0xFF) break;
            m.memory.map.writeByte(at++, uint8_t(b));
        }
    }
    change_->clear();
    refresh();
}

void DebuggerWindow::refresh() {
    std::unique_lock<std::recursive_mutex> lock;
    if (program_.emulation) lock = std::unique_lock(program_.emulation->emulationLock);
    refreshRegisters();
    refreshDisassembly();
    refreshMemory();
    refreshBreakpoints();
}

void DebuggerWindow::refreshRegisters() {
    const MachineState& m = program_.machine;
    const Z80State& c = m.cpu;
    const uint8_t f = c.F();
    QString flags;
    const char* names[8] = {"S", "Z", "Y", "H", "X", "P/V", "N", "C"};
    for (int bit = 7; bit >= 0; --bit)
        flags += QString("%1=%2 ").arg(names[7 - bit]).arg((f >> bit) & 1);
    const uint32_t line = c.tstate / m.timing.lineLength;
    const uint32_t pixel = (c.tstate % m.timing.lineLength) * 2;
    QString slotText;
    for (unsigned s = 0; s < 4; ++s)
        slotText += QString("%1%2")
                        .arg(s ? " | " : "")
                        .arg(QString::fromStdString(debug::PageName(m, m.memory.map.page[s])));
    QString text;
    text += QString("AF %1   AF' %2\n")
                .arg(hex4(unsigned(c.A()) << 8 | f))
                .arg(hex4((c.AF_ & 0xFF) << 8 | c.AF_ >> 8));
    text += QString("BC %1   BC' %2\n").arg(hex4(c.BC)).arg(hex4(c.BC_));
    text += QString("DE %1   DE' %2\n").arg(hex4(c.DE)).arg(hex4(c.DE_));
    text += QString("HL %1   HL' %2\n").arg(hex4(c.HL)).arg(hex4(c.HL_));
    text += QString("IX %1   IY  %2\n").arg(hex4(c.IX)).arg(hex4(c.IY));
    text += QString("SP %1   PC  %2\n").arg(hex4(c.SP)).arg(hex4(c.PC));
    text += QString("I  %1     R   %2   IM %3\n").arg(hex2(c.I)).arg(hex2(c.R)).arg(c.IM);
    text += QString("IFF1 %1  IFF2 %2  %3\n").arg(c.IFF1).arg(c.IFF2).arg(c.halted ? "HALT" : "");
    text += QString("MEMPTR %1  Q %2\n").arg(hex4(c.WZ)).arg(hex2(c.Q));
    text += flags.trimmed() + "\n";
    text += QString("T-state %1 of %2\n").arg(c.tstate).arg(m.timing.frameLength);
    text += QString("Beam: line %1, pixel %2\n").arg(line).arg(pixel);
    text += QString::fromUtf8(ModelName(m.model)) + "\n";
    text += slotText + "\n";
    text += QString("7FFD %1  1FFD %2  screen %3")
                .arg(hex2(m.ports.paging128))
                .arg(hex2(m.ports.pagingPlus3))
                .arg(m.screenOffset == kShadowScreenOffset ? 7 : 5);
    registers_->setPlainText(text);

    const debug::StopInfo& s = debugger_->lastStop();
    QString why;
    switch (s.cause) {
    case debug::StopCause::Breakpoint:
        why = tr("Breakpoint %1 at %2, T-state %3").arg(s.breakpoint).arg(hex4(s.pc)).arg(s.tstate);
        if (s.kind != debug::BreakKind::Execute && s.kind != debug::BreakKind::TState &&
            s.kind != debug::BreakKind::Interrupt)
            why += tr(" (%1 = %2)").arg(hex4(s.address)).arg(hex2(s.value));
        break;
    case debug::StopCause::Step: why = tr("Stepped"); break;
    case debug::StopCause::Frame: why = tr("A new frame"); break;
    case debug::StopCause::Request: why = tr("Stopped"); break;
    default: break;
    }
    status_->setText(debugger_->stopped() ? why : tr("Running..."));

    // The stack: eight words from SP, with labels.
    QString stack;
    for (unsigned i = 0; i < 8; ++i) {
        const uint16_t at = uint16_t(c.SP + 2 * i);
        const uint16_t w =
            uint16_t(m.memory.map.readByte(at) | m.memory.map.readByte(uint16_t(at + 1)) << 8);
        const std::string* label = debugger_->symbols.nameOf(w);
        stack += QString("%1  %2 %3\n")
                     .arg(hex4(at))
                     .arg(hex4(w))
                     .arg(label ? QString::fromStdString(*label) : QString());
    }
    stack_->setPlainText(stack);
}

void DebuggerWindow::refreshDisassembly() {
    const MachineState& m = program_.machine;
    const debug::ByteReader read = [&m](uint16_t a) { return m.memory.map.readByte(a); };
    const uint16_t pc = m.cpu.PC;
    uint16_t at = debug::InstructionBefore(read, pc, kDisassemblyBefore);
    disassembly_->clear();
    for (int i = 0; i < kDisassemblyLines; ++i) {
        const debug::Disassembly d = debug::Disassemble(read, at, &debugger_->symbols);
        if (const std::string* label = debugger_->symbols.nameOf(at)) {
            auto* item = new QListWidgetItem(QString::fromStdString(*label) + ":", disassembly_);
            item->setForeground(Qt::darkBlue);
        }
        bool breakpoint = false;
        for (const debug::Breakpoint& bp : debugger_->breakpoints())
            breakpoint |= bp.kind == debug::BreakKind::Execute && bp.address == at;
        QString bytes;
        for (unsigned b = 0; b < d.length; ++b) bytes += hex2(read(uint16_t(at + b))) + " ";
        const QString text = QString("%1%2 %3  %4  %5")
                                 .arg(at == pc ? ">" : " ")
                                 .arg(breakpoint ? "*" : " ")
                                 .arg(hex4(at))
                                 .arg(bytes, -12)
                                 .arg(QString::fromStdString(d.text));
        auto* item = new QListWidgetItem(text, disassembly_);
        item->setData(Qt::UserRole, unsigned(at));
        if (at == pc) {
            item->setBackground(QColor(255, 236, 150));
            disassembly_->setCurrentItem(item);
        }
        if (breakpoint) item->setForeground(Qt::darkRed);
        at = uint16_t(at + d.length);
    }
}

void DebuggerWindow::refreshMemory() {
    const MachineState& m = program_.machine;
    // The sources: memory as paged, then each page present on the model.
    if (memorySource_->count() == 0 || memorySource_->property("model").toInt() != m.model) {
        memorySource_->clear();
        memorySource_->addItem(tr("As paged"), -1);
        for (unsigned page = 0; page < unsigned(kPageCount); ++page) {
            const std::string name = debug::PageName(m, page);
            if (name.rfind("page", 0) == 0) continue;
            if (m.model < Model128 && page != 5 && page != 2 && page != 0 &&
                page != unsigned(kBasicRomPage))
                continue;
            memorySource_->addItem(QString::fromStdString(name), page);
        }
        memorySource_->setProperty("model", m.model);
    }
    const int page = memorySource_->currentData().toInt();
    std::string text = memoryAddress_->text().trimmed().toUpper().toStdString();
    uint16_t at = 0;
    // A register follows the machine; a number or label stays where it is.
    if (!debug::ParseAddress(memoryAddress_->text().toStdString(), &debugger_->symbols, at)) {
        const Z80State& c = m.cpu;
        const struct {
            const char* name;
            uint16_t value;
        } regs[] = {{"PC", c.PC}, {"SP", c.SP}, {"HL", c.HL}, {"DE", c.DE},
                    {"BC", c.BC}, {"IX", c.IX}, {"IY", c.IY}, {"MEMPTR", c.WZ}};
        for (const auto& r : regs)
            if (text == r.name) at = r.value;
    }
    if (!memoryFollow_->isChecked() && memory_->property("at").isValid())
        at = uint16_t(memory_->property("at").toUInt());
    memory_->setProperty("at", unsigned(at));
    QString out;
    const unsigned base = page >= 0 ? (at & 0x3FF0) : (at & 0xFFF0);
    for (unsigned row = 0; row < 16; ++row) {
        const unsigned a = page >= 0 ? ((base + row * 16) & 0x3FFF) : ((base + row * 16) & 0xFFFF);
        QString hex, chars;
        for (unsigned i = 0; i < 16; ++i) {
            const uint8_t v = page >= 0 ? m.memory.store.page(page)[(a + i) & 0x3FFF]
                                        : m.memory.map.readByte(uint16_t(a + i));
            hex += hex2(v) + " ";
            chars += (v >= 0x20 && v < 0x7F) ? QChar(v) : QChar('.');
        }
        out += QString("%1  %2 %3\n").arg(hex4(a)).arg(hex).arg(chars);
    }
    memory_->setPlainText(out);
}

void DebuggerWindow::refreshBreakpoints() {
    const int current =
        breakpoints_->currentItem() ? breakpoints_->currentItem()->data(Qt::UserRole).toInt() : 0;
    breakpoints_->clear();
    for (const debug::Breakpoint& bp : debugger_->breakpoints()) {
        auto it = breakpointTexts_.find(bp.id);
        const QString text = it != breakpointTexts_.end() ? it->second : QString();
        auto* item = new QListWidgetItem(QString("%1 %2  %3  hits %4")
                                             .arg(bp.id, 2)
                                             .arg(bp.enabled ? "on " : "off")
                                             .arg(text)
                                             .arg(bp.hits),
                                         breakpoints_);
        item->setData(Qt::UserRole, bp.id);
        if (bp.id == current) breakpoints_->setCurrentItem(item);
    }
}

} // namespace quib
