/*
 * Turns key events into virtual-key codes. When a scan code is present, the answer comes only from
 * a 256-entry table built at compile time from kPlaces; unlisted codes and codes of 256 or more
 * give 0. When there is no scan code, fromQtKey maps the Qt key value, checking the keypad keys
 * first. ModifierBitOf follows the same order: scan code first, then the Qt key.
 */
#include "desktop/key_translation.h"

#include <array>

#include "host/device_types.h"
#include "input/virtual_keys.h"

namespace quib {

namespace {

// X11 key codes of an evdev keyboard (the Linux input code + 8), with the
// virtual-key code of the key in that place on a US keyboard.
struct Place {
    uint8_t x11;
    uint8_t vk;
};

// Each X11 code appears once, but some virtual keys appear twice, such as Shift at 50 and 62 and
// Control at 37 and 105. Left and right therefore give the same virtual key here, and only
// ModifierBitOf tells them apart.
constexpr Place kPlaces[] = {
    {9, kVkEscape},
    {10, '1'},
    {11, '2'},
    {12, '3'},
    {13, '4'},
    {14, '5'},
    {15, '6'},
    {16, '7'},
    {17, '8'},
    {18, '9'},
    {19, '0'},
    {20, kVkOemMinus},
    {21, 0xBB /* = + */},
    {22, kVkBack},
    {23, kVkTab},
    {24, 'Q'},
    {25, 'W'},
    {26, 'E'},
    {27, 'R'},
    {28, 'T'},
    {29, 'Y'},
    {30, 'U'},
    {31, 'I'},
    {32, 'O'},
    {33, 'P'},
    {34, 0xDB /* [ */},
    {35, 0xDD /* ] */},
    {36, kVkReturn},
    {37, kVkControl},
    {38, 'A'},
    {39, 'S'},
    {40, 'D'},
    {41, 'F'},
    {42, 'G'},
    {43, 'H'},
    {44, 'J'},
    {45, 'K'},
    {46, 'L'},
    {47, 0xBA /* ; */},
    {48, 0xDE /* ' */},
    {49, 0xC0 /* ` */},
    {50, kVkShift},
    {51, 0xDC /* \ */},
    {52, 'Z'},
    {53, 'X'},
    {54, 'C'},
    {55, 'V'},
    {56, 'B'},
    {57, 'N'},
    {58, 'M'},
    {59, kVkOemComma},
    {60, kVkOemPeriod},
    {61, 0xBF /* / */},
    {62, kVkShift},
    {63, 0x6A /* keypad * */},
    {64, 0x12 /* Alt */},
    {65, kVkSpace},
    {66, 0x14 /* Caps Lock */},
    {67, kVkF1},
    {68, kVkF1 + 1},
    {69, kVkF1 + 2},
    {70, kVkF1 + 3},
    {71, kVkF1 + 4},
    {72, kVkF1 + 5},
    {73, kVkF1 + 6},
    {74, kVkF1 + 7},
    {75, kVkF1 + 8},
    {76, kVkF1 + 9},
    {77, 0x90 /* Num Lock */},
    {78, kVkScroll},
    {79, kVkNumpad0 + 7},
    {80, kVkNumpad8},
    {81, kVkNumpad0 + 9},
    {82, 0x6D /* keypad - */},
    {83, kVkNumpad4},
    {84, kVkNumpad0 + 5},
    {85, kVkNumpad6},
    {86, kVkAdd},
    {87, kVkNumpad0 + 1},
    {88, kVkNumpad2},
    {89, kVkNumpad0 + 3},
    {90, kVkNumpad0},
    {91, 0x6E /* keypad . */},
    {94, 0xE2 /* the extra key beside left Shift */},
    {95, kVkF1 + 10},
    {96, kVkF1 + 11},
    {104, kVkReturn /* keypad Enter */},
    {105, kVkControl},
    {106, 0x6F /* keypad / */},
    {107, 0x2C /* Print */},
    {108, 0x12 /* right Alt */},
    {110, 0x24 /* Home */},
    {111, kVkUp},
    {112, 0x21 /* Page Up */},
    {113, kVkLeft},
    {114, kVkRight},
    {115, 0x23 /* End */},
    {116, kVkDown},
    {117, 0x22 /* Page Down */},
    {118, kVkInsert},
    {119, 0x2E /* Delete */},
    {127, 0x13 /* Pause */},
    {133, 0x5B /* left Windows */},
    {134, 0x5C /* right Windows */},
    {135, 0x5D /* Menu */},
};

// Entries not listed in kPlaces stay 0, the "no key" answer. If a code were listed twice, the
// later entry would win.
constexpr std::array<uint8_t, 256> makeTable() {
    std::array<uint8_t, 256> table{};
    for (const Place& p : kPlaces) table[p.x11] = p.vk;
    return table;
}

constexpr std::array<uint8_t, 256> kVkOfX11 = makeTable();

// Qt::Key values, written out so this file needs no Qt header.
constexpr int kQtKeyEscape = 0x01000000, kQtKeyTab = 0x01000001, kQtKeyBackspace = 0x01000003;
constexpr int kQtKeyReturn = 0x01000004, kQtKeyEnter = 0x01000005, kQtKeyInsert = 0x01000006;
constexpr int kQtKeyLeft = 0x01000012, kQtKeyUp = 0x01000013, kQtKeyRight = 0x01000014;
constexpr int kQtKeyDown = 0x01000015, kQtKeyShift = 0x01000020, kQtKeyControl = 0x01000021;
constexpr int kQtKeyF1 = 0x01000030, kQtKeyF12 = 0x0100003b;
constexpr int kQtKeyPlus = 0x2b;

// The keypad cases come first, so keypad '7' gives kVkNumpad0 + 7 rather than '7'. Keypad Insert
// and the keypad arrows, as sent with Num Lock off, map to the numpad digits in those places. Any
// other keypad key falls through to the main-key mapping below.
unsigned fromQtKey(int key, bool keypad) {
    if (keypad) {
        if (key >= '0' && key <= '9') return kVkNumpad0 + (key - '0');
        if (key == kQtKeyPlus) return kVkAdd;
        if (key == kQtKeyInsert) return kVkNumpad0;
        if (key == kQtKeyLeft) return kVkNumpad4;
        if (key == kQtKeyUp) return kVkNumpad8;
        if (key == kQtKeyRight) return kVkNumpad6;
        if (key == kQtKeyDown) return kVkNumpad2;
    }
    // Qt numbers digits and capital letters by their ASCII codes, so the value is returned
    // unchanged.
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return unsigned(key);
    // F1 to F12 form one run in Qt, so the offset from F1 carries over: F5 gives kVkF1 + 4.
    if (key >= kQtKeyF1 && key <= kQtKeyF12) return kVkF1 + unsigned(key - kQtKeyF1);
    switch (key) {
    case ' ': return kVkSpace;
    case kQtKeyEscape: return kVkEscape;
    case kQtKeyTab: return kVkTab;
    case kQtKeyBackspace: return kVkBack;
    case kQtKeyReturn:
    case kQtKeyEnter: return kVkReturn;
    case kQtKeyInsert: return kVkInsert;
    case kQtKeyLeft: return kVkLeft;
    case kQtKeyUp: return kVkUp;
    case kQtKeyRight: return kVkRight;
    case kQtKeyDown: return kVkDown;
    case kQtKeyShift: return kVkShift;
    case kQtKeyControl: return kVkControl;
    default: return 0;
    }
}

} // namespace

unsigned VirtualKeyOf(const PhysicalKey& key) {
    // A nonzero scan code decides the answer on its own; the Qt key is never consulted, even when
    // the table entry is 0.
    if (key.nativeScanCode) return key.nativeScanCode < 256 ? kVkOfX11[key.nativeScanCode] : 0;
    return fromQtKey(key.qtKey, key.keypad);
}

uint32_t ModifierBitOf(const PhysicalKey& key) {
    // These scan codes match the Shift and Ctrl places in kPlaces. Any other nonzero code returns
    // 0 without looking at the Qt key; only a missing code (0) falls through.
    switch (key.nativeScanCode) {
    case 50: return ModLeftShift;
    case 62: return ModRightShift;
    case 37:
    case 105: return ModCtrl;
    case 0: break;
    default: return 0;
    }
    // Without a scan code the two Shift keys cannot be told apart.
    if (key.qtKey == kQtKeyShift) return ModLeftShift;
    if (key.qtKey == kQtKeyControl) return ModCtrl;
    return 0;
}

} // namespace quib
