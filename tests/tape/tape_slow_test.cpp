// The z80test exercisers, loaded through the traps: over a thousand million
// T-states each.
#include <gtest/gtest.h>

#include "tests/tape/tape_fixture.h"

namespace quib::test {
namespace {

TEST(TapeSlow, Z80TestSuitesPassOnThe48K) {
    for (const char* file : {"cpu/z80full-1.0.tap", "cpu/z80doc-1.0.tap", "cpu/z80flags-1.0.tap"}) {
        SCOPED_TRACE(file);
        Spectrum s(Model48K, Rig::Booted);
        InsertTapFile(*s.m, readCorpus(file));
        s.startLoad();
        // The results scroll; any key but N, SPACE or BREAK lets them go on.
        for (int frame = 0; frame < 60000 && !s.shows("Result:"); frame += 25) {
            s.frames(25);
            if (s.shows("scroll?")) s.type("y");
            EXPECT_FALSE(s.shows("FAILED")) << s.screen();
        }
        EXPECT_TRUE(s.shows("Result: all tests passed.")) << s.screen();
    }
}

} // namespace
} // namespace quib::test
