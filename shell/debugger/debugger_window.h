#pragma once
// The debugger window: registers and flags, the T-state and the beam, the
// model and its paging, the disassembly following PC with labels, memory (as
// paged or one page chosen), the stack, the breakpoint list kept per opened
// file, and the controls. Opening it pauses the machine; the controls run
// the machine through the engine's debugger (debug/debugger.h), a step on
// this thread with the machine paused, a longer run on the emulation thread
// until the debugger stops it again.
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
class QTimer;

namespace quib {

class MainWindow;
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
    void applyChange();
    void refresh();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void control(void (debug::Debugger::*arm)());
    void poll();
    void refreshRegisters();
    void refreshDisassembly();
    void refreshMemory();
    void refreshBreakpoints();
    void followFile();
    void saveBreakpoints();
    bool addBreakpointText(const QString& text, bool enabled, QString* error);

    MainWindow& main_;
    Program& program_;
    std::unique_ptr<debug::Debugger> debugger_;
    std::map<int, QString> breakpointTexts_; // breakpoint id -> its text
    std::string breakpointsFile_;            // the opened file they belong to

    QLabel* status_;
    QPlainTextEdit* registers_;
    QListWidget* disassembly_;
    QLineEdit* memoryAddress_;
    QComboBox* memorySource_;
    QCheckBox* memoryFollow_;
    QPlainTextEdit* memory_;
    QPlainTextEdit* stack_;
    QListWidget* breakpoints_;
    QLineEdit* breakpointSpec_;
    QLineEdit* change_;
    QTimer* poll_;
};

} // namespace quib
