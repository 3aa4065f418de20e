// Typing on the PC keyboard into BASIC: every printable ASCII character and
// the editing keys, typed as a person and as a fast typist with keys
// overlapping, read back from the screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "automation/screen_text.h"
#include "automation/typing.h"
#include "core/z80.h"
#include "input/key_mapping.h"
#include "input/pc_typing.h"
#include "machine/reset.h"
#include "platform/headless_input.h"
#include "run/start_machine.h"

namespace quib {
namespace {

// A PC key: its code and the character it produced (0 for an editing key).
struct PcKey {
    unsigned vk;
    char32_t c;
};

std::vector<PcKey> keysFor(const std::u32string& text) {
    std::vector<PcKey> keys;
    for (char32_t c : text) keys.push_back({unsigned(c & 0xFF), c});
    return keys;
}

struct Typist {
    std::unique_ptr<MachineState> m = std::make_unique<MachineState>();
    Settings settings;
    InputState input;
    HeadlessInput devices;
    Host host;

    explicit Typist(MachineModel model) {
        host.context = &devices;
        InstallHeadlessInput<devicesOf>(host);
        settings.bPCKeyboard = 1;
        m->iZXModel = model;
        StartMachine(*m);
        frames(150);
        if (model >= Model128) { // the menu's second entry, 128 BASIC
            std::vector<KeyChord> menu;
            std::string error;
            ParseKeys("{CS+6}\n", menu, error);
            TypeKeys(*m, menu);
            frames(50);
        }
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            PcTypingFrame(input.typing, *m);
            RunFrame(*m);
        }
    }
    void down(const PcKey& k) { KeyDown(input, *m, settings, k.vk, 0, k.c); }
    void up(const PcKey& k) { KeyUp(input, *m, settings, k.vk, 0); }

    // A person: each key held a few frames, with a rest after it.
    void type(const std::vector<PcKey>& keys) {
        for (const PcKey& k : keys) {
            down(k);
            frames(3);
            up(k);
            frames(3);
        }
    }
    // A fast typist: the next key goes down before the last comes up, every
    // key inside one frame, faster than the Spectrum takes them.
    void typeFast(const std::vector<PcKey>& keys) {
        for (size_t i = 0; i < keys.size(); ++i) {
            down(keys[i]);
            if (i) up(keys[i - 1]);
            if (i % 4 == 3) frames(1);
        }
        if (!keys.empty()) up(keys.back());
        frames(int(keys.size()) * 4 + 50);
    }
    std::string screen() const { return ScreenTextBlock(*m); }
    // Whether some run of whole screen lines reads `text` (PRINT's output
    // starts a line; the command typed above it is indented).
    bool shows(const std::string& text) const {
        const std::vector<std::string> lines = ScreenText(*m);
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string joined;
            for (size_t j = i; j < lines.size() && joined.size() < text.size(); ++j)
                joined += lines[j];
            if (joined == text) return true;
        }
        return false;
    }

  private:
    static HeadlessInput& devicesOf(void* c) { return *static_cast<HeadlessInput*>(c); }
};

// Every printable ASCII character but the quote, which ends the string; the
// Spectrum shows its own pound sign for the backquote.
std::u32string printableAscii() {
    std::u32string s;
    for (char32_t c = 0x20; c < 0x7F; ++c)
        if (c != '"') s += c;
    return s;
}

std::string expectedOnScreen(const std::u32string& text) {
    std::string s;
    for (char32_t c : text) s += char(c);
    return s;
}

const PcKey kEnter{kVkReturn, '\r'};

struct ModelCase {
    MachineModel model;
    std::u32string print; // the PRINT command as typed, up to the opening quote
};

const ModelCase kModels[] = {{Model48K, U"p\""}, {Model128, U"print \""}};

TEST(PcTypingE2e, PrintableAsciiArrivesWholeAtAnyPace) {
    for (const ModelCase& c : kModels) {
        for (bool fast : {false, true}) {
            Typist t(c.model);
            std::vector<PcKey> keys = keysFor(c.print + printableAscii() + U"\"");
            keys.push_back(kEnter);
            fast ? t.typeFast(keys) : t.type(keys);
            t.frames(50);
            EXPECT_TRUE(t.shows(expectedOnScreen(printableAscii())))
                << ModelName(c.model) << (fast ? " fast" : "") << ":\n"
                << t.screen();
        }
    }
}

TEST(PcTypingE2e, EditingKeysEditTheLine) {
    const PcKey back{kVkBack, '\b'}, del{0x2E, 0}, left{kVkLeft, 0}, right{kVkRight, 0};
    const PcKey capsLock{0x14, 0};
    const PcKey a{'A', 'a'}, b{'B', 'b'}, c{'C', 'c'};
    const struct {
        std::vector<PcKey> keys; // typed inside the quotes
        const char* printed;
    } cases[] = {
        {{a, b, c, back}, "ab"},
        {{a, b, del}, "a"},
        {{a, b, left, c, right}, "acb"},
        {{a, b, c, left, back, right}, "ac"},
        {{capsLock, a, capsLock, b}, "Ab"},
    };
    for (const ModelCase& model : kModels) {
        for (const auto& edit : cases) {
            Typist t(model.model);
            std::vector<PcKey> keys = keysFor(model.print);
            keys.insert(keys.end(), edit.keys.begin(), edit.keys.end());
            keys.push_back({'"', '"'});
            keys.push_back(kEnter);
            t.type(keys);
            t.frames(50);
            EXPECT_TRUE(t.shows(edit.printed))
                << edit.printed << " on the " << ModelName(model.model) << ":\n"
                << t.screen();
        }
    }
}

} // namespace
} // namespace quib
