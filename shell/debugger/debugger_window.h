#pragma once
// The debugger window: registers and flags (shell/debugger/register_panel.h),
// the T-state and the beam, the model and its paging, the disassembly
// following PC with labels, memory as paged or one page chosen
// (shell/debugger/memory_view.h), the stack, the breakpoint list kept per
// opened file, and the controls. Registers and memory are edited in place,
// each change made with the machine paused. Opening it pauses the machine;
// the controls run the machine through the engine's debugger
// (debug/debugger.h), a step on this thread with the machine paused, a longer
// run on the emulation thread until the debugger stops it again. Its panes sit
// in splitters and scroll, so it works on a small screen at twice the scale.
#include <QString>
#include <QWidget>

#include <memory>

#include "debug/debugger.h"

class QComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolBar;

namespace quib {

class MainWindow;
class MemoryView;
class RegisterPanel;
struct Program;

class DebuggerWindow : public QWidget {
    Q_OBJECT
  public:
    DebuggerWindow(MainWindow& main, Program& program);
    ~DebuggerWindow() override;

    // Pauses the machine, stops the debugger where the machine stands and shows the window.
    void openStopped();
    debug::Debugger& debugger() { return *debugger_; }

  public slots:
    void continueRun();
    void stepInto();
    void stepOver();
    void stepOut();
    void runToCursor();
    void runFrame();
    void toggleBreakpoint();
    void addBreakpoint();
    void removeBreakpoint();
    void switchBreakpoint();
    void loadSymbols();
    void refresh();
    // In-place edits: a register by name, a byte of the memory shown.
    void editRegister(const QString& name, uint16_t value);
    void editMemory(unsigned offset, uint8_t value);

    // For tests: the panes.
    RegisterPanel* registerPanel() const { return registers_; }
    MemoryView* memoryView() const { return memory_; }
    QComboBox* memorySource() const { return memorySource_; }
    QLineEdit* memoryAddress() const { return memoryAddress_; }
    QToolBar* toolBar() const { return tools_; }
    QLabel* statusLine() const { return status_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void control(void (debug::Debugger::*arm)());
    void poll();
    void refreshRegisters();
    void refreshDisassembly();
    void refreshMemory();
    void refreshBreakpoints();
    void placePanes();
    void followFile();
    void saveBreakpoints();
    bool addBreakpointText(const QString& text, bool enabled, QString* error);

    MainWindow& main_;
    Program& program_;
    std::unique_ptr<debug::Debugger> debugger_;
    std::map<int, QString> breakpointTexts_; // breakpoint id -> its text
    std::string breakpointsFile_;            // the opened file they belong to

    QToolBar* tools_;
    QLabel* status_;
    RegisterPanel* registers_;
    QListWidget* disassembly_;
    QLineEdit* memoryAddress_;
    QComboBox* memorySource_;
    QCheckBox* memoryFollow_;
    MemoryView* memory_;
    QPlainTextEdit* stack_;
    QListWidget* breakpoints_;
    QLineEdit* breakpointSpec_;
    QSplitter* rows_;   // the code above, memory and breakpoints below
    QSplitter* top_;    // disassembly | registers and stack
    QTabWidget* lists_; // the stack, the breakpoints
    QSplitter* bottom_; // memory | breakpoints
    QSize placedFor_;   // the window size the panes were last placed for
    QTimer* poll_;
};

} // namespace quib
