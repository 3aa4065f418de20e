#include "host/settings.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace quib {

namespace {

bool ReadValue(const Host& host, std::string_view key, std::string_view name,
               RegistryValue& value) {
    return host.readRegistryValue && host.readRegistryValue(host.context, key, name, value);
}

void WriteValue(const Host& host, std::string_view key, std::string_view name, uint32_t type,
                std::vector<uint8_t> data) {
    if (!host.writeRegistryValue) return;
    RegistryValue value{type, std::move(data)};
    host.writeRegistryValue(host.context, key, name, value);
}

// A stored value replaces the low-order bytes of the field, as many as it has,
// whatever its type; one longer than the field is ignored.
template <class T> void LoadField(const Host& host, std::string_view name, std::atomic<T>& field) {
    static_assert(sizeof(T) == 4);
    RegistryValue value;
    if (!ReadValue(host, kSettingsKey, name, value) || value.data.size() > sizeof(T)) return;
    uint32_t bits = static_cast<uint32_t>(field.load());
    for (size_t i = 0; i < value.data.size(); ++i) {
        bits = (bits & ~(0xFFu << (8 * i))) | (uint32_t{value.data[i]} << (8 * i));
    }
    field.store(static_cast<T>(bits));
}

void LoadRect(const Host& host, std::string_view name, Rect& rect) {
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

void PutLE32(std::vector<uint8_t>& out, uint32_t bits) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

template <class T>
void SaveField(const Host& host, std::string_view name, const std::atomic<T>& field) {
    std::vector<uint8_t> data;
    PutLE32(data, static_cast<uint32_t>(field.load()));
    WriteValue(host, kSettingsKey, name, RegBinary, std::move(data));
}

void SaveRect(const Host& host, std::string_view name, const Rect& rect) {
    std::vector<uint8_t> data;
    for (int32_t part : {rect.left, rect.top, rect.right, rect.bottom}) {
        PutLE32(data, static_cast<uint32_t>(part));
    }
    WriteValue(host, kSettingsKey, name, RegBinary, std::move(data));
}

// Text of a stored string: its bytes up to the first zero byte.
std::string TextOf(const RegistryValue& value) {
    auto end = std::find(value.data.begin(), value.data.end(), uint8_t{0});
    return std::string(value.data.begin(), end);
}

// Reads the order string and the paths it names. A hand-edited or damaged list
// keeps what can be used: letters "a" to "d" with a readable path, each once,
// at most four; when the surviving letters are no longer the first n, the
// entries are given the first n letters in their order.
void LoadRecentFiles(RecentFiles& recent, const Host& host) {
    RegistryValue value;
    if (!ReadValue(host, kRecentFilesKey, "MRUList", value) || value.data.size() > 5) return;
    std::vector<std::pair<char, std::string>> entries;
    bool seen[kRecentFileSlots] = {};
    for (char letter : TextOf(value)) {
        if (entries.size() == kRecentFileSlots) break;
        if (letter < 'a' || letter >= 'a' + kRecentFileSlots || seen[letter - 'a']) continue;
        seen[letter - 'a'] = true;
        RegistryValue path;
        if (!ReadValue(host, kRecentFilesKey, std::string_view(&letter, 1), path) ||
            path.data.size() > kRecentPathLimit) {
            continue;
        }
        std::string text = TextOf(path);
        if (!text.empty()) entries.emplace_back(letter, std::move(text));
    }
    const bool firstLetters = std::all_of(entries.begin(), entries.end(), [&](const auto& e) {
        return e.first < static_cast<char>('a' + entries.size());
    });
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

} // namespace

void LoadSettings(Settings& s, RecentFiles& recent, const Host& host) {
    LoadRecentFiles(recent, host);

    LoadField(host, "iZXModel", s.iZXModel);
    LoadField(host, "iMLTB", s.iMLTB);
    LoadField(host, "iFrameSkip", s.iFrameSkip);
    LoadField(host, "iJoyJoyType", s.iJoyJoyType);
    LoadField(host, "iJoyKeyType", s.iJoyKeyType);
    LoadField(host, "iJoyID", s.iJoyID);
    LoadField(host, "iNextTip", s.iNextTip);
    LoadField(host, "bAlternateDialogs", s.bAlternateDialogs);
    LoadField(host, "bCenterDialogs", s.bCenterDialogs);
    LoadField(host, "bSaveSettings", s.bSaveSettings);
    LoadField(host, "bDDrawVidBlt", s.bDDrawVidBlt);
    LoadField(host, "bSlowMemory", s.bSlowMemory);
    LoadField(host, "bHighVideo", s.bHighVideo);
    LoadField(host, "bHighColor", s.bHighColor);
    LoadField(host, "bSound", s.bSound);
    LoadField(host, "bLowPassFilter", s.bLowPassFilter);
    LoadField(host, "iAYStereo", s.iAYStereo);
    LoadField(host, "bBothSHIFTs", s.bBothSHIFTs);
    LoadField(host, "bMatrixEffect", s.bMatrixEffect);
    LoadField(host, "bPCKeyboard", s.bPCKeyboard);
    LoadField(host, "bJoystick", s.bJoystick);
    LoadField(host, "bBrowseTapes", s.bBrowseTapes);
    LoadField(host, "bAttachTapes", s.bAttachTapes);
    LoadField(host, "bWarnOnUnsupportedOpen", s.bWarnOnUnsupportedOpen);
    LoadField(host, "bWarnOnUnsupportedSave", s.bWarnOnUnsupportedSave);
    LoadField(host, "bWarnOnMinorVersion", s.bWarnOnMinorVersion);
    LoadField(host, "bWarnOnMultiFileZIPs", s.bWarnOnMultiFileZIPs);
    LoadField(host, "bStatus", s.bStatus);
    LoadField(host, "bToolbar", s.bToolbar);
    LoadField(host, "bTwoDrives", s.bTwoDrives);
    LoadField(host, "bPausedInfo", s.bPausedInfo);
    LoadField(host, "bFDCSaveHack", s.bFDCSaveHack);
    LoadField(host, "bScanLines", s.bScanLines);
    LoadField(host, "bVBlankSync", s.bVBlankSync);
    LoadField(host, "bModelX", s.bModelX);
    LoadField(host, "lVolume", s.lVolume);
    LoadField(host, "dwCompression", s.dwCompression);
    LoadField(host, "dwCycleMS", s.dwCycleMS);
    LoadField(host, "dwDDrawFS", s.dwDDrawFS);
    LoadField(host, "dwFrequency", s.dwFrequency);
    LoadField(host, "dwTapeByteTicks", s.dwTapeByteTicks);
    LoadRect(host, "rcClient", s.rcClient);
}

void SaveSettings(const Settings& s, const RecentFiles& recent, const Host& host) {
    // The recent files and the switch itself are kept even with saving off, so
    // that turning it off is remembered.
    const size_t count = std::min<size_t>(recent.order.size(), kRecentFileSlots);
    WriteValue(host, kRecentFilesKey, "MRUList", RegSz, StringData(recent.order.substr(0, count)));
    for (size_t i = 0; i < count; ++i) {
        const char letter = static_cast<char>('a' + i);
        WriteValue(host, kRecentFilesKey, std::string_view(&letter, 1), RegSz,
                   StringData(recent.slot[i]));
    }
    SaveField(host, "bSaveSettings", s.bSaveSettings);

    if (s.bSaveSettings) {
        SaveField(host, "iZXModel", s.iZXModel);
        SaveField(host, "iMLTB", s.iMLTB);
        SaveField(host, "iFrameSkip", s.iFrameSkip);
        SaveField(host, "iJoyJoyType", s.iJoyJoyType);
        SaveField(host, "iJoyKeyType", s.iJoyKeyType);
        SaveField(host, "iJoyID", s.iJoyID);
        SaveField(host, "iNextTip", s.iNextTip);
        SaveField(host, "bAlternateDialogs", s.bAlternateDialogs);
        SaveField(host, "bCenterDialogs", s.bCenterDialogs);
        SaveField(host, "bSlowMemory", s.bSlowMemory);
        SaveField(host, "bHighColor", s.bHighColor);
        SaveField(host, "bSound", s.bSound);
        SaveField(host, "bLowPassFilter", s.bLowPassFilter);
        SaveField(host, "iAYStereo", s.iAYStereo);
        SaveField(host, "bBothSHIFTs", s.bBothSHIFTs);
        SaveField(host, "bMatrixEffect", s.bMatrixEffect);
        SaveField(host, "bPCKeyboard", s.bPCKeyboard);
        SaveField(host, "bJoystick", s.bJoystick);
        SaveField(host, "bBrowseTapes", s.bBrowseTapes);
        SaveField(host, "bAttachTapes", s.bAttachTapes);
        SaveField(host, "bWarnOnUnsupportedOpen", s.bWarnOnUnsupportedOpen);
        SaveField(host, "bWarnOnUnsupportedSave", s.bWarnOnUnsupportedSave);
        SaveField(host, "bWarnOnMinorVersion", s.bWarnOnMinorVersion);
        SaveField(host, "bWarnOnMultiFileZIPs", s.bWarnOnMultiFileZIPs);
        SaveField(host, "bStatus", s.bStatus);
        SaveField(host, "bToolbar", s.bToolbar);
        SaveField(host, "lVolume", s.lVolume);
        SaveField(host, "dwCompression", s.dwCompression);
        SaveField(host, "dwCycleMS", s.dwCycleMS);
        SaveField(host, "dwDDrawFS", s.dwDDrawFS);
        SaveField(host, "dwFrequency", s.dwFrequency);
        SaveField(host, "dwTapeByteTicks", s.dwTapeByteTicks);
        SaveRect(host, "rcClient", s.rcClient);
    }
    if (host.flushRegistry) host.flushRegistry(host.context);
}

} // namespace quib
