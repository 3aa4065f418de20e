/*
 * Brings the machine to its reset state and keeps the model's ROMs, traps, timing and contention
 * consistent across resets, model changes and timing changes. Each path orders its steps so that
 * LoadRoms, which drops the trapped fetch copy, always comes before SetRomTraps.
 */
#include "machine/reset.h"

#include "machine/contention.h"
#include "machine/ports.h"
#include "machine/roms.h"
#include "sound/sound_frame.h"
#include "tape/rom_traps.h"
#include "video/border.h"

namespace quib {

const uint8_t kDefaultAyRegisters[16] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF,
                                         0x08, 0x08, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00};

namespace {

void mapSlotZero(MachineState& m) {
    MapPage(m.memory, 0, m.model < Model128 ? 11 : 8);
}

} // namespace

void ResetMachine(MachineState& m) {
    ++m.machineChanges;
    for (unsigned r = 0; r < 16; ++r) m.ports.ay[r] = kDefaultAyRegisters[r];
    ReleaseAllKeys(m.keyboard);

    Z80State& s = m.cpu;
    s.IM = 0, s.IFF1 = s.IFF2 = 0, s.I = 0, s.R = 0, s.rBit7 = 0;
    s.AF = s.BC = s.DE = s.HL = s.IX = s.IY = s.SP = 0;
    s.AF_ = s.BC_ = s.DE_ = s.HL_ = 0;
    s.PC = 0;
    s.halted = 0;

    m.ports.ula = 0, m.ports.paging128 = 0, m.ports.pagingPlus3 = 0, m.ports.aySelect = 0;
    m.kempstonByte.store(0);

    // An unknown model keeps the previous timing, but contention is still rebuilt from it.
    if (const ModelInfo* info = FindModel(m.model))
        m.timing = TimingFor(info->timing, m.bLateTiming);
    // Setting the contended banks before the slots are mapped below lets each new mapping take the
    // right contention flag.
    SetContendedBanks(m.memory, m.timing.contendedBanks);
    BuildContentionTable(m);
    m.gateArrayLatch = GateArrayLatch{};

    // The 48K and + start with page 11 in slot 0; the 128 and later models start with page 8.
    mapSlotZero(m);
    MapPage(m.memory, 1, 5);
    MapPage(m.memory, 2, 2);
    MapPage(m.memory, 3, 0);
    m.screenOffset = kNormalScreenOffset;
    ResetSound(m); // the AY at power-on, output remade for the frame length

    InstallPortHandlers(m);
    InstallTrapService(m);
    if (m.disk.drivesChanged) m.disk.drivesChanged(m);
}

void ResetCommand(MachineState& m, bool romTraps) {
    ResetMachine(m);
    // ResetMachine leaves ROM alone, so the images are loaded after it and the traps are put in
    // last, over the fresh copy.
    LoadRoms(m);
    SetRomTraps(m, romTraps);
    // Two entries, so the next full-screen frame draws its whole border.
    ResetBorderChangeList(m.video.border, BorderColour(m));
}

void ResetCommand(MachineState& m) {
    ResetCommand(m, m.tape.bRomTraps);
}

bool ChangeModel(MachineState& m, MachineModel model, bool applyNow) {
    if (!IsKnownModel(model)) return false;
    m.iZXModel = model;
    if (applyNow) {
        m.model = model;
        LoadRoms(m);
        SetRomTraps(m, m.tape.bRomTraps);
        // The reset comes after the ROMs here; it changes no ROM, so the traps just put in survive
        // it.
        ResetMachine(m);
    }
    return true;
}

void SetLateTiming(MachineState& m, bool late) {
    // The flag is stored even when the model is unknown, so the next reset of a known model still
    // uses it.
    if (m.bLateTiming == late) return;
    m.bLateTiming = late;
    const ModelInfo* info = FindModel(m.model);
    if (!info) return;
    m.timing = TimingFor(info->timing, late);
    BuildContentionTable(m);
}

void FillStartupScreen(MachineState& m) {
    uint8_t* screen = m.displayedScreen();
    uint32_t state = 0;
    for (uint32_t i = 0; i < kScreenBytes; ++i) {
        // The state starts at zero on every call, so the noise is the same on each start. The
        // first state is 2531011; shifted down 16 bits that gives 38, and 38/256 is 0. Each byte
        // lies in 0-127, so bit 7 is always clear.
        state = state * 214013u + 2531011u;
        screen[i] = uint8_t(((state >> 16) & 0x7FFF) / 256);
    }
}

} // namespace quib
