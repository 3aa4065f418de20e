/*
 * Runs the debugger window, a top-level window owned by the main window, which owns a
 * debug::Debugger over the program's machine and shows its code, registers, stack, memory and
 * breakpoints. The stepping commands pause the main window, arm the debugger and run frames here
 * on the GUI thread until it stops. When no stop comes within that limit, the machine is let go,
 * and a 40 ms timer notices a stop reached later. Breakpoints are kept by id as the text that was
 * typed for them. They are saved to an INI file beside the settings, under a key made from the
 * open file's name, and followFile reloads them when the file changes. Each refresh reads the
 * machine under the emulation lock when an emulation exists.
 */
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
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <fstream>
#include <iterator>
#include <mutex>

#include "core/z80.h"
#include "debug/breakpoint_text.h"
#include "debug/disassembler.h"
#include "debug/register_edit.h"
#include "platform/registry_file.h"
#include "run/machine_frame.h"
#include "shell/debugger/memory_view.h"
#include "shell/debugger/register_panel.h"
#include "shell/main_window.h"
#include "shell/pause_bracket.h"
#include "shell/program.h"

namespace quib {

namespace {

// The disassembly starts six instructions before PC and shows 28 lines, so PC sits near the top
// with what follows below it.
constexpr int kDisassemblyBefore = 6, kDisassemblyLines = 28;

// Four upper-case hex digits, zero-padded and masked to 16 bits: 0x3A prints as 003A.
QString hex4(unsigned v) {
    return QStringLiteral("%1").arg(v & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}
// Two upper-case hex digits, masked to a byte: 0x1FF prints as FF.
QString hex2(unsigned v) {
    return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

// The breakpoints file sits in the same folder as the settings file and is written in INI format.
QString breakpointsStore() {
    return QString::fromStdString((SettingsFilePath().parent_path() / "breakpoints.ini").string());
}

// The settings key of an opened file's breakpoints ("" when none is open).
QString fileKey(const std::string& fileName) {
    // Base64url without padding turns any path into a key of letters, digits, minus and
    // underscore, with no slash for QSettings to read as a group separator; with no file open the
    // key is the fixed word none.
    return fileName.empty() ? QStringLiteral("none")
                            : QString::fromUtf8(QByteArray::fromStdString(fileName).toBase64(
                                  QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

// As a Qt::Window with the main window as its parent, it is a separate top-level window that is
// destroyed along with the main window.
DebuggerWindow::DebuggerWindow(MainWindow& main, Program& program)
    : QWidget(&main, Qt::Window), main_(main), program_(program),
      debugger_(std::make_unique<debug::Debugger>(program.machine)) {
    setWindowTitle(tr("quib Debugger"));
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    // Short words on the buttons, so that the bar fits a small screen; the
    // whole name and the key in the tip.
    tools_ = new QToolBar(this);
    tools_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each button shows its short word; the key becomes its shortcut, and the tip gives the full
    // name and the key, for example "Step Over [F8]".
    const auto button = [&](const QString& text, const QString& name, const QString& keys,
                            auto slot) {
        QAction* a = tools_->addAction(text);
        a->setShortcut(QKeySequence(keys));
        a->setToolTip(name + " [" + keys + "]");
        a->setStatusTip(name);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        return a;
    };
    button(tr("Go"), tr("Continue"), "F5", &DebuggerWindow::continueRun);
    button(tr("Into"), tr("Step Into"), "F7", &DebuggerWindow::stepInto);
    button(tr("Over"), tr("Step Over"), "F8", &DebuggerWindow::stepOver);
    button(tr("Out"), tr("Step Out"), "Shift+F8", &DebuggerWindow::stepOut);
    button(tr("Cursor"), tr("Run to Cursor"), "F4", &DebuggerWindow::runToCursor);
    button(tr("Frame"), tr("Run Frame"), "F6", &DebuggerWindow::runFrame);
    button(tr("Break"), tr("Breakpoint on or off at the cursor"), "F9",
           &DebuggerWindow::toggleBreakpoint);
    button(tr("Symbols"), tr("Load Symbols..."), "Ctrl+L", &DebuggerWindow::loadSymbols);

    status_ = new QLabel(this);
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    registers_ = new RegisterPanel(this);
    connect(registers_, &RegisterPanel::registerEdited, this, &DebuggerWindow::editRegister);
    auto* registerScroll = new QScrollArea(this);
    registerScroll->setWidget(registers_);
    registerScroll->setWidgetResizable(true);
    registerScroll->setFrameShape(QFrame::NoFrame);

    disassembly_ = new QListWidget(this);
    disassembly_->setFont(fixed);
    // Double-clicking a line toggles a breakpoint at that line's address, the same as F9.
    connect(disassembly_, &QListWidget::itemDoubleClicked, this, &DebuggerWindow::toggleBreakpoint);

    memoryAddress_ = new QLineEdit(QStringLiteral("PC"), this);
    memoryAddress_->setToolTip(
        tr("Memory from: an address, a label or a register (HL, SP, PC ...). Type hex over the "
           "bytes, or characters over the characters, to change them."));
    // The sample string only sets a width: the field is as wide as that text plus 16 pixels.
    memoryAddress_->setMaximumWidth(memoryAddress_->fontMetrics().horizontalAdvance("MEMPTR_+_") +
                                    16);
    memorySource_ = new QComboBox(this);
    memorySource_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    memorySource_->setToolTip(tr("Memory as paged, or one RAM bank or ROM"));
    memoryFollow_ = new QCheckBox(tr("Follow"), this);
    memoryFollow_->setToolTip(tr("Follow the register or address after every step"));
    // Follow starts switched on, so the memory view tracks the typed register, PC at first, after
    // every step.
    memoryFollow_->setChecked(true);
    memory_ = new MemoryView(this);
    connect(memory_, &MemoryView::byteEdited, this, &DebuggerWindow::editMemory);
    // Enter goes to the address, ready for typing over it.
    connect(memoryAddress_, &QLineEdit::returnPressed, this, [this] {
        // The jump property is a one-shot flag that refreshMemory reads and clears; with it set,
        // the cursor moves to the address as well as the view.
        memory_->setProperty("jump", true);
        refresh();
        memory_->setFocus();
    });
    // Keys to the panes that are edited: the address of the memory shown, the registers.
    auto* goTo = new QAction(tr("Go to Address"), this);
    goTo->setShortcut(QKeySequence(QStringLiteral("Ctrl+G")));
    connect(goTo, &QAction::triggered, this, [this] {
        memoryAddress_->setFocus();
        memoryAddress_->selectAll();
    });
    addAction(goTo);
    auto* toRegisters = new QAction(tr("Edit Registers"), this);
    toRegisters->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    connect(toRegisters, &QAction::triggered, this, [this] {
        // Focus goes to the AF field, with its text selected so that typing replaces it.
        QLineEdit* first = registers_->field(QStringLiteral("AF"));
        first->setFocus();
        first->selectAll();
    });
    addAction(toRegisters);
    // Choosing another source jumps as well, since offsets within one page differ from addresses
    // as paged.
    connect(memorySource_, &QComboBox::activated, this, [this] {
        memory_->setProperty("jump", true);
        refresh();
    });
    stack_ = new QPlainTextEdit(this);
    stack_->setReadOnly(true);
    stack_->setFont(fixed);
    stack_->setLineWrapMode(QPlainTextEdit::NoWrap);

    breakpoints_ = new QListWidget(this);
    breakpoints_->setFont(fixed);
    breakpointSpec_ = new QLineEdit(this);
    breakpointSpec_->setPlaceholderText(tr("New: $8000, read $4000-$57FF, int ..."));
    breakpointSpec_->setToolTip(
        tr("A breakpoint: $8000 | bank 5 $C000 | read $4000-$57FF | write $5800 | in $FE mask $FF "
           "| out $FE | int | t 14336, then optionally count N and if A == 1. Enter sets it."));
    connect(breakpointSpec_, &QLineEdit::returnPressed, this, &DebuggerWindow::addBreakpoint);
    auto* removeButton = new QPushButton(tr("Remove"), this);
    connect(removeButton, &QPushButton::clicked, this, &DebuggerWindow::removeBreakpoint);
    auto* switchButton = new QPushButton(tr("On/Off"), this);
    connect(switchButton, &QPushButton::clicked, this, &DebuggerWindow::switchBreakpoint);

    auto* memoryBar = new QHBoxLayout;
    memoryBar->setSpacing(4);
    memoryBar->addWidget(new QLabel(tr("Memory"), this));
    memoryBar->addWidget(memoryAddress_, 1);
    memoryBar->addWidget(memorySource_);
    memoryBar->addWidget(memoryFollow_);
    memoryBar->addStretch(1);
    auto* bpBox = new QWidget(this);
    auto* bpLayout = new QVBoxLayout(bpBox);
    bpLayout->setContentsMargins(0, 0, 0, 0);
    bpLayout->setSpacing(2);
    bpLayout->addWidget(breakpoints_, 1);
    bpLayout->addWidget(breakpointSpec_);
    auto* bpButtons = new QHBoxLayout;
    bpButtons->addWidget(switchButton);
    bpButtons->addWidget(removeButton);
    bpLayout->addLayout(bpButtons);

    // The stack and the breakpoints share a corner: tabs.
    lists_ = new QTabWidget(this);
    lists_->setDocumentMode(true);
    lists_->addTab(stack_, tr("Stack"));
    lists_->addTab(bpBox, tr("Breakpoints"));
    top_ = new QSplitter(Qt::Horizontal, this);
    top_->addWidget(disassembly_);
    top_->addWidget(registerScroll);
    bottom_ = new QSplitter(Qt::Horizontal, this);
    auto* memoryPane = new QWidget(this);
    auto* memoryLayout = new QVBoxLayout(memoryPane);
    memoryLayout->setContentsMargins(0, 0, 0, 0);
    memoryLayout->setSpacing(2);
    memoryLayout->addLayout(memoryBar);
    memoryLayout->addWidget(memory_, 1);
    bottom_->addWidget(memoryPane);
    bottom_->addWidget(lists_);
    rows_ = new QSplitter(Qt::Vertical, this);
    rows_->addWidget(top_);
    rows_->addWidget(bottom_);
    // No pane can be dragged shut, so every pane stays on view.
    for (QSplitter* s : {rows_, top_, bottom_}) s->setChildrenCollapsible(false);
    // Lists may shrink to a few lines: on a small screen every pane keeps a share.
    const int lines = fontMetrics().height();
    // A floor of eight lines wide and three lines high: with 16-pixel lines each list keeps at
    // least 128 by 48 pixels.
    for (QWidget* list : std::initializer_list<QWidget*>{disassembly_, stack_, breakpoints_})
        list->setMinimumSize(8 * lines, 3 * lines);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(tools_);
    layout->addWidget(status_);
    layout->addWidget(rows_, 1);
    // The starting size; openStopped shrinks it to the screen before the first show.
    resize(980, 720);

    // A breakpoint hit while the machine runs freely opens the window again.
    poll_ = new QTimer(this);
    // Every 40 ms, 25 times a second, poll checks for a stop reached while the machine ran on its
    // own.
    poll_->setInterval(40);
    connect(poll_, &QTimer::timeout, this, &DebuggerWindow::poll);
    poll_->start();
}

// The panes' first shares of the window: the code gets the most, the
// registers as much of the right side as they need.
void DebuggerWindow::placePanes() {
    // Shares are set once per window size, so a later call at the same size leaves splitters the
    // user has dragged alone.
    if (placedFor_ == size()) return;
    placedFor_ = size();
    const int w = width();
    // The height left for the splitters once the toolbar and the status line are taken off.
    const int h = height() - tools_->sizeHint().height() - status_->sizeHint().height();
    // The registers whole if the window is tall enough, else most of them and a scroll bar.
    const int registersHigh = registers_->sizeHint().height() + fontMetrics().height() + 8;
    // The top row gets between a half and three fifths of the height: with h at 600 and the
    // registers asking for 400, top is 360; asking for 320, it is 320.
    const int top = std::clamp(registersHigh, h / 2, h * 3 / 5);
    rows_->setSizes({top, h - top});
    // The register column takes the panel's width plus a scroll bar and a margin, capped at eleven
    // twentieths of the window; at a width of 980 the cap is 539.
    const int registersWide =
        std::min(w * 11 / 20, registers_->sizeHint().width() +
                                  style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
    top_->setSizes({w - registersWide, registersWide});
    // The memory pane takes two thirds of the bottom row and the tabs the rest: 653 and 327 at a
    // width of 980.
    bottom_->setSizes({w * 2 / 3, w - w * 2 / 3});
}

DebuggerWindow::~DebuggerWindow() {
    // When an emulation exists, the debugger is destroyed while its emulation lock is held;
    // otherwise it goes with the other members.
    if (program_.emulation) {
        std::lock_guard lock(program_.emulation->emulationLock);
        debugger_.reset();
    }
}

void DebuggerWindow::openStopped() {
    const bool hidden = isHidden();
    // Only a window being shown anew is fitted to the screen; one already on view keeps its place
    // and size.
    if (hidden && screen()) {
        // Whole on the screen, the window manager's frame included.
        const QRect room = screen()->availableGeometry();
        // An allowance for the window manager's frame: 8 pixels wide, and two text lines plus 8
        // pixels high.
        const QSize frame(8, fontMetrics().height() * 2 + 8);
        resize(size().boundedTo(room.size() - frame));
        // When the fitted window would still spill out of the work area at its position, it moves
        // to the area's top-left corner.
        if (!room.contains(QRect(pos(), size() + frame))) move(room.topLeft());
    }
    // The machine is paused and the debugger marked stopped, and the current file's breakpoints
    // are loaded, all before the window is shown.
    main_.SetPaused(true);
    debugger_->stop();
    followFile();
    show();
    if (hidden) { // shown anew: the panes' shares fit the size it opened at
        // activate settles the layout at the size shown, so placePanes reads real heights.
        layout()->activate();
        placePanes();
    }
    raise();
    activateWindow();
    // Focus goes to the code; refresh then makes the PC line current, so F9 and Run to Cursor
    // start from it.
    disassembly_->setFocus();
    refresh();
}

void DebuggerWindow::closeEvent(QCloseEvent* event) {
    // Closing lets the machine go on; its breakpoints stay set and open the window again.
    debugger_->go();
    main_.SetPaused(false);
    event->accept();
}

// Shared by the four step commands: arm is the Debugger method that sets up the step, and the main
// window is paused before this window runs any frame itself.
void DebuggerWindow::control(void (debug::Debugger::*arm)()) {
    if (!main_.isPaused()) main_.SetPaused(true);
    (debugger_.get()->*arm)();
    MachineState& m = program_.machine;
    // A step ends within a frame or two: here, with the machine paused.
    if (debugger_->runUntilStop(2, [&m] { RunMachineFrame(m); })) {
        refresh();
        return;
    }
    // No stop within the limit, as when stepping out of a long loop: the machine runs on, and poll
    // brings the window back once the stop comes.
    status_->setText(tr("Running..."));
    main_.SetPaused(false);
}

void DebuggerWindow::poll() {
    // Acts only on a stop reached while the machine was running; once it has paused the machine,
    // later polls do nothing until the machine runs again.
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

// Like control, but it runs to the address stored on the selected line; label lines carry no
// address, so nothing happens with one selected.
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

// Parses the text against the machine and the loaded symbols and adds the result to the debugger,
// where an id of zero means refused. On either failure the reason goes to error when one is given,
// and no text is remembered.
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
    // Stored trimmed, so both the saved line and the list show the text without surrounding
    // spaces.
    breakpointTexts_[id] = text.trimmed();
    return true;
}

void DebuggerWindow::addBreakpoint() {
    QString error;
    if (!addBreakpointText(breakpointSpec_->text(), true, &error)) {
        status_->setText(tr("Breakpoint not set: %1").arg(error));
        return;
    }
    // The entry is cleared only after success, so a refused spec stays in the field to be
    // corrected.
    breakpointSpec_->clear();
    saveBreakpoints();
    refresh();
}

// When an execute breakpoint already sits at the selected line's address, the first such one is
// removed; otherwise a new, enabled one is added there.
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
    // The added text is $ and four hex digits, $8000 for example, the same form a user would type,
    // so it saves and reloads like any other.
    addBreakpointText("$" + hex4(address), true, nullptr);
    saveBreakpoints();
    refresh();
}

void DebuggerWindow::removeBreakpoint() {
    QListWidgetItem* item = breakpoints_->currentItem();
    if (!item) return;
    // The item's data holds the debugger's breakpoint id, set by refreshBreakpoints.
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
    // Flips the enabled state; an id the debugger no longer knows changes nothing, but the store
    // is still rewritten.
    if (const debug::Breakpoint* bp = debugger_->find(id)) debugger_->setEnabled(id, !bp->enabled);
    saveBreakpoints();
    refresh();
}

// A cancelled dialog changes nothing. Otherwise the whole file is read as bytes, ReadSymbols adds
// what it recognises to the debugger's symbols, and its count picks the status message.
void DebuggerWindow::loadSymbols() {
    const QString name = QFileDialog::getOpenFileName(
        this, tr("Load Symbols"), QString(),
        tr("Symbol files (*.sym *.map *.lst *.txt *.exp);;All files (*)"));
    if (name.isEmpty()) return;
    // A file that cannot be opened reads as empty text, so it reports no labels.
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
    // With a new file name the set is reloaded; with the same name, only when no file is open and
    // no breakpoints are held, as on the first open without a file.
    if (file == breakpointsFile_ && !breakpointTexts_.empty()) return;
    if (file == breakpointsFile_ && !breakpointsFile_.empty()) return;
    breakpointsFile_ = file;
    // The previous file's breakpoints leave the debugger before the new file's are read.
    debugger_->clear();
    breakpointTexts_.clear();
    QSettings store(breakpointsStore(), QSettings::IniFormat);
    // A missing key gives an empty list, so a file never debugged starts with no breakpoints.
    const QStringList saved = store.value(fileKey(file)).toStringList();
    for (const QString& line : saved) {
        // A leading minus marks a breakpoint saved switched off: -$8000 comes back as $8000,
        // disabled.
        const bool on = !line.startsWith('-');
        // A line that no longer parses is skipped without a message, and the lines after it still
        // load.
        addBreakpointText(on ? line : line.mid(1), on, nullptr);
    }
}

void DebuggerWindow::saveBreakpoints() {
    QStringList lines;
    // Lines follow the debugger's own order of breakpoints; a breakpoint with no remembered text
    // is not saved.
    for (const debug::Breakpoint& bp : debugger_->breakpoints()) {
        auto it = breakpointTexts_.find(bp.id);
        if (it != breakpointTexts_.end()) lines << (bp.enabled ? "" : "-") + it->second;
    }
    QSettings store(breakpointsStore(), QSettings::IniFormat);
    // An empty set removes the key instead of leaving an empty list behind.
    if (lines.isEmpty()) {
        store.remove(fileKey(breakpointsFile_));
    } else {
        store.setValue(fileKey(breakpointsFile_), lines);
    }
}

void DebuggerWindow::editRegister(const QString& name, uint16_t value) {
    QString refused;
    {
        // The change is made inside the bracket's scope, which closes before refresh reads the
        // machine.
        PauseBracket bracket(main_);
        // The refusal is put on the status line after refresh, because refreshRegisters rewrites
        // that line.
        if (!debugger_->setRegister(name.toStdString(), value))
            refused = tr("%1 cannot hold %2").arg(name, hex4(value));
    }
    refresh();
    if (!refused.isEmpty()) status_->setText(refused);
}

// A byte typed over the memory shown: through the paging (where ROM is
// paged, the machine ignores the write, and so does this), or into the page
// chosen (RAM only).
void DebuggerWindow::editMemory(unsigned offset, uint8_t value) {
    QString refused;
    {
        PauseBracket bracket(main_);
        MachineState& m = bracket.machine();
        // -1 is As paged; any other number is the single page chosen in the source box.
        const int page = memorySource_->currentData().toInt();
        // As paged, the target is the page mapped at the 16K slot that holds the offset: 0x8123 >>
        // 14 is slot 2.
        const int target = page >= 0 ? page : m.memory.map.page[(offset & 0xFFFF) >> 14];
        // Pages numbered from kFirstRomPage up are ROM; nothing is written, and the status line
        // says so.
        if (target >= kFirstRomPage) {
            refused = tr("%1 is read-only: %2 not written")
                          .arg(QString::fromStdString(debug::PageName(m, unsigned(target))),
                               hex4(offset));
        } else if (page >= 0) {
            // A chosen page is written directly, at the offset masked to 16K.
            m.memory.store.page(page)[offset & 0x3FFF] = value;
        } else {
            // Through the map, the byte goes where the current paging sends it.
            m.memory.map.writeByte(uint16_t(offset), value);
        }
        bracket.redraw();
    }
    refresh();
    if (!refused.isEmpty()) status_->setText(refused);
}

void DebuggerWindow::refresh() {
    // The lock is taken only when an emulation exists; it is a recursive mutex, so a caller on
    // this thread that already holds it does not deadlock.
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
    registers_->showMachine(m);

    // The status line explains the last stop; a data breakpoint adds the address and the byte, as
    // in "Breakpoint 2 at 8000, T-state 1234 (4000 = FF)".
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

    // The stack: sixteen words from SP, with labels.
    QString stack;
    // Sixteen little-endian words from SP upward, each followed by its label when the symbols know
    // the value.
    for (unsigned i = 0; i < 16; ++i) {
        // The uint16_t cast wraps at 64K: with SP at 0xFFFE, the second word is read from 0000.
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
    // InstructionBefore picks the address from which decoding reaches PC after six instructions,
    // so there is context above the PC line.
    uint16_t at = debug::InstructionBefore(read, pc, kDisassemblyBefore);
    disassembly_->clear();
    for (int i = 0; i < kDisassemblyLines; ++i) {
        const debug::Disassembly d = debug::Disassemble(read, at, &debugger_->symbols);
        // A label gets its own line above the instruction it names; that line carries no address,
        // so the cursor commands ignore it.
        if (const std::string* label = debugger_->symbols.nameOf(at)) {
            auto* item = new QListWidgetItem(QString::fromStdString(*label) + ":", disassembly_);
            item->setForeground(Qt::darkBlue);
        }
        bool breakpoint = false;
        for (const debug::Breakpoint& bp : debugger_->breakpoints())
            breakpoint |= bp.kind == debug::BreakKind::Execute && bp.address == at;
        QString bytes;
        for (unsigned b = 0; b < d.length; ++b) bytes += hex2(read(uint16_t(at + b))) + " ";
        // Each line holds the PC marker, the breakpoint marker, the address, the bytes
        // left-aligned in 12 columns, and then the instruction text.
        const QString text = QString("%1%2%3 %4 %5")
                                 .arg(at == pc ? ">" : " ")
                                 .arg(breakpoint ? "*" : " ")
                                 .arg(hex4(at))
                                 .arg(bytes, -12)
                                 .arg(QString::fromStdString(d.text));
        auto* item = new QListWidgetItem(text, disassembly_);
        // The address is kept on the item for Run to Cursor and for toggling breakpoints.
        item->setData(Qt::UserRole, unsigned(at));
        if (at == pc) {
            item->setBackground(QColor(255, 236, 150));
            // The PC line becomes the current item, so the cursor commands start from it.
            disassembly_->setCurrentItem(item);
        }
        if (breakpoint) item->setForeground(Qt::darkRed);
        // Advancing by the decoded length wraps at 64K, as the processor does.
        at = uint16_t(at + d.length);
    }
}

void DebuggerWindow::refreshMemory() {
    const MachineState& m = program_.machine;
    // The sources: memory as paged, then each page present on the model.
    if (memorySource_->count() == 0 || memorySource_->property("model").toInt() != m.model) {
        // The source list is rebuilt only when it is empty or the live model differs from the
        // model stored on the combo as a property.
        memorySource_->clear();
        memorySource_->addItem(tr("As paged"), -1);
        for (unsigned page = 0; page < unsigned(kPageCount); ++page) {
            const std::string name = debug::PageName(m, page);
            // Pages whose name starts with "page" are left out of the list.
            if (name.rfind("page", 0) == 0) continue;
            // Below Model128 only pages 0, 2 and 5 and the BASIC ROM page are offered.
            if (m.model < Model128 && page != 5 && page != 2 && page != 0 &&
                page != unsigned(kBasicRomPage))
                continue;
            memorySource_->addItem(QString::fromStdString(name), page);
        }
        memorySource_->setProperty("model", m.model);
    }
    const int page = memorySource_->currentData().toInt();
    // A single page is kPageSize bytes; As paged is the whole 64K address space, read through the
    // map.
    QByteArray bytes(page >= 0 ? kPageSize : 0x10000, Qt::Uninitialized);
    for (int a = 0; a < bytes.size(); ++a)
        bytes[a] =
            char(page >= 0 ? m.memory.store.page(page)[a] : m.memory.map.readByte(uint16_t(a)));
    memory_->setBytes(bytes);

    // A register follows the machine; a number or label stays where it is.
    const std::string text = memoryAddress_->text().trimmed().toUpper().toStdString();
    uint16_t at = 0;
    // A number or a label is tried first, on the raw text so labels keep their case; only when
    // that fails is the upper-cased text read as a register name such as HL.
    bool found = debug::ParseAddress(memoryAddress_->text().toStdString(), &debugger_->symbols, at);
    if (!found) {
        if (const auto value = debug::RegisterValue(m.cpu, text)) {
            at = *value;
            found = true;
        }
    }
    // The jump flag lasts for this one refresh.
    const bool jump = memory_->property("jump").toBool();
    memory_->setProperty("jump", false);
    // Without Follow the view stays put unless a jump was asked for; with a single page the
    // address is masked into it, so $C010 shows at offset 0010.
    if (found && (jump || memoryFollow_->isChecked())) {
        const unsigned offset = page >= 0 ? (at & 0x3FFFu) : at;
        memory_->showOffset(offset);
        if (jump) memory_->setCursorOffset(offset);
    }
}

void DebuggerWindow::refreshBreakpoints() {
    // The selected breakpoint's id is kept across the rebuild, 0 when none is selected.
    const int current =
        breakpoints_->currentItem() ? breakpoints_->currentItem()->data(Qt::UserRole).toInt() : 0;
    breakpoints_->clear();
    for (const debug::Breakpoint& bp : debugger_->breakpoints()) {
        auto it = breakpointTexts_.find(bp.id);
        const QString text = it != breakpointTexts_.end() ? it->second : QString();
        // Each row holds the id in two columns, on or off, the typed text and the hit count.
        auto* item = new QListWidgetItem(QString("%1 %2  %3  hits %4")
                                             .arg(bp.id, 2)
                                             .arg(bp.enabled ? "on " : "off")
                                             .arg(text)
                                             .arg(bp.hits),
                                         breakpoints_);
        item->setData(Qt::UserRole, bp.id);
        // Selecting the same id again keeps the user's place in the list after every refresh.
        if (bp.id == current) breakpoints_->setCurrentItem(item);
    }
}

} // namespace quib
