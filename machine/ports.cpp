#include "machine/ports.h"

#include "machine/idle_bus.h"
#include "sound/ay.h"
#include "sound/beeper.h"
#include "tape/tzx_player.h"
#include "video/beam_picture.h"
#include "video/border.h"

namespace quib {

const uint8_t kAyWriteMasks[16] = {0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF,
                                   0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF};

namespace {

// +2A/+3 special configurations: the pages of slots 0-3 for bits 2-1 of 0x1FFD.
constexpr uint8_t kSpecialPages[4][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {4, 5, 6, 3}, {4, 7, 6, 3}};

constexpr uint8_t kPagingLock = 0x20;

// The T-state an OUT reaches its port: T2 of the I/O cycle that ends at cpu.tstate.
uint32_t portWriteTime(const MachineState& m) {
    const uint32_t t = m.cpu.tstate;
    return t > kPortWriteBeforeEnd ? t - kPortWriteBeforeEnd : 0;
}

bool isLocked(const MachineState& m) {
    return (m.ports.paging128 & kPagingLock) != 0;
}

// Normal +2A/+3 paging: ROM from both latches, banks 5 and 2, and the
// 128 latch's bank at the top.
void mapPlus3Normal(MachineState& m) {
    const unsigned rom = ((m.ports.pagingPlus3 >> 2) & 1) * 2 + ((m.ports.paging128 >> 4) & 1);
    MapPage(m.memory, 0, 8 + rom);
    MapPage(m.memory, 1, 5);
    MapPage(m.memory, 2, 2);
    MapPage(m.memory, 3, m.ports.paging128 & 7);
}

void writePlus3Paging(MachineState& m, uint8_t value) {
    if (isLocked(m)) return;
    m.ports.pagingPlus3 = value;
    if (value & 1) {
        const uint8_t* pages = kSpecialPages[(value >> 1) & 3];
        for (unsigned slot = 0; slot < 4; ++slot) MapPage(m.memory, slot, pages[slot]);
    } else {
        mapPlus3Normal(m);
    }
}

void write128Paging(MachineState& m, uint8_t value) {
    if (isLocked(m)) return;
    // The beam reads the other screen from here on.
    if ((value ^ m.ports.paging128) & 0x08) CatchUpPicture(m, portWriteTime(m));
    m.ports.paging128 = value;
    m.screenOffset = (value & 0x08) ? kShadowScreenOffset : kNormalScreenOffset;
    if (m.ports.pagingPlus3 & 1) return; // special paging holds the slots
    if (m.model >= ModelPlus2A) {
        mapPlus3Normal(m);
    } else {
        MapPage(m.memory, 3, value & 7);
        MapPage(m.memory, 0, (value & 0x10) ? 11 : 8);
    }
}

uint8_t readAy(const MachineState& m) {
    const unsigned r = m.ports.aySelect & 15;
    const auto& ay = m.ports.ay;
    if (r < 14) return ay[r];
    if (r == 15) return (ay[7] & 0x80) ? ay[15] : 0xFF;
    if (!(ay[7] & 0x40)) return 0xBF; // port A set to input
    const uint8_t v = ay[14];
    if (m.model < ModelPlus2A) return v & 0xBF;
    // The +2A/+3 give the high nibble ANDed with the low nibble mirrored
    // (bit 0 against bit 7 ... bit 3 against bit 4).
    const uint8_t mirrored =
        uint8_t(((v & 1) << 7) | ((v & 2) << 5) | ((v & 4) << 3) | ((v & 8) << 1));
    return uint8_t((v & 0x0F) | (v & 0xF0 & mirrored));
}

uint8_t readDisk(MachineState& m, bool data) {
    auto fn = data ? m.disk.readData : m.disk.readStatus;
    return fn ? fn(m) : 0xFF;
}

} // namespace

uint8_t PortRead(MachineState& m, uint16_t port) {
    if (!(port & 0x20)) return m.kempstonByte.load();
    if (!(port & 0x01)) {
        uint8_t v = uint8_t(~ReadKeyboard(m.keyboard, uint8_t(port >> 8), m.bMatrixEffect));
        if (!(m.ports.ula & 0x18)) v &= 0xBF;
        if (m.tape.player.playing) v = TzxPlayerRead(m, v); // the EAR signal of a TZX tape
        return v;
    }
    if (m.model >= ModelPlus2A) {
        // The gate array drives the bus only for the printer port's decoding.
        if (port & 0x02) return 0xFF;
        if (!(port & 0xF000)) return GateArrayBusRead(m); // printer port, no printer
        if (!(port & 0xE000)) return 0xFF;                // 0x1FFD reads nothing back
        if (!(port & 0xC000)) {                           // 0x2FFD / 0x3FFD
            if (m.model < ModelPlus3) return 0xFF;
            return readDisk(m, (port & 0x1000) != 0);
        }
        if (!(port & 0x8000)) return 0xFF; // 0x7FFD: the 128's read fault is put right
    }
    if ((port & 0x02) || m.model < Model128) return IdleBus(m);
    if (!(port & 0x8000)) {                        // 0x7FFD
        if (m.model == ModelPentagon) return 0xFF; // a read of its own latch is not known
        // The 128's paging latch is strobed by reads as well as writes: it
        // takes whatever the idle bus carries.
        const uint8_t v = IdleBus(m);
        write128Paging(m, v);
        return v;
    }
    // 0xBFFD: the 128's AY is not read there, so the bus floats; the +2A/+3
    // answer with the selected register as at 0xFFFD.
    if (!(port & 0x4000) && m.model < ModelPlus2A) return IdleBus(m);
    return readAy(m);
}

void PortWrite(MachineState& m, uint16_t port, uint8_t value) {
    if (!(port & 0x01)) {
        RecordBeeperLevel(m, (value >> 4) & 1, m.cpu.tstate);
        RecordBorderChange(m.video.border, value & 7, portWriteTime(m));
        m.ports.ula = value;
        return;
    }
    if ((port & 0x02) || m.model < Model128) return;

    if (m.model >= ModelPlus2A) {
        if (!(port & 0xF000)) return; // printer data: no printer attached
        if (!(port & 0xE000)) return writePlus3Paging(m, value);
        if (!(port & 0xC000)) { // 0x2FFD / 0x3FFD
            if (m.model >= ModelPlus3 && (port & 0x1000) && m.disk.writeData)
                m.disk.writeData(m, value);
            return;
        }
    }
    if (!(port & 0x8000)) return write128Paging(m, value);
    if (!(port & 0x4000)) {
        const unsigned r = m.ports.aySelect & 15;
        m.ports.ay[r] = value & kAyWriteMasks[r];
        RecordAyWrite(m, r, value, m.cpu.tstate);
        return;
    }
    m.ports.aySelect = value;
}

void InstallPortHandlers(MachineState& m) {
    m.hooks.portRead = &PortRead;
    m.hooks.portWrite = &PortWrite;
}

} // namespace quib
