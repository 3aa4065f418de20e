#include "tools/cpm/cpm_machine.h"

namespace quib {

namespace {

constexpr uint8_t kTrapBdos = 0xFE;
constexpr uint8_t kTrapExit = 0xFF;

void cpmTrap(MachineState& m, uint8_t code) {
    auto& cpm = *static_cast<CpmMachine*>(m.hooks.user);
    Z80State& s = m.cpu;
    const PageMap& map = m.memory.map;
    if (code == kTrapExit) {
        cpm.finished = true;
        s.IFF1 = s.IFF2 = 0;
        s.PC = 0x0002; // a HALT that nothing wakes
        return;
    }
    if (code != kTrapBdos) return;
    const uint8_t function = uint8_t(s.BC);
    if (function == 2) {
        cpm.output += char(s.DE & 0xFF);
    } else if (function == 9) {
        uint16_t a = s.DE;
        for (int n = 0; n < 65536; ++n, ++a) {
            char c = char(map.readByte(a));
            if (c == '$') break;
            cpm.output += c;
        }
    }
    // Return to the caller of CALL 5: drop the RST 38 return address, then RET.
    uint16_t sp = uint16_t(s.SP + 2);
    s.PC = uint16_t(map.readByte(sp) | map.readByte(uint16_t(sp + 1)) << 8);
    s.SP = uint16_t(sp + 2);
}

} // namespace

std::unique_ptr<CpmMachine> MakeCpmMachine(const std::vector<uint8_t>& program,
                                           const HandlerSet& set) {
    auto cpm = std::make_unique<CpmMachine>();
    cpm->machine = std::make_unique<MachineState>();
    MachineState& m = *cpm->machine;
    for (unsigned slot = 0; slot < 4; ++slot) MapPage(m.memory, slot, slot);
    m.timing.intLength = 0; // nothing raises INT on this board
    m.bHighVideo = false;   // and there is no screen
    m.hooks.trapService = cpmTrap;
    m.hooks.user = cpm.get();
    SelectHandlerSet(m, &set == &ContendedSet);

    const PageMap& map = m.memory.map;
    const uint8_t low[] = {
        0xED, kTrapExit, // 0000: warm boot ends the run
        0x76,            // 0002: parking place after the end
        0x00, 0x00,
        0xFF,       // 0005: BDOS entry, RST 38
        0x00, 0xF0, // 0006: top of the TPA, read by programs as their stack
    };
    for (uint16_t a = 0; a < sizeof low; ++a) map.writeByte(a, low[a]);
    map.writeByte(0x38, 0xED);
    map.writeByte(0x39, kTrapBdos);
    for (size_t i = 0; i < program.size() && 0x100 + i < 0x10000; ++i)
        map.writeByte(uint16_t(0x100 + i), program[i]);
    m.cpu.PC = 0x0100;
    m.cpu.SP = 0xF000;
    return cpm;
}

bool RunCpm(CpmMachine& cpm, uint64_t maxFrames) {
    MachineState& m = *cpm.machine;
    for (uint64_t f = 0; f < maxFrames && !cpm.finished; ++f) {
        RunFrame(m);
        cpm.tstates += m.timing.frameLength;
    }
    return cpm.finished;
}

} // namespace quib
