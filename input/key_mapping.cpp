/*
 * Turns PC key events into Spectrum keyboard and joystick state. KeyDown and KeyUp either hand the
 * key to the typing sequencer (bPCKeyboard) or go through keyEvent, which splits it into shift
 * keys, the keypad-plus chord, joystick keys and plain KeyMapTable lookups. Each joystick key
 * stores the interface its press used, so its release clears the same bits. SampleShiftKeys runs
 * each frame on the emulation thread and, with bBothSHIFTs on, rebuilds both shifts from the
 * Host's held modifiers.
 */
#include "input/key_mapping.h"

#include "input/joystick.h"
#include "input/pc_typing.h"

namespace quib {

namespace {

// Every entry starts as kNoZxKey so unmapped codes press nothing; digits and letters are indexed
// from kVk0 and kVkA, so those code ranges must run consecutively.
constexpr std::array<ZxKey, kVkScroll + 1> makeKeyMap() {
    std::array<ZxKey, kVkScroll + 1> map{};
    for (ZxKey& key : map) key = kNoZxKey;
    map[kVkReturn] = kKeyEnter;
    map[kVkEscape] = kKeyCapsShift;
    map[kVkSpace] = kKeySpace;
    const ZxKey digits[10] = {kKey0, kKey1, kKey2, kKey3, kKey4, kKey5, kKey6, kKey7, kKey8, kKey9};
    for (unsigned i = 0; i < 10; ++i) map[kVk0 + i] = digits[i];
    const ZxKey letters[26] = {kKeyA, kKeyB, kKeyC, kKeyD, kKeyE, kKeyF, kKeyG, kKeyH, kKeyI,
                               kKeyJ, kKeyK, kKeyL, kKeyM, kKeyN, kKeyO, kKeyP, kKeyQ, kKeyR,
                               kKeyS, kKeyT, kKeyU, kKeyV, kKeyW, kKeyX, kKeyY, kKeyZ};
    for (unsigned i = 0; i < 26; ++i) map[kVkA + i] = letters[i];
    return map;
}

constexpr ZxKey kKeypadPlusKeys[] = {kKeyQ, kKeyA, kKeyZ, kKeyP, kKeyL, kKeyM};

// The joystick direction of a cursor or keypad key, or -1.
int joystickKeyOf(unsigned vk) {
    switch (vk) {
    case kVkLeft:
    case kVkNumpad4: return JoyLeft;
    case kVkUp:
    case kVkNumpad8: return JoyUp;
    case kVkRight:
    case kVkNumpad6: return JoyRight;
    case kVkDown:
    case kVkNumpad2: return JoyDown;
    case kVkInsert:
    case kVkNumpad0: return JoyFire;
    default: return -1;
    }
}

// Stored in InputState::joystickKeys for an iJoyKeyType out of range: the
// key counts as held but presses nothing.
constexpr uint8_t kNoInterface = JoyCursorCaps + 1;

// Matches the stored value type + 1; on a release the caller has already cleared its own slot, so
// only the other keys count.
bool anyJoystickKeyOn(const InputState& input, uint8_t type) {
    for (const auto& key : input.joystickKeys)
        if (key.load(std::memory_order_relaxed) == type + 1) return true;
    return false;
}

void joystickKeyBits(InputState& input, MachineState& m, uint8_t type, JoystickDirection d,
                     bool pressed) {
    // Example: with iJoyKeyType 4, pressing Left presses Cursor key 5 and CAPS SHIFT; releasing it
    // lets 5 go, and CAPS SHIFT too unless another key still stores 5.
    if (type == JoyCursorCaps) {
        SetJoystickBit(m, JoyCursor, d, pressed);
        // A diagonal keeps CAPS SHIFT until its last key is up.
        if (pressed || !anyJoystickKeyOn(input, JoyCursorCaps))
            PressZxKey(m.keyboard, kKeyCapsShift, pressed);
    } else {
        SetJoystickBit(m, type, d, pressed);
    }
}

void joystickKey(InputState& input, MachineState& m, const Settings& settings, uint32_t modifiers,
                 JoystickDirection d, bool pressed) {
    // Shift forces the Cursor interface; a value outside 0-4 becomes kNoInterface, whose
    // SetJoystickBit call does nothing.
    const int32_t setting = ShiftHeld(modifiers) ? int32_t(JoyCursor) : settings.iJoyKeyType.load();
    const uint8_t type =
        setting >= JoyKempston && setting <= JoyCursorCaps ? uint8_t(setting) : kNoInterface;
    std::atomic<uint8_t>& held = input.joystickKeys[d];
    if (pressed) {
        const uint8_t before = held.exchange(uint8_t(type + 1), std::memory_order_relaxed);
        // An auto-repeat under another interface moves the key there.
        if (before && before != type + 1) joystickKeyBits(input, m, uint8_t(before - 1), d, false);
        joystickKeyBits(input, m, type, d, true);
    } else {
        // Clearing the slot first keeps this key out of the CAPS SHIFT check; a release with no
        // recorded press falls back to the current interface.
        const uint8_t before = held.exchange(0, std::memory_order_relaxed);
        joystickKeyBits(input, m, before ? uint8_t(before - 1) : type, d, false);
    }
}

void keyEvent(InputState& input, MachineState& m, const Settings& settings, unsigned vk,
              uint32_t modifiers, bool pressed) {
    if (vk > kVkScroll) return;
    switch (vk) {
    // With bBothSHIFTs on, Shift and Ctrl are left to SampleShiftKeys, which tells left from right
    // Shift instead.
    case kVkShift:
        if (!settings.bBothSHIFTs.load()) PressZxKey(m.keyboard, kKeyCapsShift, pressed);
        return;
    case kVkControl:
        if (!settings.bBothSHIFTs.load()) PressZxKey(m.keyboard, kKeySymbolShift, pressed);
        return;
    case kVkAdd:
        for (ZxKey key : kKeypadPlusKeys) PressZxKey(m.keyboard, key, pressed);
        return;
    default: break;
    }
    if (const int d = joystickKeyOf(vk); d >= 0)
        joystickKey(input, m, settings, modifiers, JoystickDirection(d), pressed);
    else
        PressKey(m.keyboard, vk, pressed);
}

} // namespace

const std::array<ZxKey, kVkScroll + 1> KeyMapTable = makeKeyMap();

void PressKey(KeyboardMatrix& keys, unsigned vk, bool pressed) {
    if (vk < KeyMapTable.size()) PressZxKey(keys, KeyMapTable[vk], pressed);
}

void KeyDown(InputState& input, MachineState& m, const Settings& settings, unsigned vk,
             uint32_t modifiers, char32_t character) {
    if (settings.bPCKeyboard.load()) {
        PcTypingKeyDown(input.typing, vk, character, (modifiers & ModCtrl) != 0);
        return;
    }
    keyEvent(input, m, settings, vk, modifiers, true);
}

void KeyUp(InputState& input, MachineState& m, const Settings& settings, unsigned vk,
           uint32_t modifiers) {
    // A key that typed is let go by the sequencer, even if the mode changed
    // while it was down.
    if (vk < input.typing.sentDown.size() && input.typing.sentDown[vk])
        PcTypingKeyUp(input.typing, vk);
    else if (!settings.bPCKeyboard.load())
        keyEvent(input, m, settings, vk, modifiers, false);
}

void SampleShiftKeys(InputState& input, MachineState& m, const Settings& settings,
                     const Host& host) {
    // Both shifts are cleared and set again from the held modifiers each frame; CAPS SHIFT is kept
    // while a Cursor+CAPS joystick key holds it.
    if (!settings.bBothSHIFTs.load() || settings.bPCKeyboard.load()) return;
    bool joystickKeyDown = false;
    for (unsigned d = 0; d < kJoystickDirections; ++d)
        joystickKeyDown |= input.joystickKeyHeld(JoystickDirection(d));
    if (!(settings.iJoyKeyType.load() == JoyCursorCaps && joystickKeyDown))
        PressZxKey(m.keyboard, kKeyCapsShift, false);
    PressZxKey(m.keyboard, kKeySymbolShift, false);
    // A Host without heldModifierKeys reports none, leaving both shifts released.
    const uint32_t held = host.heldModifierKeys ? host.heldModifierKeys(host.context) : 0;
    if (held & ModLeftShift) PressZxKey(m.keyboard, kKeyCapsShift, true);
    if (held & ModRightShift) PressZxKey(m.keyboard, kKeySymbolShift, true);
}

} // namespace quib
