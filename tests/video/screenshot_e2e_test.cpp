// quibrun's screenshots of running machines, read back from the PNG files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "tools/png/png_file.h"

#include "tests/quibrun_command.h"

namespace quib::test {
namespace {

using Result = QuibrunResult;
Result Quibrun(const std::string& arguments) {
    return RunQuibrun(arguments);
}

struct TempPng {
    std::filesystem::path path;
    TempPng() {
        std::random_device seed;
        path = std::filesystem::temp_directory_path() /
               ("quib-screenshot-" + std::to_string(seed()) + ".png");
    }
    ~TempPng() {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    RgbImage read() const {
        RgbImage image;
        std::string error;
        EXPECT_TRUE(ReadPng(path, image, error)) << error;
        return image;
    }
};

// Runs quibrun with `arguments` and reads the screenshot it took last; an
// empty picture when it failed.
RgbImage Screenshot(const std::string& arguments) {
    TempPng png;
    const Result r = Quibrun(arguments + " --screenshot " + png.path.string());
    if (r.status != 0) {
        ADD_FAILURE() << "quibrun " << arguments << ": " << r.out;
        return {};
    }
    return png.read();
}

using Colour = std::array<uint8_t, 3>;
Colour At(const RgbImage& image, uint32_t x, uint32_t y) {
    const uint8_t* p = image.pixel(x, y);
    return {p[0], p[1], p[2]};
}

// Full screen with scan lines (the default): the brighter colours on even
// rows, black odd rows.
const Colour kBlack{0, 0, 0}, kRed{224, 0, 0}, kBlue{0, 0, 224}, kWhite{224, 224, 224};

TEST(Screenshot, BorderTwoInOneTwoEightBasicTurnsTheBorderRed) {
    const RgbImage image = Screenshot("--model 128 --border --frames 150 --type '{CS+6}\\n' "
                                      "--frames 50 --type 'border 2: beep 1,0\\n' --frames 60");
    ASSERT_EQ(image.width, 640u);
    ASSERT_EQ(image.height, 480u);
    for (auto [x, y] : {std::pair{20u, 20u}, {620u, 20u}, {20u, 240u}, {620u, 240u}, {320u, 460u}})
        EXPECT_EQ(At(image, x, y), kRed) << x << "," << y;
    EXPECT_EQ(At(image, 20, 21), kBlack) << "odd rows are scan lines";
    EXPECT_EQ(At(image, 0, 0), kBlack) << "rounded corner";
    EXPECT_EQ(At(image, 320, 240), kWhite) << "the 128 editor's paper";
}

TEST(Screenshot, AProgramChangingTheBorderAllFrameLongGivesStripes) {
    // 48 BASIC: 10 BORDER 1: BORDER 2: GO TO 10, then RUN.
    const RgbImage image =
        Screenshot("--model 48k --border --frames 150 --type '10b1:b2:g10\\nr\\n' --frames 10");
    ASSERT_EQ(image.width, 640u);
    unsigned red = 0, blue = 0;
    for (uint32_t y = 0; y < 480; y += 2) {
        red += At(image, 30, y) == kRed;
        blue += At(image, 30, y) == kBlue;
    }
    EXPECT_GT(red, 10u);
    EXPECT_GT(blue, 10u);
}

TEST(Screenshot, TheWindowLayoutShowsThePaperOnly) {
    const RgbImage image = Screenshot("--model 48k --frames 150");
    ASSERT_EQ(image.width, 256u);
    ASSERT_EQ(image.height, 192u);
    EXPECT_EQ(At(image, 0, 0), (Colour{184, 184, 184})) << "white paper, standard set";
    unsigned ink = 0; // the copyright line at the bottom
    for (uint32_t y = 184; y < 192; ++y)
        for (uint32_t x = 0; x < 256; ++x) ink += At(image, x, y) == Colour{0, 0, 0};
    EXPECT_GT(ink, 100u);
}

TEST(Screenshot, WithTheBorderInTheWindowALoadingTapeShowsItsStripes) {
    // A TZX played through the signal: the ROM loader flashes the border
    // red/cyan and blue/yellow as the pulses come in.
    const std::string tzx = std::string(QUIB_TESTDATA_DIR) + "/corpus/software/hello_tzx_00.tzx";
    const RgbImage image = Screenshot("--model 48k --window-border --frames 150 --tape " + tzx +
                                      " --type 'j\"\"\\n' --frames 50 --play --frames 150");
    ASSERT_EQ(image.width, 320u);
    ASSERT_EQ(image.height, 240u);
    // Standard colours in the window: no scan lines, so every row is border.
    const Colour red{184, 0, 0}, cyan{0, 184, 184}, blue{0, 0, 184}, yellow{184, 184, 0};
    unsigned stripes = 0, changes = 0;
    for (uint32_t y = 0; y < 240; ++y) {
        const Colour c = At(image, 10, y);
        stripes += c == red || c == cyan || c == blue || c == yellow;
        changes += y && c != At(image, 10, y - 1);
    }
    EXPECT_GT(stripes, 200u) << "the left border is striped all the way down";
    EXPECT_GT(changes, 4u);
    // The paper sits in the middle, white; the window without the border is the paper alone.
    EXPECT_EQ(At(image, 160, 30), (Colour{184, 184, 184}));
}

TEST(Screenshot, BeforeAnyFrameTheScreenIsDrawnAsItStands) {
    EXPECT_EQ(Screenshot("--model 48k").width, 256u);
}

TEST(Screenshot, AnUnwritableFileFailsWithAMessage) {
    const Result r = Quibrun("--model 48k --frames 1 --screenshot /nonexistent-folder/x.png");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("cannot write /nonexistent-folder/x.png"), std::string::npos) << r.out;
}

} // namespace
} // namespace quib::test
