/*
 * Loads and saves Settings and the recent-file list through the Host's registry-like store. Every
 * field is listed once in kSettingsFields with its stored name and a member pointer, and
 * std::visit picks the int32, uint32 or Rect overload of LoadField or SaveField. Fields are stored
 * as little-endian binary, four bytes per integer and sixteen per rectangle; the recent list is
 * kept as zero-terminated strings under its own key. Loading keeps a field's current value unless
 * the store has one that fits. Saving writes the SavedAlways fields, then the Saved ones only when
 * bSaveSettings is on, then flushes.
 */
#include "host/settings.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace quib {

namespace {

// False when the host has no reader, so a missing service looks the same as a missing value.
bool ReadValue(const Host& host, std::string_view key, std::string_view name,
               RegistryValue& value) {
    return host.readRegistryValue && host.readRegistryValue(host.context, key, name, value);
}

void WriteValue(const Host& host, std::string_view key, std::string_view name, uint32_t type,
                std::vector<uint8_t> data) {
    // With no writer the value is dropped without any report.
    if (!host.writeRegistryValue) return;
    RegistryValue value{type, std::move(data)};
    host.writeRegistryValue(host.context, key, name, value);
}

// A stored value replaces the low-order bytes of the field, as many as it has,
// whatever its type; one longer than the field is ignored.
template <class T> void LoadField(const Host& host, std::string_view name, std::atomic<T>& field) {
    // The bits pass through a uint32_t, so only 4-byte fields fit.
    static_assert(sizeof(T) == 4);
    RegistryValue value;
    // A shorter value patches only the low bytes: a 1-byte value 05 over 0x00010203 gives
    // 0x00010205.
    if (!ReadValue(host, kSettingsKey, name, value) || value.data.size() > sizeof(T)) return;
    uint32_t bits = static_cast<uint32_t>(field.load());
    for (size_t i = 0; i < value.data.size(); ++i) {
        bits = (bits & ~(0xFFu << (8 * i))) | (uint32_t{value.data[i]} << (8 * i));
    }
    field.store(static_cast<T>(bits));
}

// The rectangle is laid out as 16 little-endian bytes (left, top, right, bottom), the stored bytes
// overwrite the front of that layout, and the four parts are rebuilt from it. A 4-byte value
// therefore replaces only left.
void LoadField(const Host& host, std::string_view name, Rect& rect) {
    RegistryValue value;
    if (!ReadValue(host, kSettingsKey, name, value) || value.data.size() > 16) return;
    int32_t* parts[4] = {&rect.left, &rect.top, &rect.right, &rect.bottom};
    uint8_t bytes[16];
    for (int p = 0; p < 4; ++p) {
        uint32_t bits = static_cast<uint32_t>(*parts[p]);
        for (int i = 0; i < 4; ++i) bytes[4 * p + i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    std::copy(value.data.begin(), value.data.end(), bytes);
    for (int p = 0; p < 4; ++p) {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits |= uint32_t{bytes[4 * p + i]} << (8 * i);
        *parts[p] = static_cast<int32_t>(bits);
    }
}

// Lowest byte first: 0x12345678 is appended as 78 56 34 12.
void PutLE32(std::vector<uint8_t>& out, uint32_t bits) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

template <class T>
void SaveField(const Host& host, std::string_view name, const std::atomic<T>& field) {
    std::vector<uint8_t> data;
    // Always written as RegBinary; the cast keeps the bit pattern of a signed field.
    PutLE32(data, static_cast<uint32_t>(field.load()));
    WriteValue(host, kSettingsKey, name, RegBinary, std::move(data));
}

void SaveField(const Host& host, std::string_view name, const Rect& rect) {
    std::vector<uint8_t> data;
    for (int32_t part : {rect.left, rect.top, rect.right, rect.bottom}) {
        PutLE32(data, static_cast<uint32_t>(part));
    }
    WriteValue(host, kSettingsKey, name, RegBinary, std::move(data));
}

// Text of a stored string: its bytes up to the first zero byte.
std::string TextOf(const RegistryValue& value) {
    // Without a zero byte, the whole data is taken as text.
    auto end = std::find(value.data.begin(), value.data.end(), uint8_t{0});
    return std::string(value.data.begin(), end);
}

// Reads the order string and the paths it names. A hand-edited or damaged list
// keeps what can be used: letters "a" to "d" with a readable path, each once,
// at most four; when the surviving letters are no longer the first n, the
// entries are given the first n letters in their order.
void LoadRecentFiles(RecentFiles& recent, const Host& host) {
    RegistryValue value;
    // More than five bytes cannot be four letters plus a terminator, so the stored list is ignored
    // and the current one kept.
    if (!ReadValue(host, kRecentFilesKey, "MRUList", value) || value.data.size() > 5) return;
    std::vector<std::pair<char, std::string>> entries;
    bool seen[kRecentFileSlots] = {};
    for (char letter : TextOf(value)) {
        // Once four entries survive, the letters after them are not read.
        if (entries.size() == kRecentFileSlots) break;
        // Letters outside a to d, and repeats, are skipped before any path is read.
        if (letter < 'a' || letter >= 'a' + kRecentFileSlots || seen[letter - 'a']) continue;
        seen[letter - 'a'] = true;
        RegistryValue path;
        // An unreadable or over-long path drops only that entry, and so does an empty one.
        if (!ReadValue(host, kRecentFilesKey, std::string_view(&letter, 1), path) ||
            path.data.size() > kRecentPathLimit) {
            continue;
        }
        std::string text = TextOf(path);
        if (!text.empty()) entries.emplace_back(letter, std::move(text));
    }
    // True when the survivors use exactly the first n letters, as "ba" with both paths present.
    // With "ac", 'c' is not below 'a'+2, so the two entries become a and b in that order.
    const bool firstLetters = std::all_of(entries.begin(), entries.end(), [&](const auto& e) {
        return e.first < static_cast<char>('a' + entries.size());
    });
    // The list is replaced only here, after the order string has been read.
    recent = RecentFiles{};
    for (size_t i = 0; i < entries.size(); ++i) {
        const char letter = firstLetters ? entries[i].first : static_cast<char>('a' + i);
        recent.order += letter;
        recent.slot[letter - 'a'] = std::move(entries[i].second);
    }
}

std::vector<uint8_t> StringData(std::string_view text) {
    std::vector<uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    return data;
}

// How a field reaches the store.
enum Stored {
    Saved,       // written when bSaveSettings is on
    SavedAlways, // written even with saving off, so that turning it off is remembered
    SetByHand,   // read only: the program never writes it
};

using FieldMember = std::variant<std::atomic<int32_t> Settings::*,
                                 std::atomic<uint32_t> Settings::*, Rect Settings::*>;

// Pairs a stored name with a Settings member pointer and its saving rule; the pointer's type
// chooses the LoadField or SaveField overload.
struct SettingsField {
    std::string_view name;
    FieldMember member;
    Stored stored;
};

// Every field of Settings under its stored name, in the order they are written.
const SettingsField kSettingsFields[] = {
    {"iZXModel", &Settings::iZXModel, Saved},
    {"iMLTB", &Settings::iMLTB, Saved},
    {"iFrameSkip", &Settings::iFrameSkip, Saved},
    {"iJoyJoyType", &Settings::iJoyJoyType, Saved},
    {"iJoyKeyType", &Settings::iJoyKeyType, Saved},
    {"iJoyID", &Settings::iJoyID, Saved},
    {"iNextTip", &Settings::iNextTip, Saved},
    {"bAlternateDialogs", &Settings::bAlternateDialogs, Saved},
    {"bCenterDialogs", &Settings::bCenterDialogs, Saved},
    {"bSaveSettings", &Settings::bSaveSettings, SavedAlways},
    {"bDDrawVidBlt", &Settings::bDDrawVidBlt, SetByHand},
    {"bSlowMemory", &Settings::bSlowMemory, Saved},
    {"bHighVideo", &Settings::bHighVideo, SetByHand},
    {"bHighColor", &Settings::bHighColor, Saved},
    {"bWindowBorder", &Settings::bWindowBorder, Saved},
    {"bSound", &Settings::bSound, Saved},
    {"bLowPassFilter", &Settings::bLowPassFilter, Saved},
    {"iAYStereo", &Settings::iAYStereo, Saved},
    {"bBothSHIFTs", &Settings::bBothSHIFTs, Saved},
    {"bMatrixEffect", &Settings::bMatrixEffect, Saved},
    {"bPCKeyboard", &Settings::bPCKeyboard, Saved},
    {"bJoystick", &Settings::bJoystick, Saved},
    {"bBrowseTapes", &Settings::bBrowseTapes, Saved},
    {"bAttachTapes", &Settings::bAttachTapes, Saved},
    {"bWarnOnUnsupportedOpen", &Settings::bWarnOnUnsupportedOpen, Saved},
    {"bWarnOnUnsupportedSave", &Settings::bWarnOnUnsupportedSave, Saved},
    {"bWarnOnMinorVersion", &Settings::bWarnOnMinorVersion, Saved},
    {"bWarnOnMultiFileZIPs", &Settings::bWarnOnMultiFileZIPs, Saved},
    {"bStatus", &Settings::bStatus, Saved},
    {"bToolbar", &Settings::bToolbar, Saved},
    {"bTwoDrives", &Settings::bTwoDrives, SetByHand},
    {"bPausedInfo", &Settings::bPausedInfo, SetByHand},
    {"bFDCSaveHack", &Settings::bFDCSaveHack, SetByHand},
    {"bScanLines", &Settings::bScanLines, SetByHand},
    {"bVBlankSync", &Settings::bVBlankSync, SetByHand},
    {"bModelX", &Settings::bModelX, SetByHand},
    {"lVolume", &Settings::lVolume, Saved},
    {"dwCompression", &Settings::dwCompression, Saved},
    {"dwCycleMS", &Settings::dwCycleMS, Saved},
    {"dwDDrawFS", &Settings::dwDDrawFS, Saved},
    {"dwFrequency", &Settings::dwFrequency, Saved},
    {"dwTapeByteTicks", &Settings::dwTapeByteTicks, Saved},
    {"rcClient", &Settings::rcClient, Saved},
    {"bLateTiming", &Settings::bLateTiming, Saved},
    {"dwRewindSeconds", &Settings::dwRewindSeconds, Saved},
};

} // namespace

// The recent list is read first, then every field in table order; SetByHand fields are read like
// all the others.
void LoadSettings(Settings& s, RecentFiles& recent, const Host& host) {
    LoadRecentFiles(recent, host);
    for (const SettingsField& field : kSettingsFields)
        std::visit([&](auto member) { LoadField(host, field.name, s.*member); }, field.member);
}

void SaveSettings(const Settings& s, const RecentFiles& recent, const Host& host) {
    // At most four letters of the order string are saved.
    const size_t count = std::min<size_t>(recent.order.size(), kRecentFileSlots);
    // The recent list is written whatever bSaveSettings says.
    WriteValue(host, kRecentFilesKey, "MRUList", RegSz, StringData(recent.order.substr(0, count)));
    // Slots 0 to count-1 are written under the letters a onward, whichever letters the order
    // string holds.
    for (size_t i = 0; i < count; ++i) {
        const char letter = static_cast<char>('a' + i);
        WriteValue(host, kRecentFilesKey, std::string_view(&letter, 1), RegSz,
                   StringData(recent.slot[i]));
    }
    const auto save = [&](const SettingsField& field) {
        std::visit([&](auto member) { SaveField(host, field.name, s.*member); }, field.member);
    };
    for (const SettingsField& field : kSettingsFields) {
        // These go out before the bSaveSettings check below.
        if (field.stored == SavedAlways) save(field);
    }
    // With saving off, the Saved fields keep whatever the store already holds; SetByHand fields
    // are never written.
    if (s.bSaveSettings) {
        for (const SettingsField& field : kSettingsFields) {
            if (field.stored == Saved) save(field);
        }
    }
    // A failed flush is not reported to the caller.
    if (host.flushRegistry) host.flushRegistry(host.context);
}

} // namespace quib
