#pragma once
// One QAction per command number: its menu text, its keys, its status-bar
// help and its toolbar tooltip, so that the menu, the toolbar and the keys
// are one thing. Each action's `triggered` is connected straight to its slot
// on the main window, named in the same row of the table, and then to the
// window's refreshView, so what the window shows follows every command.
//
// A new command: a number in command_ids.h, a row in command_actions.cpp, a
// slot declared in main_window.h and written in a main_window_*commands.cpp.
#include <QList>
#include <QObject>
#include <QString>

#include <map>
#include <span>

#include "shell/command_ids.h"

class QAction;
class QKeySequence;

namespace quib {

class MainWindow;

// What a command looks like and what carries it out; one row per command number.
struct CommandLook {
    CommandId id;
    const char* text;    // menu text with its & mnemonic
    const char* keys;    // the shortcuts, separated by ", " (the first is shown in the menu)
    const char* help;    // status-bar help while the item or button is highlighted
    const char* toolTip; // toolbar tooltip
    bool checkable;
    void (MainWindow::*slot)(); // null: the key is taken and does nothing
};

// Every command's look, in command order.
std::span<const CommandLook> CommandLooks();

// The keys of a command as key sequences. "Num" names a numeric-keypad key
// ("Alt+Num+"), so that it is told apart from the main keyboard's.
QList<QKeySequence> CommandKeys(const CommandLook& look);

// The status-bar help of the menu bar's popup `index` (0 ZX, 1 Options, 2 Help, 3 Play).
QString PopupHelp(int index);

class CommandActions : public QObject {
    Q_OBJECT
  public:
    // The actions are children of `window`; their shortcuts work while it is
    // the active window, and each is connected to its slot there.
    explicit CommandActions(MainWindow* window);

    QAction* action(CommandId id) const;
    const std::map<CommandId, QAction*>& all() const { return actions_; }

  protected:
    // Qt's shortcuts do not tell keypad keys apart on every platform; the
    // keypad keys of the actions are matched here.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* window_;
    std::map<CommandId, QAction*> actions_;
    std::map<int, QAction*> keypadKeys_; // QKeyCombination::toCombined() with KeypadModifier
};

} // namespace quib
