// Rendering cost: RenderScreen per frame in each host format and layout,
// RenderBorder drawn and skipped, and the whole 48K machine with a frame
// rendered every frame (with and without sound) as a multiple of real time.
// Thread CPU time, so that other work on the machine does not count.
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "bench/cpu_seconds.h"
#include "core/z80.h"
#include "machine/reset.h"
#include "platform/headless_host.h"
#include "run/start_machine.h"
#include "sound/sound_frame.h"
#include "sound/sound_output.h"
#include "video/border.h"
#include "video/render_screen.h"
#include "video/video_tick.h"

namespace {

using namespace quib;

// Best of five runs of `n` calls, in seconds per call.
template <class F> double timePerCall(int n, F&& f) {
    // The fastest of the five runs is kept: on a shared machine the minimum is the steadiest
    // figure.
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const double begin = CpuSeconds();
        for (int i = 0; i < n; ++i) f();
        best = std::min(best, (CpuSeconds() - begin) / n);
    }
    return best;
}

struct Target {
    const char* name;
    FrameLayout layout;
    PixelFormat format;
};

void renderScreen(const char* screenName, const std::vector<uint8_t>& pixels,
                  const std::vector<uint8_t>& attributes) {
    const Target targets[] = {{"8-bit window", FrameLayout::Window, PixelFormat8},
                              {"8-bit full screen", FrameLayout::FullScreen, PixelFormat8},
                              {"15-bit window", FrameLayout::Window, PixelFormat15},
                              {"16-bit window", FrameLayout::Window, PixelFormat16}};
    std::printf("RenderScreen, %s:\n", screenName);
    for (const Target& t : targets) {
        FrameBitmap b;
        b.layout = t.layout;
        b.format = t.format;
        // The pitch is derived from the layout and format just set, since width and bytes per
        // pixel depend on them.
        b.pitch = ptrdiff_t(b.width() * b.bytesPerPixel());
        // The vector owns the pixels and outlives every timed call that writes through b.bits.
        std::vector<uint8_t> bits(size_t(b.pitch) * b.height());
        b.bits = bits.data();
        for (bool perLine : {false, true}) {
            bool flash = false;
            const double s = timePerCall(20000, [&] {
                // Flash is flipped on every call, so the timing covers both flash phases equally.
                RenderScreen(b, pixels.data(), attributes.data(), flash = !flash, perLine);
            });
            std::printf("  %-18s %-9s %7.2f us/frame\n", t.name, perLine ? "per-line" : "standard",
                        s * 1e6);
        }
    }
}

void renderBorder() {
    FrameBitmap b;
    b.layout = FrameLayout::FullScreen;
    // One byte per pixel: the format is left at its default, and the pitch is the full-screen
    // width.
    b.pitch = kFullScreenWidth;
    std::vector<uint8_t> bits(kFullScreenWidth * kFullScreenHeight);
    b.bits = bits.data();
    auto video = std::make_unique<VideoState>();
    const FrameTiming timing = TimingFor(TimingClass::Spectrum48);
    const double stripes = timePerCall(20000, [&] {
        // The change list is rebuilt inside the timed call so that every render sees the same
        // border: t runs from 8000 to 63552 in steps of 448, 125 changes, each colour taken from
        // bits 6 to 8 of t.
        RestartBorderChangeList(video->border);
        for (uint32_t t = 8000; t < 64000; t += 448)
            RecordBorderChange(video->border, (t >> 6) & 7, t);
        RenderBorder(b, *video, timing, false);
    });
    // With the list emptied, RenderBorder is called once untimed, and the timing below then
    // measures the case with nothing to draw.
    RestartBorderChangeList(video->border);
    RenderBorder(b, *video, timing, false);
    // Ten times as many calls as the drawn case, since each skipped call is short.
    const double skipped = timePerCall(200000, [&] { RenderBorder(b, *video, timing, false); });
    std::printf("RenderBorder: %.2f us/frame drawn (125 changes), %.3f us/frame skipped\n",
                stripes * 1e6, skipped * 1e6);
}

// The 48K running BASIC's idle loop after start-up.
void wholeMachine(bool fullScreen, bool sound) {
    auto m = std::make_unique<MachineState>();
    Settings settings;
    // A frame skip of 1 renders every frame, as the printed line says.
    settings.iFrameSkip = 1;
    HeadlessHost headless{std::filesystem::path()};
    Host host = headless.host();
    headless.display.fullScreen = fullScreen;
    m->iZXModel = Model48K;
    m->bSlowMemory = true;
    StartMachine(*m);
    FillStartupScreen(*m);
    if (sound) SoundSetUp(*m, settings, host);
    auto frame = [&] {
        RunFrame(*m);
        if (sound) SoundFrameTick(*m, settings, host);
        VideoFrameTick(*m, settings, host);
    };
    // 200 untimed frames before timing begins.
    for (int i = 0; i < 200; ++i) frame();
    const double s = timePerCall(5000, frame);
    // A real frame lasts 20 ms, so 0.02 / s is the multiple of real time: 400 us per frame is 50x.
    std::printf("48K machine, contended, every frame rendered (%s)%s: %.1f us/frame, %.0fx real "
                "time\n",
                fullScreen ? "full screen" : "8-bit window", sound ? " with sound" : "", s * 1e6,
                0.02 / s);
}

} // namespace

int main() {
    // A fixed seed gives the same random screen on every run, so figures compare across runs.
    std::mt19937 rng(1);
    // The blank screen has zero pixel bytes under attribute 0x38 in every cell.
    std::vector<uint8_t> pixels(6144), attributes(6144), blank(6144), white(6144, 0x38);
    for (auto& b : pixels) b = uint8_t(rng());
    for (auto& b : attributes) b = uint8_t(rng());
    renderScreen("random screen (no blank bytes)", pixels, attributes);
    renderScreen("blank screen", blank, white);
    renderBorder();
    for (bool sound : {false, true})
        for (bool full : {false, true}) wholeMachine(full, sound);
    return 0;
}
