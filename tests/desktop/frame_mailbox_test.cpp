#include "desktop/frame_mailbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace quib {
namespace {

// A 256 x 192 5-6-5 frame filled with one value, with a row pitch wider than its row.
struct TestFrame {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(600 * 192);
    FrameBitmap bitmap() {
        FrameBitmap b;
        b.bits = bytes.data();
        b.pitch = 600;
        b.format = PixelFormat16;
        return b;
    }
    void fill(uint8_t v) {
        for (uint32_t y = 0; y < 192; ++y) std::fill_n(bytes.data() + y * 600, 512, v);
    }
};

// A black 640 x 480 8-bit full-screen frame.
struct FullScreenFrame {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(640 * 480);
    FrameBitmap bitmap() {
        FrameBitmap b;
        b.bits = bytes.data();
        b.pitch = 640;
        b.format = PixelFormat8;
        b.layout = FrameLayout::FullScreen;
        return b;
    }
};

TEST(FrameMailbox, TheNewestFrameWinsAndNothingQueues) {
    FrameMailbox box;
    int wakes = 0;
    box.wake = [&] { ++wakes; };
    TestFrame f;
    EXPECT_FALSE(box.takeNewest());
    for (uint8_t v : {1, 2, 3}) {
        f.fill(v);
        EXPECT_TRUE(box.publish(f.bitmap()));
    }
    EXPECT_EQ(wakes, 1); // one wake-up until the window takes a frame
    ASSERT_TRUE(box.takeNewest());
    const DisplayFrame& shown = box.current();
    EXPECT_EQ(shown.width, 256u);
    EXPECT_EQ(shown.height, 192u);
    EXPECT_EQ(shown.bytes.size(), 512u * 192);
    EXPECT_EQ(shown.bytes.front(), 3);
    EXPECT_EQ(shown.bytes.back(), 3);
    EXPECT_FALSE(box.takeNewest()); // nothing newer
    f.fill(4);
    EXPECT_TRUE(box.publish(f.bitmap()));
    EXPECT_EQ(wakes, 2);
}

TEST(FrameMailbox, AFrameLikeTheOneOnShowIsNotPublished) {
    FrameMailbox box;
    int wakes = 0;
    box.wake = [&] { ++wakes; };
    TestFrame f;
    f.fill(7);
    EXPECT_TRUE(box.publish(f.bitmap()));
    EXPECT_FALSE(box.publish(f.bitmap())); // still waiting, and the same
    ASSERT_TRUE(box.takeNewest());
    EXPECT_FALSE(box.publish(f.bitmap())); // on show, and the same
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(box.unchanged(), 2u);
    f.bytes[599] = 9; // beyond the row: not part of the picture
    EXPECT_FALSE(box.publish(f.bitmap()));
    f.bytes[600 * 191 + 511] = 9; // the last pixel
    EXPECT_TRUE(box.publish(f.bitmap()));
    // The same pixels in another layout are another picture.
    FullScreenFrame fullFrame;
    const FrameBitmap full = fullFrame.bitmap();
    EXPECT_TRUE(box.publish(full));
    EXPECT_TRUE(box.takeNewest());
    EXPECT_EQ(box.current().width, 640u);
    EXPECT_EQ(box.current().layout, FrameLayout::FullScreen);
    // An 8-bit frame travels with its colours; new colours alone make a new picture.
    std::array<uint32_t, 256> colours{};
    colours[1] = 0xFFCD0000;
    EXPECT_TRUE(box.publish(full, colours));
    ASSERT_TRUE(box.takeNewest());
    EXPECT_EQ(box.current().colourTable[1], 0xFFCD0000u);
    EXPECT_FALSE(box.publish(full, colours));
    colours[1] = 0xFFFF0000;
    EXPECT_TRUE(box.publish(full, colours));
}

// The window repaints only the rows that changed since the frame it shows,
// however many frames it skipped.
TEST(FrameMailbox, TheTakenFrameSaysWhichRowsChangedSinceTheLastTake) {
    FrameMailbox box;
    TestFrame f;
    const auto rows = [&] { return std::pair(box.changedRows().top, box.changedRows().bottom); };
    ASSERT_TRUE(box.publish(f.bitmap()));
    ASSERT_TRUE(box.takeNewest());
    EXPECT_EQ(rows(), std::pair(0u, 192u)) << "the first frame is new throughout";

    f.bytes[600 * 10] = 1;
    f.bytes[600 * 20 + 511] = 1;
    ASSERT_TRUE(box.publish(f.bitmap()));
    ASSERT_TRUE(box.takeNewest());
    EXPECT_EQ(rows(), std::pair(10u, 21u));

    // Three frames between two takes: the rows of all three.
    f.bytes[600 * 100] = 2;
    ASSERT_TRUE(box.publish(f.bitmap()));
    f.bytes[600 * 5] = 2;
    ASSERT_TRUE(box.publish(f.bitmap()));
    f.bytes[600 * 5] = 0; // back as it was on show: still repainted
    ASSERT_TRUE(box.publish(f.bitmap()));
    ASSERT_TRUE(box.takeNewest());
    EXPECT_EQ(rows(), std::pair(5u, 101u));

    f.bytes[600 * 191] = 3;
    ASSERT_TRUE(box.publish(f.bitmap()));
    ASSERT_TRUE(box.takeNewest());
    EXPECT_EQ(rows(), std::pair(191u, 192u));

    // Another size: every row.
    FullScreenFrame fullFrame;
    ASSERT_TRUE(box.publish(fullFrame.bitmap()));
    ASSERT_TRUE(box.takeNewest());
    EXPECT_EQ(rows(), std::pair(0u, 480u));
}

// The window never sees a frame half written: every frame it takes is one
// value throughout, and the values it sees only grow.
TEST(FrameMailbox, FramesCrossThreadsWhole) {
    FrameMailbox box;
    std::atomic<bool> done{false};
    std::thread emulation([&] {
        TestFrame f;
        for (int v = 1; v < 250; ++v) {
            f.fill(uint8_t(v));
            box.publish(f.bitmap());
        }
        done = true;
    });
    int last = 0, taken = 0;
    for (;;) {
        const bool finished = done.load();
        if (!box.takeNewest()) {
            if (finished) break;
            continue;
        }
        const DisplayFrame& shown = box.current();
        const uint8_t v = shown.bytes[0];
        for (uint8_t b : shown.bytes) ASSERT_EQ(b, v);
        EXPECT_GT(v, last);
        last = v;
        ++taken;
    }
    emulation.join();
    EXPECT_EQ(last, 249);
    EXPECT_GT(taken, 0);
}

} // namespace
} // namespace quib
