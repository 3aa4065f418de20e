# Turns the ROM images in ROM_DIR into a C++ source of byte arrays (OUTPUT).
# Run at build time:  cmake -DROM_DIR=... -DOUTPUT=... -P embed_roms.cmake
# An image that is missing or not 16384 bytes long is left out; the program
# then relies on a ROMxxxx.BIN file at run time for it.
set(names ROM0480 ROM1280 ROM1281 ROMP2_0 ROMP2_1 ROMP3_0 ROMP3_1 ROMP3_2 ROMP3_3)

set(arrays "")
set(entries "")
foreach(name IN LISTS names)
  set(file "${ROM_DIR}/${name}.BIN")
  set(size 0)
  if(EXISTS "${file}" AND NOT IS_DIRECTORY "${file}")
    file(SIZE "${file}" size)
  endif()
  if(NOT size EQUAL 16384)
    message(WARNING "embed_roms: ${file} missing or not 16384 bytes; ${name} is not built in")
    string(APPEND entries "    {\"${name}\", nullptr},\n")
    continue()
  endif()
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const uint8_t k${name}[16384] = {${bytes}};\n")
  string(APPEND entries "    {\"${name}\", k${name}},\n")
endforeach()

set(source "// Generated from ${ROM_DIR} by cmake/embed_roms.cmake. Do not edit.
#include \"machine/rom_images.h\"

namespace quib {

namespace {

${arrays}
struct Entry {
    const char* name;
    const uint8_t* bytes;
};

const Entry kEntries[] = {
${entries}};

} // namespace

const uint8_t* BuiltinRomImage(std::string_view name) {
    for (const Entry& e : kEntries)
        if (name == e.name) return e.bytes;
    return nullptr;
}

} // namespace quib
")

# Rewrite only on change, so an unchanged image set rebuilds nothing.
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL source)
  file(WRITE "${OUTPUT}" "${source}")
endif()
