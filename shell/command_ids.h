#pragma once
// The program's command numbers. Menu items, toolbar buttons and keys share
// one QAction per number; the numbers also name the status-bar help strings
// (and 1000 + n the help of the menu bar's popup n).
namespace quib {

enum class CommandId : int {
    OpenCurrent = 101, // open CurrentFileName again; no menu item, button or key
    Open = 102,
    Save = 103,
    SaveAs = 104,
    Pause = 111,
    Reset = 112,
    PokeMemory = 113,
    Properties = 114,
    RecentFirst = 121, // 121..124: the recent files, oldest first
    RecentLast = 124,  // Alt+F2: the dispatcher lowers it to the newest
    Exit = 131,
    NormalSize = 201,
    DoubleSize = 202,
    Faster = 211,
    Slower = 212,
    MaximumSpeed = 213,
    NormalSpeed = 214,
    NextModel = 221,
    ModelPlus = 222,
    ModelPlus2 = 223,
    ModelPlus3 = 224,
    Toolbar = 231,
    StatusBar = 232,
    FullScreen = 241,
    Sound = 242,
    Options = 251,
    InsertDiskA = 261,
    InsertDiskB = 262,
    SpareInsertDisk = 263, // Alt+Page Up: taken from the Spectrum, does nothing
    EjectDiskA = 266,
    EjectDiskB = 267,
    SpareEjectDisk = 268, // Alt+Page Down: the same
    Statistics = 271,
    TapeBrowser = 272,
    ContentionTiming = 273,
    TzxPlayStop = 274,
    DisplayInformation = 275,
    Debugger = 276,
    RecordStartStop = 281, // input recordings
    RecordRollback = 282,
    HelpTopics = 401,
    TipOfTheDay = 411,
    KeyboardHelp = 412,
    About = 421,
    // Playing as on a modern system. Rewind and Fast-forward act while their
    // keys are held (F11, F12); from the menu, Rewind goes back a second and
    // Fast-forward latches on or off.
    Rewind = 283,
    FastForward = 284,
    QuickSaveFirst = 291, // 291..299: save into slot 1..9 (Shift+F1..F9)
    QuickSaveLast = 299,
    QuickLoadFirst = 301, // 301..309: load from slot 1..9 (Ctrl+F1..F9)
    QuickLoadLast = 309,
};

inline bool IsQuickSave(int id) {
    return id >= int(CommandId::QuickSaveFirst) && id <= int(CommandId::QuickSaveLast);
}
inline bool IsQuickLoad(int id) {
    return id >= int(CommandId::QuickLoadFirst) && id <= int(CommandId::QuickLoadLast);
}

// Help string numbers of the menu bar's popups: 1000 + the popup's position.
inline constexpr int kPopupHelpBase = 1000;

} // namespace quib
