/*
 * Binds a HeadlessHost's members to the Host's function-pointer services. Each callback recovers
 * the object from the context pointer that host() stores. Settings writes go to the in-memory
 * registry and set a dirty flag, which Flush clears once the file has been saved.
 */
#include "platform/headless_host.h"

#include <utility>

namespace quib {

namespace {

// The context is the `this` that host() puts in Host::context, so this object must outlive every
// copy of that Host.
HeadlessHost& Self(void* context) {
    return *static_cast<HeadlessHost*>(context);
}

HeadlessSound& SoundOf(void* context) {
    return Self(context).sound;
}

HeadlessDisplay& DisplayOf(void* context) {
    return Self(context).display;
}

HeadlessInput& InputOf(void* context) {
    return Self(context).input;
}

bool ShowNoticeText(void* context, std::string_view caption, std::string_view text,
                    uint32_t flags) {
    HeadlessHost& self = Self(context);
    ++self.noticesShown;
    if (std::ostream* out = self.noticeStream) *out << caption << ": " << text << '\n';
    return false;
}

bool ReadValue(void* context, std::string_view key, std::string_view name, RegistryValue& value) {
    const RegistryValue* found = FindRegistryValue(Self(context).settings, key, name);
    if (!found) return false;
    value = *found;
    return true;
}

bool WriteValue(void* context, std::string_view key, std::string_view name,
                const RegistryValue& value) {
    HeadlessHost& self = Self(context);
    const RegistryValue* old = FindRegistryValue(self.settings, key, name);
    // Writing an identical value leaves settingsChanged false, so Flush does not rewrite the file
    // for it.
    if (old && old->type == value.type && old->data == value.data) return true;
    if (!SetRegistryValue(self.settings, key, name, value)) return false;
    self.settingsChanged = true;
    return true;
}

bool Flush(void* context) {
    HeadlessHost& self = Self(context);
    // With nothing written, or with settings kept only in memory, there is nothing to save, and
    // that counts as success.
    if (!self.settingsChanged || self.settingsFile.empty()) return true;
    // When the file is read-only or cannot be saved, settingsChanged stays set, so a later Flush
    // tries again.
    if (self.settingsReadOnly || !SaveRegistryFile(self.settingsFile, self.settings)) return false;
    self.settingsChanged = false;
    return true;
}

} // namespace

HeadlessHost::HeadlessHost(std::filesystem::path file) : settingsFile(std::move(file)) {
    if (!settingsFile.empty()) {
        // A file that exists but cannot be read is marked read-only, so Flush never overwrites it
        // with the partial settings.
        settingsReadOnly =
            LoadRegistryFile(settingsFile, settings) == RegistryFileStatus::Unreadable;
    }
}

Host HeadlessHost::host() {
    Host h;
    h.context = this;
    h.showNotice = ShowNoticeText;
    h.readRegistryValue = ReadValue;
    h.writeRegistryValue = WriteValue;
    h.flushRegistry = Flush;
    InstallHeadlessSound<SoundOf>(h);
    InstallSystemClock(h);
    InstallHeadlessInput<InputOf>(h);
    InstallHeadlessDisplay<DisplayOf>(h);
    return h;
}

} // namespace quib
