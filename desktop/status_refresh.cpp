/*
 * Turns machine state and a measured frame-time load into status bar text, and fills a view only
 * when the model, the load or a lamp differs from what was last reported.
 */
#include "desktop/status_refresh.h"

#include <cstdio>

#include "tape/tzx_player.h"
#include "video/video_tick.h"

namespace quib {

StatusFacts ReadMachineStatus(const MachineState& m) {
    StatusFacts f;
    f.model = m.model;
    f.disk = DiskMotorOn(m);
    f.tape = TapeLight(m);
    return f;
}

unsigned LoadPercent(uint64_t busyTicks, uint64_t counterFrequency) {
    if (!counterFrequency) return 0;
    const uint64_t percent = busyTicks * 100 / counterFrequency;
    return percent > 99 ? 99 : unsigned(percent);
}

std::string LoadText(unsigned percent) {
    char text[8];
    std::snprintf(text, sizeof text, "%02u%%", percent > 99 ? 99u : percent);
    return text;
}

std::string SpeedText(unsigned percentOfNormal) {
    char text[16];
    // A percentOfNormal of 425 gives 425 / 100 = 4 and 425 % 100 / 10 = 2, so "x4.2"; the
    // hundredths digit is dropped, not rounded.
    std::snprintf(text, sizeof text, "x%u.%u", percentOfNormal / 100, percentOfNormal % 100 / 10);
    return text;
}

std::string LoadOrSpeedText(int load) {
    return load >= kSpeedLoad ? SpeedText(unsigned(load - kSpeedLoad)) : LoadText(unsigned(load));
}

bool StatusMemory::refresh(const StatusFacts& now, int load, StatusView& view) {
    if (!now.shown) return false;
    bool changed = false;
    if (now.running) {
        // A negative load means no new measurement, so the remembered load stays.
        if (load >= 0 && load != load_) {
            load_ = load;
            changed = true;
        }
        if (now.disk != disk_ || now.tape != tape_) {
            disk_ = now.disk;
            tape_ = now.tape;
            changed = true;
        }
    }
    if (now.model != model_) {
        model_ = now.model;
        changed = true;
    }
    if (!changed) return false;
    // Each view carries the whole remembered state, not only the part that changed.
    view.model = model_;
    view.load = load_;
    view.lampsKnown = true;
    view.disk = disk_;
    view.tape = tape_;
    return true;
}

} // namespace quib
