#include "shell/command_actions.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QStringList>
#include <QWidget>

namespace quib {

namespace {

using C = CommandId;

// Commands without a menu item have a text only for the shortcut editors and
// the tests; the user never sees it.
constexpr CommandLook kLooks[] = {
    {C::OpenCurrent, "Open Current File", "", "", "", false},
    {C::Open, "&Open...", "F2", "Opens an existing ZX Spectrum file", "Open [F2]", false},
    {C::Save, "&Save", "F7", "Saves a snapshot of the emulated ZX Spectrum", "Save [F7]", false},
    {C::SaveAs, "Save &As...", "Alt+F7",
     "Saves a snapshot of the emulated ZX Spectrum with a new name", "", false},
    {C::Pause, "&Pause", "F3", "Pauses or restarts the emulated ZX Spectrum", "Pause [F3]", true},
    {C::Reset, "&Reset", "F5", "Resets the emulated ZX Spectrum", "Reset [F5]", false},
    {C::PokeMemory, "Poke &Memory...", "", "Enters values in the emulated ZX Spectrum's memory", "",
     false},
    {C::Properties, "Properties", "", "Displays the properties of the open ZX Spectrum file", "",
     false},
    {C::RecentLast, "Open Most Recent File", "Alt+F2", "", "", false},
    {C::Exit, "E&xit", "", "Quits the emulator", "", false},
    {C::NormalSize, "Normal Size", "Alt+1", "", "", false},
    {C::DoubleSize, "Double Size", "Alt+2", "", "", false},
    {C::Faster, "Faster", "Alt+Num+", "", "", false},
    {C::Slower, "Slower", "Alt+Num-", "", "", false},
    {C::MaximumSpeed, "Maximum Speed", "Alt+Num*", "", "", false},
    {C::NormalSpeed, "Normal Speed", "Alt+Num/", "", "", false},
    {C::NextModel, "Next Model", "Alt+F10", "", "", false},
    {C::ModelPlus, "ZX Spectrum +", "Ctrl+Alt+End, Ctrl+Alt+Num1", "", "", false},
    {C::ModelPlus2, "ZX Spectrum +2", "Ctrl+Alt+Down, Ctrl+Alt+Num2", "", "", false},
    {C::ModelPlus3, "ZX Spectrum +3", "Ctrl+Alt+PgDown, Ctrl+Alt+Num3", "", "", false},
    {C::Toolbar, "&Toolbar", "", "Shows or hides the toolbar", "", true},
    {C::StatusBar, "Status &Bar", "", "Shows or hides the status bar", "", true},
    // Keypad Enter counts as Enter.
    {C::FullScreen, "&Full Screen", "F4, Alt+Return, Alt+Enter", "Toggles Full Screen mode",
     "Full Screen [F4]", true},
    {C::Sound, "&Sound", "F8", "Enables or disables sound output", "Sound [F8]", true},
    {C::Options, "&Options...", "F9", "Sets Options", "Options [F9]", false},
    {C::InsertDiskA, "Insert Disk in Drive A", "Alt+Ins", "", "", false},
    {C::InsertDiskB, "Insert Disk in Drive B", "Alt+Home", "", "", false},
    {C::SpareInsertDisk, "", "Alt+PgUp", "", "", false},
    {C::EjectDiskA, "Eject Drive A", "Alt+Del", "", "", false},
    {C::EjectDiskB, "Eject Drive B", "Alt+End", "", "", false},
    {C::SpareEjectDisk, "", "Alt+PgDown", "", "", false},
    {C::Statistics, "Statistics", "Alt+D", "", "", false},
    {C::TapeBrowser, "Tape Browser", "Alt+T", "", "", false},
    {C::ContentionTiming, "Contention Timing", "Alt+U", "", "", false},
    {C::TzxPlayStop, "Start or Stop the Tape", "Alt+Pause", "", "", false},
    {C::DisplayInformation, "Display Information", "Alt+X", "", "", false},
    {C::Debugger, "&Debugger...", "F12",
     "Pauses the emulated ZX Spectrum and shows its processor, memory and breakpoints", "", false},
    {C::HelpTopics, "&Help Topics", "", "Lists Help topics", "", false},
    {C::TipOfTheDay, "Tip of the &Day...", "", "Displays a Tip of the Day", "", false},
    // The blank before the shortcut is the item's own.
    {C::KeyboardHelp, "&48K Keyboard ", "Alt+F1", "Toggles ZX Spectrum 48K Keyboard Help", "",
     true},
    {C::About, "&About quib", "", "Displays program information, version number, and copyright", "",
     false},
};

constexpr const char* kPopupHelp[] = {
    "Contains commands for the emulated ZX Spectrum",
    "Contains commands for customizing the emulator",
    "Contains commands for displaying Help",
};

} // namespace

std::span<const CommandLook> CommandLooks() {
    return kLooks;
}

QList<QKeySequence> CommandKeys(const CommandLook& look) {
    QList<QKeySequence> keys;
    for (QString key : QString::fromLatin1(look.keys).split(", ", Qt::SkipEmptyParts)) {
        const bool keypad = key.contains("Num");
        key.remove("Num");
        const QKeySequence parsed = QKeySequence::fromString(key, QKeySequence::PortableText);
        if (parsed.isEmpty()) continue;
        const QKeyCombination combination = parsed[0];
        keys << QKeySequence(QKeyCombination(combination.keyboardModifiers() |
                                                 (keypad ? Qt::KeypadModifier : Qt::NoModifier),
                                             combination.key()));
    }
    return keys;
}

QString PopupHelp(int index) {
    if (index < 0 || index >= int(std::size(kPopupHelp))) return {};
    return QString::fromLatin1(kPopupHelp[index]);
}

CommandActions::CommandActions(QWidget* parent) : QObject(parent), window_(parent) {
    for (const CommandLook& look : kLooks) {
        auto* a = new QAction(QString::fromLatin1(look.text), parent);
        a->setObjectName(QString("command%1").arg(int(look.id)));
        a->setShortcuts(CommandKeys(look));
        // The window holds every action, so the keys work in full screen
        // too, where the menu bar is gone, and not while a dialog is open.
        a->setShortcutContext(Qt::WindowShortcut);
        a->setStatusTip(QString::fromLatin1(look.help));
        a->setToolTip(QString::fromLatin1(look.toolTip));
        a->setCheckable(look.checkable);
        const CommandId id = look.id;
        connect(a, &QAction::triggered, this, [this, id] { emit commandTriggered(id); });
        parent->addAction(a);
        actions_[id] = a;
        for (const QKeySequence& key : a->shortcuts())
            if (key[0].keyboardModifiers() & Qt::KeypadModifier)
                keypadKeys_[key[0].toCombined()] = a;
    }
    qApp->installEventFilter(this);
}

bool CommandActions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* k = static_cast<QKeyEvent*>(event);
    if (!(k->modifiers() & Qt::KeypadModifier)) return false;
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_ || !window_->isActiveWindow()) return false;
    const auto found =
        keypadKeys_.find(QKeyCombination(k->modifiers(), Qt::Key(k->key())).toCombined());
    if (found == keypadKeys_.end() || !found->second->isEnabled()) return false;
    found->second->trigger();
    return true;
}

QAction* CommandActions::action(CommandId id) const {
    const auto found = actions_.find(id);
    return found == actions_.end() ? nullptr : found->second;
}

} // namespace quib
