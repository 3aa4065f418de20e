#pragma once
// One stored setting: its type and bytes, as the settings store
// (platform/registry_file) keeps them and the Host's settings services pass
// them to the engine.
#include <cstdint>
#include <vector>

namespace quib {

// Value types of the settings store, numbered as the Windows registry numbers
// them so that exported files read the same.
enum RegistryType : uint32_t {
    RegNone = 0,
    RegSz = 1, // text with its terminating zero byte
    RegExpandSz = 2,
    RegBinary = 3,
    RegDword = 4, // 4 bytes, little-endian
};

struct RegistryValue {
    uint32_t type = RegNone;
    std::vector<uint8_t> data;
};

} // namespace quib
