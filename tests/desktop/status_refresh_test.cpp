// The status bar's rules without a window: the load text, the memory that
// reports only changes, and the lamps as a real machine loads from disk and
// tape.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "automation/typing.h"
#include "desktop/status_refresh.h"
#include "disk/disk_image.h"
#include "tests/disk/disk_fixture.h"
#include "tests/machine_rigs.h"

namespace quib {
namespace {

TEST(StatusLoad, TwoDigitsCappedAt99) {
    const uint64_t second = 1000000;
    struct Case {
        uint64_t busy, frequency;
        const char* text;
    } cases[] = {
        {second / 20, second, "05%"}, // 5%
        {second * 7 / 100, second, "07%"},
        {second * 42 / 100, second, "42%"},
        {second, second, "99%"},        // 100%
        {second * 3, second, "99%"},    // a slow second, far over
        {second / 1000, second, "00%"}, // under a percent
        {second, 0, "00%"},             // no counter to measure with
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadText(LoadPercent(c.busy, c.frequency)), c.text)
            << c.busy << "/" << c.frequency;
    EXPECT_STREQ(kInitialLoadText, "99%");
}

// One step of a sequence: the facts, the load (or -1), and what is reported.
struct Step {
    bool shown, running;
    MachineModel model;
    bool disk, tape;
    int load;
    bool reported;
    int shownLoad = -1; // the view's load when reported
};

void play(const std::vector<Step>& steps) {
    StatusMemory memory;
    int i = 0;
    for (const Step& s : steps) {
        StatusView view;
        const bool reported =
            memory.refresh({s.shown, s.running, s.model, s.disk, s.tape}, s.load, view);
        EXPECT_EQ(reported, s.reported) << "step " << i;
        if (reported && s.reported) {
            EXPECT_EQ(view.model, s.model) << "step " << i;
            EXPECT_EQ(view.load, s.shownLoad) << "step " << i;
            EXPECT_TRUE(view.lampsKnown);
        }
        ++i;
    }
}

TEST(StatusMemory, ReportsOnlyWhatChanged) {
    play({
        {true, true, Model48K, false, false, -1, true},   // the first: the model
        {true, true, Model48K, false, false, -1, false},  // every frame after: nothing
        {true, true, Model48K, false, false, 7, true, 7}, // the second's load
        {true, true, Model48K, false, false, 7, false},   // the same load again
        {true, true, Model48K, false, true, -1, true, 7}, // TAPE lit
        {true, true, Model48K, false, true, -1, false},
        {true, true, Model48K, false, false, -1, true, 7}, // and out
        {true, true, ModelPlus3, false, false, -1, true, 7},
        {true, true, ModelPlus3, true, false, -1, true, 7}, // DISK lit
    });
}

TEST(StatusMemory, PausedKeepsTheLoadAndLampsButNotTheModel) {
    play({
        {true, true, Model128, false, false, 12, true, 12},
        {true, false, Model128, true, true, 50, false}, // paused: load and lamps wait
        {true, false, ModelPentagon, true, true, 50, true, 12},
        {true, true, ModelPentagon, true, true, -1, true, 12}, // running: the lamps catch up
        {true, true, ModelPentagon, true, true, 50, true, 50},
    });
}

TEST(StatusMemory, HiddenReportsNothingAndCatchesUpWhenShown) {
    play({
        {true, true, Model48K, false, false, 3, true, 3},
        {false, true, Model48K, true, false, 9, false}, // hidden or full screen
        {false, true, Model128, true, true, 9, false},
        {true, true, Model128, true, true, -1, true, 3}, // shown: all of it at once
        {true, true, Model128, true, true, -1, false},
    });
}

// A machine run frame by frame with the status refreshed after each frame, as
// the emulation thread does; the lamps of each report as "D", "T" or "-".
struct LampWatch {
    test::Spectrum s;
    StatusMemory memory;
    std::string reports;

    explicit LampWatch(MachineModel model) : s(model, test::Rig::Booted) { refresh(); }
    void refresh() {
        StatusView view;
        if (memory.refresh(ReadMachineStatus(*s.m), -1, view) && view.lampsKnown)
            reports += view.disk ? "D" : view.tape ? "T" : "-";
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) s.frame(), refresh();
    }
    void type(const char* text) {
        std::vector<KeyChord> chords;
        std::string error;
        ASSERT_TRUE(ParseKeys(text, chords, error)) << error;
        // Held long: the +3 editor misses the odd interrupt while it pages its ROMs.
        TypeKeys(*s.m, chords, TypingPace{8, 12}, [this](MachineState&) { s.frame(), refresh(); });
    }
};

const std::filesystem::path kSoftware =
    std::filesystem::path(QUIB_TESTDATA_DIR) / "corpus" / "software";

TEST(StatusLamps, DiskLitWhileThePlus3ReadsItsDisk) {
    LampWatch w(ModelPlus3);
    test::Bytes image = test::ReadFile(kSoftware / "msnampac_a358e68.dsk");
    ASSERT_FALSE(image.empty());
    AttachMemoryImage(w.s.m->diskState, 0, image);
    w.type("{CS+6}\n"); // +3 BASIC
    w.frames(300);      // the motor of the start-up check stops
    ASSERT_EQ(w.reports.back(), '-') << w.reports;
    const size_t before = w.reports.size();
    w.type("cat\n");
    w.frames(400);
    // Lit for the catalogue, out again once the motor stops.
    EXPECT_EQ(w.reports.substr(before), "D-");
}

TEST(StatusLamps, TapeLitWhileATapeLoads) {
    for (const char* file : {"jetpaco.tap", "hello_tzx_00.tzx"}) {
        SCOPED_TRACE(file);
        LampWatch w(Model48K);
        ASSERT_TRUE(w.s.open((kSoftware / file).string()));
        w.frames(3000);
        // Lit while the blocks load (through the traps, or the signal's
        // data), out between them and at the end.
        EXPECT_NE(w.reports.find("T"), std::string::npos) << w.reports;
        EXPECT_EQ(w.reports.back(), '-') << w.reports;
    }
}

} // namespace
} // namespace quib
