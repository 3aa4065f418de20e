#pragma once
// What the status bar shows (model badge, load, DISK/TAPE lamps) and the
// memory that keeps the emulation thread from posting anything unless one of
// them changed. No Qt here: MainStatusBar reads the facts and posts the
// views; the rules are plain so they can be tested and measured alone.
#include <cstdint>
#include <string>

#include "machine/machine_state.h"

namespace quib {

// One update for the status bar's parts.
struct StatusView {
    MachineModel model = 0;
    int load = -1;           // percent; -1 leaves the load text as it is
    bool lampsKnown = false; // disk and tape below are meaningful
    bool disk = false;
    bool tape = false;
};

// The state the parts follow, read at one moment.
struct StatusFacts {
    bool shown = true;   // bStatus on, not in full screen, a counter to measure with
    bool running = true; // the emulation is not paused
    MachineModel model = 0;
    bool disk = false; // +3 disk motor
    bool tape = false; // trap load, or a TZX playing its data
};

// The model and the lamps as the machine has them now. Read with the machine
// lock held, or on the thread that runs the machine.
StatusFacts ReadMachineStatus(const MachineState& m);

// The second's frame time as a share of the second, capped at 99.
unsigned LoadPercent(uint64_t busyTicks, uint64_t counterFrequency);
// "07%": two digits and a percent sign.
std::string LoadText(unsigned percent);
inline constexpr const char* kInitialLoadText = "99%";

// While fast-forwarding the load figure shows the speed reached instead: a
// load of kSpeedLoad + n stands for n percent of the normal speed.
inline constexpr int kSpeedLoad = 1000;
// n frames in a second of 50: "x4.2".
std::string SpeedText(unsigned percentOfNormal);
// The figure the load part shows, as text: a load or a speed.
std::string LoadOrSpeedText(int load);

// The remembered values: what was last reported. Owned by one thread.
class StatusMemory {
  public:
    // Compares `now` (and `load`, a percent or -1 for none) with what was
    // reported last. The load and the lamps count only while running; the
    // model always; nothing at all while the bar is not shown. When something
    // changed it is remembered and `view` gets the whole state to show.
    bool refresh(const StatusFacts& now, int load, StatusView& view);

  private:
    int load_ = -1;
    bool disk_ = false;
    bool tape_ = false;
    MachineModel model_ = 0; // no model yet: the first refresh reports one
};

} // namespace quib
