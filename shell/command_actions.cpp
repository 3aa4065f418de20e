/*
 * Builds one QAction for each row of a constant command table, giving it its text, shortcuts, help
 * and tooltip. Each action is connected to the main-window slot named in its row and then to
 * refreshView. CommandKeys parses the shortcut strings and turns a "Num" marker into Qt's keypad
 * modifier. Keypad shortcuts are also written into a lookup map, and an application-wide event
 * filter triggers those actions straight from key presses aimed at the main window. The actions
 * map lets other code fetch an action by its command number.
 */
#include "shell/command_actions.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QStringList>
#include <QWidget>

#include "shell/main_window.h"

namespace quib {

namespace {

using C = CommandId;
using W = MainWindow;

// Commands without a menu item have a text only for the shortcut editors and
// the tests; the user never sees it.
constexpr CommandLook kLooks[] = {
    {C::OpenCurrent, "Open Current File", "", "", "", false, &W::commandOpenCurrent},
    {C::Open, "&Open...", "F2", "Opens an existing ZX Spectrum file", "Open [F2]", false,
     &W::commandOpen},
    {C::Save, "&Save", "F7", "Saves a snapshot of the emulated ZX Spectrum", "Save [F7]", false,
     &W::commandSave},
    {C::SaveAs, "Save &As...", "Alt+F7",
     "Saves a snapshot of the emulated ZX Spectrum with a new name", "", false, &W::commandSaveAs},
    {C::Pause, "&Pause", "F3", "Pauses or restarts the emulated ZX Spectrum", "Pause [F3]", true,
     &W::commandPause},
    {C::Reset, "&Reset", "F5", "Resets the emulated ZX Spectrum", "Reset [F5]", false,
     &W::commandReset},
    {C::PokeMemory, "Poke &Memory...", "", "Enters values in the emulated ZX Spectrum's memory", "",
     false, &W::commandPokeMemory},
    {C::Properties, "Properties", "", "Displays the properties of the open ZX Spectrum file", "",
     false, &W::commandProperties},
    {C::RecentLast, "Open Most Recent File", "Alt+F2", "", "", false, &W::commandOpenNewest},
    {C::Exit, "E&xit", "", "Quits the emulator", "", false, &W::commandExit},
    {C::NormalSize, "Normal Size", "Alt+1", "", "", false, &W::commandNormalSize},
    {C::DoubleSize, "Double Size", "Alt+2", "", "", false, &W::commandDoubleSize},
    {C::Faster, "Faster", "Alt+Num+", "", "", false, &W::commandFaster},
    {C::Slower, "Slower", "Alt+Num-", "", "", false, &W::commandSlower},
    {C::MaximumSpeed, "Maximum Speed", "Alt+Num*", "", "", false, &W::commandMaximumSpeed},
    {C::NormalSpeed, "Normal Speed", "Alt+Num/", "", "", false, &W::commandNormalSpeed},
    {C::NextModel, "Next Model", "Alt+F10", "", "", false, &W::commandNextModel},
    {C::ModelPlus, "ZX Spectrum +", "Ctrl+Alt+End, Ctrl+Alt+Num1", "", "", false,
     &W::commandModelPlus},
    {C::ModelPlus2, "ZX Spectrum +2", "Ctrl+Alt+Down, Ctrl+Alt+Num2", "", "", false,
     &W::commandModelPlus2},
    {C::ModelPlus3, "ZX Spectrum +3", "Ctrl+Alt+PgDown, Ctrl+Alt+Num3", "", "", false,
     &W::commandModelPlus3},
    {C::Toolbar, "&Toolbar", "", "Shows or hides the toolbar", "", true, &W::commandToolbar},
    {C::StatusBar, "Status &Bar", "", "Shows or hides the status bar", "", true,
     &W::commandStatusBar},
    // Keypad Enter counts as Enter.
    {C::FullScreen, "&Full Screen", "F4, Alt+Return, Alt+Enter", "Toggles Full Screen mode",
     "Full Screen [F4]", true, &W::commandFullScreen},
    {C::Sound, "&Sound", "F8", "Enables or disables sound output", "Sound [F8]", true,
     &W::commandSound},
    {C::Options, "&Options...", "F9", "Sets Options", "Options [F9]", false, &W::commandOptions},
    {C::InsertDiskA, "Insert Disk in Drive A", "Alt+Ins", "", "", false, &W::commandInsertDiskA},
    {C::InsertDiskB, "Insert Disk in Drive B", "Alt+Home", "", "", false, &W::commandInsertDiskB},
    {C::SpareInsertDisk, "", "Alt+PgUp", "", "", false, nullptr},
    {C::EjectDiskA, "Eject Drive A", "Alt+Del", "", "", false, &W::commandEjectDiskA},
    {C::EjectDiskB, "Eject Drive B", "Alt+End", "", "", false, &W::commandEjectDiskB},
    {C::SpareEjectDisk, "", "Alt+PgDown", "", "", false, nullptr},
    {C::Statistics, "Statistics", "Alt+D", "", "", false, &W::commandStatistics},
    {C::TapeBrowser, "Tape Browser", "Alt+T", "", "", false, &W::commandTapeBrowser},
    {C::ContentionTiming, "Contention Timing", "Alt+U", "", "", false, &W::commandContentionTiming},
    {C::TzxPlayStop, "Start or Stop the Tape", "Alt+Pause", "", "", false, &W::commandTzxPlayStop},
    {C::DisplayInformation, "Display Information", "Alt+X", "", "", false,
     &W::commandDisplayInformation},
    {C::Debugger, "&Debugger...", "F6",
     "Pauses the emulated ZX Spectrum and shows its processor, memory and breakpoints", "", false,
     &W::commandDebugger},
    {C::HelpTopics, "&Help Topics", "", "Lists Help topics", "", false, &W::commandHelpTopics},
    {C::TipOfTheDay, "Tip of the &Day...", "", "Displays a Tip of the Day", "", false,
     &W::commandTipOfTheDay},
    // The blank before the shortcut is the item's own.
    {C::KeyboardHelp, "&48K Keyboard ", "Alt+F1", "Toggles ZX Spectrum 48K Keyboard Help", "", true,
     &W::commandKeyboardHelp},
    {C::About, "&About quib", "", "Displays program information, version number, and copyright", "",
     false, &W::commandAbout},
    {C::RecordStartStop, "Start &Recording...", "Alt+F11",
     "Records the input to an RZX file, or stops recording and writes the file", "", false,
     &W::commandRecordStartStop},
    {C::RecordRollback, "Roll&back Recording", "Alt+F12",
     "Returns the recording to its latest rollback point (one every 5 seconds)", "", false,
     &W::commandRecordRollback},
    // Held keys, matched by the window's key filter rather than as shortcuts,
    // so that their release is seen too; the menu shows them after the tab.
    {C::Rewind, "&Rewind One Second\tF11 (hold)", "",
     "Goes back in time; hold F11 to run backwards", "", false, &W::commandRewind},
    {C::FastForward, "&Fast-Forward\tF12 (hold)", "",
     "Runs as fast as possible; hold F12, or click to turn it on and off", "Fast-Forward [F12]",
     true, &W::commandFastForward},
    {C(291), "Slot &1", "Shift+F1", "Saves the machine into quick-save slot 1", "", false, nullptr},
    {C(292), "Slot &2", "Shift+F2", "Saves the machine into quick-save slot 2", "", false, nullptr},
    {C(293), "Slot &3", "Shift+F3", "Saves the machine into quick-save slot 3", "", false, nullptr},
    {C(294), "Slot &4", "Shift+F4", "Saves the machine into quick-save slot 4", "", false, nullptr},
    {C(295), "Slot &5", "Shift+F5", "Saves the machine into quick-save slot 5", "", false, nullptr},
    {C(296), "Slot &6", "Shift+F6", "Saves the machine into quick-save slot 6", "", false, nullptr},
    {C(297), "Slot &7", "Shift+F7", "Saves the machine into quick-save slot 7", "", false, nullptr},
    {C(298), "Slot &8", "Shift+F8", "Saves the machine into quick-save slot 8", "", false, nullptr},
    {C(299), "Slot &9", "Shift+F9", "Saves the machine into quick-save slot 9", "", false, nullptr},
    {C(301), "Slot &1", "Ctrl+F1", "Restores the machine from quick-save slot 1", "", false,
     nullptr},
    {C(302), "Slot &2", "Ctrl+F2", "Restores the machine from quick-save slot 2", "", false,
     nullptr},
    {C(303), "Slot &3", "Ctrl+F3", "Restores the machine from quick-save slot 3", "", false,
     nullptr},
    {C(304), "Slot &4", "Ctrl+F4", "Restores the machine from quick-save slot 4", "", false,
     nullptr},
    {C(305), "Slot &5", "Ctrl+F5", "Restores the machine from quick-save slot 5", "", false,
     nullptr},
    {C(306), "Slot &6", "Ctrl+F6", "Restores the machine from quick-save slot 6", "", false,
     nullptr},
    {C(307), "Slot &7", "Ctrl+F7", "Restores the machine from quick-save slot 7", "", false,
     nullptr},
    {C(308), "Slot &8", "Ctrl+F8", "Restores the machine from quick-save slot 8", "", false,
     nullptr},
    {C(309), "Slot &9", "Ctrl+F9", "Restores the machine from quick-save slot 9", "", false,
     nullptr},
};

// Indexed by the popup's position in the menu bar; PopupHelp checks the index before reading.
constexpr const char* kPopupHelp[] = {
    "Contains commands for the emulated ZX Spectrum",
    "Contains commands for customizing the emulator",
    "Contains commands for displaying Help",
    "Contains commands for rewinding, fast-forwarding and quick saves",
};

} // namespace

// The span covers the table in its written order, which is also the order in which CommandActions
// creates the actions.
std::span<const CommandLook> CommandLooks() {
    return kLooks;
}

// Each ", "-separated string becomes a sequence of one chord: "Ctrl+Alt+End, Ctrl+Alt+Num1" gives
// Ctrl+Alt+End, and Ctrl+Alt+1 carrying the keypad modifier.
QList<QKeySequence> CommandKeys(const CommandLook& look) {
    QList<QKeySequence> keys;
    // SkipEmptyParts turns an empty keys string into an empty list, so rows such as OpenCurrent
    // get no shortcut at all.
    for (QString key : QString::fromLatin1(look.keys).split(", ", Qt::SkipEmptyParts)) {
        // The marker is noted and then stripped, because Qt's portable text does not know "Num";
        // "Alt+Num+" is parsed as "Alt++", which is Alt with the plus key.
        const bool keypad = key.contains("Num");
        key.remove("Num");
        const QKeySequence parsed = QKeySequence::fromString(key, QKeySequence::PortableText);
        // A string Qt cannot parse is dropped on its own, and the rest of the command's keys are
        // kept.
        if (parsed.isEmpty()) continue;
        // Only the first chord is used; every key in the table is a single chord.
        const QKeyCombination combination = parsed[0];
        // The keypad modifier is ORed into the parsed modifiers, so Alt+Num+ and Alt++ become
        // different shortcuts.
        keys << QKeySequence(QKeyCombination(combination.keyboardModifiers() |
                                                 (keypad ? Qt::KeypadModifier : Qt::NoModifier),
                                             combination.key()));
    }
    return keys;
}

// An index out of range, a negative one included, gives an empty string instead of reading past
// the table.
QString PopupHelp(int index) {
    if (index < 0 || index >= int(std::size(kPopupHelp))) return {};
    return QString::fromLatin1(kPopupHelp[index]);
}

// The actions are parented to the window, not to this object, so they live as long as the window;
// this object is itself a child of the window.
CommandActions::CommandActions(MainWindow* window) : QObject(window), window_(window) {
    for (const CommandLook& look : kLooks) {
        auto* a = new QAction(QString::fromLatin1(look.text), window);
        // Names each action after its command number, for example command102 for Open, so that it
        // can be found by name.
        a->setObjectName(QString("command%1").arg(int(look.id)));
        a->setShortcuts(CommandKeys(look));
        // The window holds every action, so the keys work in full screen
        // too, where the menu bar is gone, and not while a dialog is open.
        a->setShortcutContext(Qt::WindowShortcut);
        a->setStatusTip(QString::fromLatin1(look.help));
        a->setToolTip(QString::fromLatin1(look.toolTip));
        a->setCheckable(look.checkable);
        // Rows without a slot, such as the spare disk keys and the quick-save rows, still take
        // their keys, but a press reaches only refreshView.
        if (look.slot) connect(a, &QAction::triggered, window, look.slot);
        // A checkable action flips itself when triggered; the state decides.
        connect(a, &QAction::triggered, window, &MainWindow::refreshView);
        // An action's shortcut is only live once the action is added to a widget; adding it to the
        // window is what makes the WindowShortcut context apply.
        window->addAction(a);
        // Keyed by command number; a repeated id in the table would leave only the later action in
        // the map.
        actions_[look.id] = a;
        // Keypad shortcuts are copied into a map keyed by the combined key code for the event
        // filter; Alt+Num* is stored as Alt, keypad modifier and the asterisk key.
        for (const QKeySequence& key : a->shortcuts())
            if (key[0].keyboardModifiers() & Qt::KeypadModifier)
                keypadKeys_[key[0].toCombined()] = a;
    }
    // Installed on the application, so key presses sent to any widget pass through eventFilter.
    qApp->installEventFilter(this);
}

bool CommandActions::eventFilter(QObject* watched, QEvent* event) {
    // Only presses are looked at; releases and every other event go on unchanged.
    if (event->type() != QEvent::KeyPress) return false;
    const auto* k = static_cast<QKeyEvent*>(event);
    // Keys without the keypad modifier are left to Qt's ordinary shortcut handling.
    if (!(k->modifiers() & Qt::KeypadModifier)) return false;
    const auto* widget = qobject_cast<QWidget*>(watched);
    // Presses in dialogs or other top-level windows, or while the main window is not active, are
    // not taken, which matches the actions' WindowShortcut context.
    if (!widget || widget->window() != window_ || !window_->isActiveWindow()) return false;
    // The combination is rebuilt from the event's modifiers and key, and the modifiers must match
    // exactly: Alt+Num1 does not trigger the Ctrl+Alt+Num1 action.
    const auto found =
        keypadKeys_.find(QKeyCombination(k->modifiers(), Qt::Key(k->key())).toCombined());
    // A disabled action lets the key go on to the focused widget.
    if (found == keypadKeys_.end() || !found->second->isEnabled()) return false;
    // Returning true consumes the press, so it does not reach the widget.
    found->second->trigger();
    return true;
}

// Null for a number with no row in the table: 121 to 123 are recent-file numbers with no row here.
QAction* CommandActions::action(CommandId id) const {
    const auto found = actions_.find(id);
    return found == actions_.end() ? nullptr : found->second;
}

} // namespace quib
