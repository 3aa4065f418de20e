// Whole machines: each model boots its own ROMs and runs BASIC.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "automation/screen_text.h"
#include "automation/typing.h"
#include "core/z80.h"
#include "machine/reset.h"
#include "run/start_machine.h"

namespace quib {
namespace {

// Each Booted owns its own MachineState on the heap, so a loop can build a fresh machine per case;
// the constructor's 150 frames are the settling time every check here counts on before it reads
// the screen or types.
struct Booted {
    std::unique_ptr<MachineState> m = std::make_unique<MachineState>();

    // Model and contention are written before StartMachine so the machine is started as that
    // model; contended defaults to true, so only the boot-screen test also runs each model with
    // bSlowMemory off.
    explicit Booted(MachineModel model, bool contended = true) {
        m->iZXModel = model;
        m->bSlowMemory = contended;
        StartMachine(*m);
        FillStartupScreen(*m);
        frames(150);
    }
    // Runs exactly n whole frames through RunFrame; zero or a negative n runs none.
    void frames(int n) {
        for (int i = 0; i < n; ++i) RunFrame(*m);
    }
    // An ASSERT_TRUE inside this void helper returns only from the helper, so a key string that
    // fails to parse marks the test failed while the caller goes on. Every caller runs frames
    // after typing and checks the screen only after those frames.
    void type(const char* text) {
        std::vector<KeyChord> chords;
        std::string error;
        ASSERT_TRUE(ParseKeys(text, chords, error)) << error;
        TypeKeys(*m, chords);
    }
    // The whole screen as one text block, used only in failure messages; showsLine instead needs
    // one line of ScreenText to match exactly, leading spaces included, which is why the menu
    // lines keep their indentation.
    std::string screen() const { return ScreenTextBlock(*m); }
    bool showsLine(const std::string& line) const {
        const std::vector<std::string> lines = ScreenText(*m);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// One model and the screen lines its boot must show; a case passes only if every listed line is
// present somewhere on the screen.
struct BootCase {
    MachineModel model;
    std::vector<std::string> lines; // expected on the start screen
};

// Each model is booted twice, with and without contention, and the failure message names the
// model, the contention setting and the missing line, then prints the whole screen.
TEST(Boot, EachModelShowsItsOwnStartScreen) {
    // The first two entries are shared by the 128, Pentagon and +2 cases; entry 2 is used by the
    // +2A and +3, whose first menu line differs.
    const std::vector<std::string> menu128 = {"       128     \u2592\u2592\u2592\u2592\u2592",
                                              "       \u2592128 BASIC   \u2592",
                                              "       \u259248 BASIC    \u2592"};
    const BootCase cases[] = {
        {Model48K, {"\u00A9 1982 Sinclair Research Ltd"}},
        {ModelPlus, {"\u00A9 1982 Sinclair Research Ltd"}},
        {Model128, {menu128[0], menu128[1], "\u00A9 1986 Sinclair Research Ltd"}},
        {ModelPentagon, {menu128[0], menu128[1], "\u00A9 1986 Sinclair Research Ltd"}},
        {ModelPlus2, {menu128[0], menu128[1], "\u00A91986, \u00A91982 Amstrad Consumer"}},
        {ModelPlus2A,
         {"       \u2592+3 BASIC    \u2592", menu128[2], "\u00A91982, 1986, 1987 Amstrad Plc."}},
        {ModelPlus3,
         {"       \u2592+3 BASIC    \u2592", menu128[2], "\u00A91982, 1986, 1987 Amstrad Plc."}},
    };
    // A new Booted per model and contention setting, so no state carries over from one boot into
    // the next.
    for (const BootCase& c : cases) {
        for (bool contended : {true, false}) {
            Booted b(c.model, contended);
            for (const std::string& line : c.lines)
                EXPECT_TRUE(b.showsLine(line))
                    << ModelName(c.model) << (contended ? "" : " (no contention)") << " lacks \""
                    << line << "\"; screen:\n"
                    << b.screen();
        }
    }
}

// For each model, reach BASIC and print 1+1; the sum and the OK report must both appear as whole
// lines.
TEST(Boot, BasicPrintsTheSum) {
    const struct {
        MachineModel model;
        const char* menu; // keys that pick the BASIC entry, if there is a menu
        const char* line; // the command as typed
    } cases[] = {
        {Model48K, "", "p1+1\n"}, // P gives PRINT in 48 BASIC
        {ModelPlus, "", "p1+1\n"},
        {Model128, "{CS+6}\n", "print 1+1\n"},
        {ModelPentagon, "{CS+6}\n", "print 1+1\n"},
        {ModelPlus2, "{CS+6}\n", "print 1+1\n"},
        {ModelPlus2A, "{CS+6}\n", "print 1+1\n"},
        {ModelPlus3, "{CS+6}\n", "print 1+1\n"},
    };
    for (const auto& c : cases) {
        Booted b(c.model);
        // Only models that boot into a menu get keys here; the 48K and Plus cases have no menu and
        // go straight to the command, with 50 frames between choosing and typing.
        if (*c.menu) {
            b.type(c.menu);
            b.frames(50);
        }
        b.type(c.line);
        b.frames(50);
        EXPECT_TRUE(b.showsLine("2")) << ModelName(c.model) << ":\n" << b.screen();
        EXPECT_TRUE(b.showsLine("0 OK, 0:1")) << ModelName(c.model) << ":\n" << b.screen();
    }
}

// The menu's third line is 48 BASIC (menu128[2]), so three presses of CAPS SHIFT+6 and ENTER reach
// it. Then "p2*3" uses 48 BASIC's single-key PRINT, so the 6 appears only if the machine really is
// in 48 BASIC.
TEST(Boot, The128Runs48BasicFromItsMenu) {
    Booted b(Model128);
    b.type("{CS+6}{CS+6}{CS+6}\n");
    b.frames(100);
    EXPECT_TRUE(b.showsLine("\u00A9 1982 Sinclair Research Ltd")) << b.screen();
    b.type("p2*3\n");
    b.frames(50);
    EXPECT_TRUE(b.showsLine("6")) << b.screen();
}

} // namespace
} // namespace quib
