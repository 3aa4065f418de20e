#pragma once
// RZX input recordings as files: the header, the creator, the snapshot blocks
// and the input blocks of frames (fetch count and the bytes every port read
// returned). The player (files/rzx_player.h) replays what ParseRzx reads; the
// recorder (files/rzx_recorder.h) writes with BuildRzx.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quib {

// One frame: the instruction fetches that end it and its port reads, which
// lie in the block's values from firstValue on. A repeat frame points at the
// values of the frame before it.
struct RzxFrame {
    uint16_t fetches = 0;
    uint16_t readCount = 0;
    uint32_t firstValue = 0;
};

struct RzxInputBlock {
    uint32_t initialT = 0; // T-state in the frame where the first frame starts
    std::vector<RzxFrame> frames;
    std::vector<uint8_t> values;
};

// A machine state carried in the recording: the bytes of an SZX, Z80 or SNA
// file, inflated.
struct RzxSnapshot {
    std::string extension; // lower case, without the dot
    std::vector<uint8_t> bytes;
};

// The blocks that matter for playing, in file order.
struct RzxBlock {
    bool isSnapshot = false;
    size_t index = 0; // into snapshots or inputs
};

struct RzxRecording {
    std::string creator; // "name major.minor"
    std::vector<RzxSnapshot> snapshots;
    std::vector<RzxInputBlock> inputs;
    std::vector<RzxBlock> order;
    // The file was cut short inside an input block: the frames before the
    // cut are kept, and playback stops after them.
    bool truncated = false;

    size_t frameCount() const;
};

enum class RzxParseResult {
    Ok,
    NotRzx,    // no RZX signature or an unknown major version
    Damaged,   // a block runs past the end, is too short, or does not inflate
    External,  // a snapshot block names an external file
    Protected, // an input block is encrypted
};

// Reads a whole recording. Anything but Ok leaves `out` empty. A file cut
// short inside its last input block is Ok, with the whole frames before the
// cut and `truncated` set.
RzxParseResult ParseRzx(std::span<const uint8_t> file, RzxRecording& out);

// The user's words for a refusal.
const char* RzxProblem(RzxParseResult result);

// The recording as a version 0.13 file: the creator, then each snapshot
// (compressed) and input block (frames compressed, repeated reads written
// as repeat markers) in order.
std::vector<uint8_t> BuildRzx(const RzxRecording& recording);

} // namespace quib
