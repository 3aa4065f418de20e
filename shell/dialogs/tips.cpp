/*
 * Holds the fixed table of kTipCount tips and the rules that number them from 1. TipNumber reads
 * one tip, FirstTip chooses the starting tip from the saved setting, TipAfter steps forward with
 * wrap-around, and NextTipSetting chooses what gets saved. The saved value does two jobs: 0 means
 * no tips at startup, and 1-14 names the next tip to show. The dialog calls FirstTip once, then
 * TipNumber and TipAfter for each tip shown, and NextTipSetting when it closes.
 */
#include "shell/dialogs/tips.h"

namespace quib {

namespace {

// Texts that named the other system's file manager now name the desktop's.
constexpr Tip kTips[kTipCount] = {
    {"Tips of the Day",
     "Tips of the Day provide information that will help you get the most out of the ZX "
     "Spectrum Emulator.\nTo display a Tip of the Day, click Help, and then click Tip Of The "
     "Day."},
    {"Tip: Getting context-sensitive help in Options",
     "For help on an item in the Options dialog box, click the question mark in its title bar, "
     "and then click the item. You may also click the item with the right mouse button and then "
     "select What's This?."},
    {"Tip: Browsing Tape Images",
     "Some tape images may contain more than one program file. By default the emulator will "
     "open the first one it encounters.\nTo load another one, check Browse Tape Images when "
     "selecting a file to open. You may also hold down [Ctrl] to force browsing, regardless of "
     "this setting."},
    {"Tip: Reducing the size of RIFF files",
     "If a tape or disk image is opened, the emulator will, by default, embed a copy of it in "
     "all subsequent RIFF files created. You can prevent this by de-selecting Attach Tape|Disk "
     "Images in the Save As dialog.\nYou may also specify a higher compression level for RIFF "
     "files, in Options."},
    {"Tip: Working with non-RIFF ZX Spectrum files",
     "You can open non-RIFF ZX Spectrum file types that this emulator can handle (CPD, DSK, "
     "SNA, TAP and Z80), easily.\nJust right-click on them in your file manager, then choose "
     "Open With quib."},
    {"Tip: Working with ZIP files",
     "You can open ZX Spectrum files in ZIP files that you downloaded from the Internet, without "
     "decompressing them first.\nJust right-click on them in your file manager, then choose Open "
     "With quib."},
    {"Tip: Using Drag and Drop",
     "You can Drag and Drop files from your file manager into the emulator window."},
    {"Tip: Displaying the menu in full screen mode",
     "You can press [Alt] or [F10], or click the right mouse button to display the main menu, "
     "when in full screen mode."},
    {"Workaround: Ill-behaved programs",
     "Some ill-behaved ZX Spectrum programs may require a specific hardware model to run "
     "successfully.\nIf a program fails to load, you can try selecting another default ZX "
     "Spectrum model from the Hardware tab in the Options dialog."},
    {"Workaround: Tape or disk images requiring special loading instructions",
     "Some tape or disk images may contain programs that require special loading "
     "instructions.\nTo load them, hold down [Shift] while opening the file. This will skip the "
     "automatic loading procedure and allow you to manually enter the required loading "
     "instructions."},
    {"Shortcut: [Alt]+[F2]",
     "You can quickly re-open the most recently loaded file in the emulator, by pressing "
     "[Alt]+[F2]."},
    {"Shortcut: [Alt]+[1] and [Alt]+[2]",
     "If you resize the emulator window, you can quickly return it to it's default size by "
     "pressing [Alt]+[1]. You may also set the window size to double the default one, using "
     "[Alt]+[2]."},
    {"Shortcut: [Alt]+[Gray +] and [Alt]+[Gray -]",
     "You may alter the speed at which the emulated ZX Spectrum runs, by holding down [Alt] and "
     "pressing one of the gray [Plus(+)] or [Minus(-)] keys.\nYou can achieve maximum or normal "
     "speed by using [Alt] and the gray [Multiply(*)] or [Divide(/)] keys, too."},
    {"When all else fails...",
     "Read the manual. More features that you may find useful are documented in the Technical "
     "Tips topic. Solutions to common problems are included in the Frequently Asked Questions "
     "section, too."},
};

} // namespace

// Tips are numbered from 1 and the array from 0, hence the minus one. Any n outside 1 to kTipCount
// falls back to tip 1 instead of reading past the table. For example, n of 0 or 15 returns the
// first tip, and n of 14 returns kTips[13].
const Tip& TipNumber(int n) {
    return kTips[(n >= 1 && n <= kTipCount ? n : 1) - 1];
}

// The saved value is used only when it names a real tip. A saved 0 (tips off) and a damaged value
// such as 99 both start at tip 1.
int FirstTip(int32_t iNextTip) {
    return iNextTip >= 1 && iNextTip <= kTipCount ? iNextTip : 1;
}

// Wraps at the end of the table: 13 gives 14 and 14 gives 1. Any n above kTipCount also gives 1,
// and 0 gives 1.
int TipAfter(int n) {
    return n >= kTipCount ? 1 : n + 1;
}

// An unticked box saves 0, which FirstTip later reads as tip 1 and the dialog shows as an unticked
// box. A ticked box saves the next tip's number, which is never 0 because tips run from 1.
int32_t NextTipSetting(int nextTip, bool showAtStartup) {
    return showAtStartup ? nextTip : 0;
}

} // namespace quib
