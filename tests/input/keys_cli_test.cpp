// quibrun --keys and --realtime from the command line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/quibrun_command.h"

namespace {

using namespace quib::test;

using Result = QuibrunResult;
Result run(const std::string& arguments) {
    return RunQuibrun(arguments);
}

TEST(QuibrunKeys, PcKeysTypeThroughTheKeyMapping) {
    // Left Shift gives CAPS SHIFT and right Shift SYMBOL SHIFT (sampled each frame).
    const Result r = run("--model 48k --frames 150 --keys 'P RShift+P Shift+Q q RShift+P Enter' "
                         "--frames 50 --screen-text");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.rfind("Qq\n", 0), 0u) << r.out; // the first line

    // The 128's menu: CAPS SHIFT + 6 (down) from Shift and the Down key on the
    // Cursor interface, then 128 BASIC.
    const Result menu = run("--model 128 --frames 150 --keys 'Shift+Down Enter' --frames 50 "
                            "--keys 'P R I N T Space 6 RShift+B 7 Enter' --frames 50 "
                            "--screen-text");
    EXPECT_EQ(menu.status, 0) << menu.out;
    EXPECT_NE(menu.out.find("\n42\n"), std::string::npos) << menu.out;

    const Result bad = run("--keys 'Shift+Foo'");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.out.find("--keys: no PC key named 'Foo'"), std::string::npos) << bad.out;
}

TEST(QuibrunKeys, RealtimeFramesRunPacedOnTheEmulationThread) {
    const Result r = run("--model 48k --frames 100 --realtime --bench --frames 25 "
                         "--keys 'P 6 RShift+B 7 Enter' --frames 10 --screen-text");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\n42\n"), std::string::npos) << r.out;
    // 25 frames at 50 a second cannot take less than about half a second.
    const size_t at = r.out.find("25 frames in ");
    ASSERT_NE(at, std::string::npos) << r.out;
    const double seconds = std::atof(r.out.c_str() + at + 13);
    EXPECT_GE(seconds, 0.45) << r.out;
}

} // namespace
