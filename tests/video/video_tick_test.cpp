// The per-frame video step and the redraw of a stopped machine, through a
// headless display.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>

#include "core/z80.h"
#include "machine/reset.h"
#include "platform/headless_display.h"
#include "tests/video/video_fixture.h"
#include "video/border.h"
#include "video/keyboard_help_screen.h"
#include "video/render_screen.h"
#include "video/video_tick.h"

namespace quib::test {
namespace {

// This is the display lookup InstallHeadlessDisplay is instantiated with; it reads the display
// back out of host.context.
HeadlessDisplay& DisplayOf(void* context) {
    return *static_cast<HeadlessDisplay*>(context);
}

struct VideoRig {
    std::unique_ptr<MachineState> m = std::make_unique<MachineState>();
    Settings settings;
    HeadlessDisplay display;
    Host host;

    // host.context must point at the display before the install, because DisplayOf casts it back
    // on every display call.
    explicit VideoRig(MachineModel model = Model48K) {
        m->iZXModel = m->model = model;
        ResetMachine(*m);
        host.context = &display;
        InstallHeadlessDisplay<DisplayOf>(host);
        // A skip of 1 presents every frame, as EveryFrameIsDrawnWithASkipOfZeroOrOne shows.
        settings.iFrameSkip = 1;
    }
    void tick() { VideoFrameTick(*m, settings, host); }
    HeadlessFrame frame() const {
        HeadlessFrame f;
        EXPECT_TRUE(display.lastFrame(f));
        return f;
    }
    // What the window shows for this screen, rendered directly.
    static std::vector<uint8_t> Expected(const uint8_t* pixels, const uint8_t* attributes,
                                         bool flashOff, bool perLine) {
        Canvas c(FrameLayout::Window, PixelFormat8);
        RenderScreen(c.bitmap, pixels, attributes, flashOff, perLine);
        std::vector<uint8_t> packed;
        for (uint32_t y = 0; y < 192; ++y)
            packed.insert(packed.end(), c.bytes.begin() + y * c.bitmap.pitch,
                          c.bytes.begin() + y * c.bitmap.pitch + 256);
        return packed;
    }
};

// With a skip of 3, frames 3, 6 and so on up to 48 are presented, sixteen in all; the border list
// and the FLASH counter still advance on the skipped frames.
TEST(VideoFrameTick, FrameSkipLeavesFlashAndTheBorderListRunning) {
    VideoRig rig;
    rig.settings.iFrameSkip = 3;
    uint64_t drawnBefore = 0;
    std::vector<int> drawn;
    for (int frame = 1; frame <= 48; ++frame) {
        RecordBorderChange(rig.m->video.border, uint8_t(frame & 7), 1000);
        rig.tick();
        // After each tick the list holds one entry, the colour now in effect as a palette index:
        // frame 13 records 13 & 7 = 5 and reads back 15.
        ASSERT_EQ(rig.m->video.border.count, 1u) << "restarted on every frame";
        ASSERT_EQ(rig.m->video.border.colour[0], uint8_t((frame & 7) + 10));
        if (rig.display.framesPresented() != drawnBefore) drawn.push_back(frame);
        drawnBefore = rig.display.framesPresented();
        // FLASH changes every 16 frames, drawn or not.
        ASSERT_EQ(rig.m->video.FlashPhase, (frame / 16) % 2 == 1) << frame;
    }
    ASSERT_EQ(drawn.size(), 16u);
    // Entry i is frame 3 * (i + 1): entry 0 is frame 3 and entry 15 is frame 48.
    for (size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(drawn[i], int(3 * (i + 1)));
}

TEST(VideoFrameTick, EveryFrameIsDrawnWithASkipOfZeroOrOne) {
    for (int skip : {0, 1}) {
        VideoRig rig;
        rig.settings.iFrameSkip = skip;
        for (int i = 0; i < 5; ++i) rig.tick();
        EXPECT_EQ(rig.display.framesPresented(), 5u) << skip;
    }
}

TEST(VideoFrameTick, WithoutADisplayNothingIsDrawnButTheListRestarts) {
    VideoRig rig;
    // With the display unavailable nothing is presented, yet the border list is still cut back to
    // its one entry.
    rig.display.available = false;
    RecordBorderChange(rig.m->video.border, 3, 500);
    rig.tick();
    EXPECT_EQ(rig.display.framesPresented(), 0u);
    EXPECT_EQ(rig.m->video.border.count, 1u);
    Host none; // no display services at all
    VideoFrameTick(*rig.m, rig.settings, none);
    // With no display services, the stopped-machine redraw reports failure.
    EXPECT_FALSE(RedrawStoppedMachine(*rig.m, none));
}

enum Source { Help, Snapshot, Live };

// The keyboard help wins over everything; otherwise the snapshot is used when bHighVideo is set
// and the tape is not busy, laid out per line when bHighColor is set; a busy tape or bHighVideo
// off shows the live screen.
TEST(VideoFrameTick, ChoosesTheScreenSource) {
    const struct {
        const char* name;
        bool help, highVideo, highColor, tapeLoading;
        Source source;
        bool perLine;
    } cases[] = {
        {"keyboard help", true, true, true, false, Help, false},
        {"line snapshot", false, true, false, false, Snapshot, false},
        {"per-line snapshot", false, true, true, false, Snapshot, true},
        {"ROM-trap load", false, true, true, true, Live, false},
        {"no line events", false, false, true, false, Live, false},
    };
    // Different seeds keep the live screen and the snapshot apart, so the chosen source is visible
    // in the frame.
    const TestScreen live = TestScreen::Random(1), snap = TestScreen::Random(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VideoRig rig;
        MachineState& m = *rig.m;
        std::memcpy(m.displayedScreen(), live.pixels.data(), kScreenPixelBytes);
        std::memcpy(m.displayedScreen() + kScreenPixelBytes, live.attributes.data(),
                    kScreenAttributeBytes);
        std::memcpy(m.snapshot.pixels.data(), snap.pixels.data(), kScreenPixelBytes);
        // The snapshot's attribute area is pixel-sized, the per-line layout, so the whole
        // kScreenPixelBytes is filled.
        std::memcpy(m.snapshot.attributes.data(), snap.attributes.data(), kScreenPixelBytes);
        m.video.keyboardHelp = c.help;
        m.bHighVideo = c.highVideo;
        m.bHighColor = c.highColor;
        m.tape.tapeBusy = c.tapeLoading;
        rig.tick();
        const uint8_t* pixels = c.source == Help       ? KeyboardHelpScreen()
                                : c.source == Snapshot ? snap.pixels.data()
                                                       : m.displayedScreen();
        // For the help screen and the live screen the attributes follow the pixels directly; the
        // snapshot keeps them in an array of its own.
        const uint8_t* attributes =
            c.source == Snapshot ? snap.attributes.data() : pixels + kScreenPixelBytes;
        // A fresh machine's FLASH phase is clear, so the expected frame is rendered with FLASH
        // cells exchanged.
        EXPECT_EQ(rig.frame().bytes, VideoRig::Expected(pixels, attributes, false, c.perLine));
    }
}

TEST(VideoFrameTick, PresentsTheLayoutAndFormatTheDisplayAsksFor) {
    const struct {
        bool full;
        PixelFormat format;
        FrameLayout layout;
        uint32_t width;
    } cases[] = {{false, PixelFormat8, FrameLayout::Window, 256},
                 {false, PixelFormat15, FrameLayout::Window, 256},
                 {false, PixelFormat16, FrameLayout::Window, 256},
                 {true, PixelFormat16, FrameLayout::FullScreen, 640}};
    for (const auto& c : cases) {
        VideoRig rig;
        rig.display.fullScreen = c.full;
        rig.display.windowFormat = c.format;
        rig.tick();
        const HeadlessFrame f = rig.frame();
        EXPECT_EQ(f.layout, c.layout);
        // Full screen is always presented in 8 bits, whatever window format the display asks for,
        // and its rows are tightly packed in the frame's bytes.
        EXPECT_EQ(f.format, c.full ? PixelFormat8 : c.format);
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.bytes.size(), size_t(f.width) * f.height * (f.format == PixelFormat8 ? 1 : 2));
    }
}

TEST(RedrawStoppedMachine, RebuildsTheSnapshotFromTheCurrentSource) {
    const TestScreen live = TestScreen::Random(4);
    for (bool perLine : {false, true}) {
        VideoRig rig;
        MachineState& m = *rig.m;
        m.bHighColor = perLine;
        std::memcpy(m.displayedScreen(), live.pixels.data(), kScreenPixelBytes);
        std::memcpy(m.displayedScreen() + kScreenPixelBytes, live.attributes.data(),
                    kScreenAttributeBytes);
        // The snapshot is zeroed so that the copy made by the redraw can be seen.
        m.snapshot = ScreenSnapshot{}; // stale
        m.video.FlashPhase = true;
        ASSERT_TRUE(RedrawStoppedMachine(m, rig.host));
        EXPECT_EQ(std::memcmp(m.snapshot.pixels.data(), live.pixels.data(), kScreenPixelBytes), 0);
        for (unsigned y = 0; y < 192; ++y) {
            // In the per-line layout, each of a cell row's eight lines carries that row's
            // attributes at the line's pixel offset.
            const uint8_t* row = perLine ? &m.snapshot.attributes[LineOffsetTable[y]]
                                         : &m.snapshot.attributes[(y / 8) * 32];
            ASSERT_EQ(std::memcmp(row, &live.attributes[(y / 8) * 32], 32), 0) << y;
        }
        // With the phase set the frame is drawn with FLASH suppressed; the per-line snapshot
        // repeats each row's attributes, so it renders the same as the standard layout.
        EXPECT_EQ(rig.frame().bytes,
                  VideoRig::Expected(live.pixels.data(), live.attributes.data(), true, false));
        EXPECT_EQ(m.video.flashCounter, 0) << "no FLASH step";

        // Once the keyboard help is on, the redraw rebuilds the snapshot from the help picture
        // instead.
        m.video.keyboardHelp = true;
        ASSERT_TRUE(RedrawStoppedMachine(m, rig.host));
        EXPECT_EQ(std::memcmp(m.snapshot.pixels.data(), KeyboardHelpScreen(), kScreenPixelBytes),
                  0);
    }
}

TEST(VideoFrameTick, TheFullScreenFrameCarriesTheTimedBorder) {
    VideoRig rig;
    rig.display.fullScreen = true;
    RestartBorderChangeList(rig.m->video.border);
    const int32_t first = FirstBorderUnitT(rig.m->timing);
    // first + 20 lands in unit 5, and unit 5 starts at byte 80 (5 * 16) of the 640-byte first row;
    // byte 79 keeps the black before the change (index 10) and byte 80 turns red (2 + 10).
    RecordBorderChange(rig.m->video.border, 2, uint32_t(first + 20)); // unit 5 of the first line
    rig.tick();
    HeadlessFrame f = rig.frame();
    const FrameBitmap b = f.bitmap();
    EXPECT_EQ(b.bits[79], 10);
    EXPECT_EQ(b.bits[80], 12);
    // Byte 0 holds index 0, outside the Spectrum colours at 10-25.
    EXPECT_EQ(b.bits[0], 0);
}

// A 48K program rewrites the first attribute all the time; the beam meets a
// new value on every pixel line of the first character row.
//   8000 INC A / LD (5800),A / JR 8000
TEST(VideoFrameTick, PerLineColourShowsEachLinesOwnAttributes) {
    for (bool perLine : {false, true}) {
        SCOPED_TRACE(perLine ? "per-line colour" : "standard colour");
        VideoRig rig;
        MachineState& m = *rig.m;
        // The bytes are INC A, LD (0x5800),A and JR back by 6 to 0x8000.
        const uint8_t program[] = {0x3C, 0x32, 0x00, 0x58, 0x18, 0xFA};
        for (size_t i = 0; i < sizeof program; ++i)
            m.memory.map.writeByte(uint16_t(0x8000 + i), program[i]);
        // Line y of the first character cell is at 0x4000 + 256 * y; 0xF0 makes its left four
        // pixels ink and its right four paper.
        for (unsigned y = 0; y < 8; ++y) m.memory.map.writeByte(uint16_t(0x4000 + y * 256), 0xF0);
        m.cpu.PC = 0x8000;
        m.bHighColor = perLine;
        SelectHandlerSet(m, false);
        RunFrame(m);
        rig.tick();
        const HeadlessFrame f = rig.frame();
        std::set<std::vector<uint8_t>> rows;
        for (unsigned y = 0; y < 8; ++y) {
            const std::vector<uint8_t> row(f.bytes.begin() + y * 256,
                                           f.bytes.begin() + y * 256 + 8);
            rows.insert(row);
            // The attribute the line took, FLASH phase clear: exchanged when set.
            uint8_t a =
                perLine ? m.snapshot.attributes[LineOffsetTable[y]] : m.snapshot.attributes[0];
            unsigned ink = (a & 7) + (a & 0x40 ? 8 : 0),
                     paper = ((a >> 3) & 7) + (a & 0x40 ? 8 : 0);
            if (a & 0x80) std::swap(ink, paper);
            // row[0] is an ink pixel and row[7] a paper pixel, each stored as colour number plus
            // 10.
            EXPECT_EQ(row[0], 10 + ink) << y;
            EXPECT_EQ(row[7], 10 + paper) << y;
        }
        // Per-line colour must show at least four different lines out of eight, while the standard
        // layout draws all eight lines alike.
        if (perLine)
            EXPECT_GE(rows.size(), 4u);
        else
            EXPECT_EQ(rows.size(), 1u);
    }
}

} // namespace
} // namespace quib::test
