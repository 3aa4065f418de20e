// The machine record copies only on purpose, and a clone owns its memory.
#include <gtest/gtest.h>

#include <type_traits>

#include "tests/machine/machine_fixture.h"

namespace quib::test {
namespace {

// Copying is refused at compile time, so a second machine with the same state can only come from
// CloneMachine.
static_assert(!std::is_copy_constructible_v<MachineState>,
              "a copy would keep page maps into the original's pages");
static_assert(!std::is_copy_assignable_v<MachineState>);

// A 128 with bank 3 in slot 3 and two marked bytes is cloned into a machine that started as a 48K;
// the clone takes the model, the slots and the bytes, and every read pointer must point into the
// clone's own store.
TEST(CloneMachine, TheCloneReadsAndWritesItsOwnPages) {
    Spectrum original(Model128);
    original.out(0x7FFD, 0x03); // bank 3 in slot 3
    original.poke(0xC000, {0x11});
    original.poke(0x8000, {0x22});

    Spectrum clone(Model48K);
    CloneMachine(*clone.m, *original.m);
    EXPECT_EQ(clone.m->model, Model128);
    EXPECT_EQ(clone.slots(), original.slots());
    EXPECT_EQ(clone.m->memory.map.readByte(0xC000), 0x11);
    EXPECT_EQ(clone.m->memory.map.readByte(0x8000), 0x22);
    for (unsigned slot = 0; slot < 4; ++slot) {
        const uint8_t* base = clone.m->memory.store.bytes.data();
        EXPECT_GE(clone.m->memory.map.read[slot], base) << "slot " << slot;
        EXPECT_LT(clone.m->memory.map.read[slot], base + clone.m->memory.store.bytes.size());
    }

    // Writes to the clone must leave the original alone, and a write into ROM must land in the
    // clone's own romSink.
    clone.poke(0xC000, {0x33});
    clone.poke(0x0000, {0x44}); // ROM: into the clone's own sink
    EXPECT_EQ(original.m->memory.map.readByte(0xC000), 0x11) << "the original is untouched";
    EXPECT_EQ(clone.m->memory.store.page(3)[0], 0x33);
    EXPECT_EQ(clone.m->memory.map.write[0], clone.m->memory.romSink.data());
}

} // namespace
} // namespace quib::test
