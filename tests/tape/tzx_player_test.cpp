// The signal player: the edges each kind of block gives, pauses, stops, flow
// control, and tapes that point outside themselves.
#include <gtest/gtest.h>
#include <zlib.h>

#include "tape/tzx_player.h"
#include "tests/tape/tape_fixture.h"

namespace quib::test {
namespace {

constexpr int64_t kMs48 = 69888 / 20; // one millisecond on the 48K, as the player counts it

// Expected pulse lengths of bytes sent most significant bit first.
void addBits(std::vector<int64_t>& pulses, const Bytes& data, unsigned bitCount, int64_t zero,
             int64_t one) {
    for (unsigned i = 0; i < bitCount; ++i) {
        const bool bit = (data[i / 8] >> (7 - i % 8)) & 1;
        pulses.push_back(bit ? one : zero);
        pulses.push_back(bit ? one : zero);
    }
}

// Plays the whole tape; the first entry of the result is the level at 0.
std::vector<Edge> play(const Bytes& tzx, int64_t until = 40'000'000,
                       MachineModel model = Model48K) {
    Deck d(tzx, model);
    return d.record(0, until);
}

TEST(TzxPlayer, StandardBlocksGivePilotSyncAndBitsMostSignificantFirst) {
    for (uint8_t flag : {0x00, 0xFF}) {
        const Bytes data = {flag, 0xA5, 0x3C};
        const std::vector<Edge> edges = play(TzxFile().standard(data).bytes);
        std::vector<int64_t> expected(flag == 0 ? 8064 : 3220, 2168);
        expected.push_back(667);
        expected.push_back(735);
        addBits(expected, data, 24, 855, 1710);
        // The first pulse is measured from the start of the block (time 0).
        EXPECT_EQ(pulseLengths(edges), expected) << "flag " << int(flag);
        EXPECT_EQ(edges.front().level, 0);
    }
}

TEST(TzxPlayer, TurboBlocksPlayOnlyTheUsedBitsOfTheLastByte) {
    const struct {
        uint8_t usedBits;
        unsigned bits;
    } cases[] = {{8, 16}, {3, 11}, {0, 8}, {200, 16}};
    const Bytes data = {0xC3, 0xFF};
    for (const auto& c : cases) {
        TzxFile::Turbo t;
        t.pilot = 100, t.pilotCount = 2, t.sync1 = 10, t.sync2 = 20, t.zero = 30, t.one = 60;
        t.usedBits = c.usedBits;
        const std::vector<Edge> edges = play(TzxFile().turbo(t, data).bytes);
        std::vector<int64_t> expected = {100, 100, 10, 20};
        addBits(expected, data, c.bits, 30, 60);
        EXPECT_EQ(pulseLengths(edges), expected) << "used bits " << int(c.usedBits);
        EXPECT_EQ(edges.at(1).t, 100);
    }
}

TEST(TzxPlayer, ABlockWithoutPilotStartsWithItsSync) {
    // The corpus block: no pilot, no data, a pause of one second.
    Deck d(readCorpus("robustness/turbo-zeropilot.tzx"));
    const std::vector<Edge> edges = d.record(0, 5'000'000);
    EXPECT_EQ(edges, (std::vector<Edge>{{0, 0}, {667, 1}, {667 + 735, 0}}));
    EXPECT_FALSE(d.m->tape.player.playing);
    // The pause ran out at its full length, then the tape stopped at its end.
    Deck again(readCorpus("robustness/turbo-zeropilot.tzx"));
    again.level(0);
    again.level(667 + 735 + 1000 * kMs48 - 1);
    EXPECT_TRUE(again.m->tape.player.playing);
    again.level(667 + 735 + 1000 * kMs48);
    EXPECT_FALSE(again.m->tape.player.playing);
    EXPECT_EQ(again.m->tape.tzx.position, 0u);
}

TEST(TzxPlayer, APauseHoldsTheLevelOneMillisecondThenGoesLow) {
    TzxFile::Turbo t;
    t.pilot = 100, t.pilotCount = 1, t.sync1 = 10, t.sync2 = 20, t.pauseMs = 1000;
    const Bytes tzx = TzxFile().turbo(t, {}).tone(500, 1).bytes;
    const std::vector<Edge> edges = play(tzx);
    const int64_t last = 100 + 10 + 20; // the level is high after three edges
    EXPECT_EQ(edges, (std::vector<Edge>{{0, 0},
                                        {100, 1},
                                        {110, 0},
                                        {last, 1},
                                        {last + kMs48, 0},
                                        {last + 1000 * kMs48 + 500, 1}}));
    EXPECT_EQ(1000 * kMs48, 3494000);
}

TEST(TzxPlayer, APauseBlockOfZeroStopsTheTapeUntilThePlayCommand) {
    Deck d(TzxFile().tone(100, 2).pause(0).tone(300, 1).bytes);
    EXPECT_EQ(d.record(0, 10'000), (std::vector<Edge>{{0, 0}, {100, 1}, {200, 0}}));
    EXPECT_FALSE(d.m->tape.player.playing);
    // Nothing moves while stopped.
    EXPECT_EQ(d.level(50'000), 0);
    TzxPlayStop(*d.m);
    ASSERT_TRUE(d.m->tape.player.playing);
    const std::vector<Edge> rest = d.record(60'000, 70'000);
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[1].level, 1);
    EXPECT_FALSE(d.m->tape.player.playing); // and at the end of the tape it stops, rewound
    EXPECT_EQ(d.m->tape.tzx.position, 0u);
}

TEST(TzxPlayer, OtherSignalBlocksGiveTheirPulses) {
    const struct {
        const char* what;
        Bytes tzx;
        std::vector<Edge> edges;
    } cases[] = {
        {"pure tone", TzxFile().tone(300, 3).bytes, {{0, 0}, {300, 1}, {600, 0}, {900, 1}}},
        {"pulse sequence",
         TzxFile().pulses({100, 250, 40}).bytes,
         {{0, 0}, {100, 1}, {350, 0}, {390, 1}}},
        {"pure data, 2 used bits",
         TzxFile().pureData(10, 20, 2, 0, {0x40}).bytes,
         {{0, 0}, {10, 1}, {20, 0}, {40, 1}, {60, 0}}},
        {"direct recording 1,1,0: high for two samples, then low",
         TzxFile().direct(100, 3, 0, {0xC0}).bytes,
         {{0, 1}, {200, 0}}},
        {"direct recording without samples", readCorpus("robustness/empty-drb.tzx"), {{0, 0}}},
        {"a pure tone of no pulses", TzxFile().tone(300, 0).tone(50, 1).bytes, {{0, 0}, {50, 1}}},
    };
    for (const auto& c : cases) EXPECT_EQ(play(c.tzx), c.edges) << c.what;
}

TEST(TzxPlayer, OnlyBitSixOfThePortFollowsTheSignal) {
    Deck d(TzxFile().tone(100, 2).bytes);
    d.level(0);
    d.m->cpu.tstate = 150;        // after the first edge: the signal is high
    const uint8_t keyHeld = 0xBE; // bit 0 low: a key of the half-row pressed
    EXPECT_EQ(TzxPlayerRead(*d.m, keyHeld), 0xBE ^ 0x40);
    EXPECT_EQ(TzxPlayerRead(*d.m, 0xFF), 0xBF);
}

TEST(TzxPlayer, TheStartDelayHoldsTheFirstBlockOneSecond) {
    Deck d(TzxFile().tone(2168, 1).bytes);
    TzxPlayerStart(*d.m, true);
    const std::vector<Edge> edges = d.record(0, 4'000'000);
    EXPECT_EQ(edges, (std::vector<Edge>{{0, 0}, {3'500'000 + 2168, 1}}));
}

TEST(TzxPlayer, ReadsFarApartStillFindThePlaceInTheSignalFrameAfterFrame) {
    TzxFile file;
    file.standard({0xFF, 0x12, 0x34, 0x56, 0x78, 0x9A}, 100).tone(1000, 200);
    Deck dense(file.bytes);
    Deck sparse(file.bytes);
    constexpr int64_t frame = 69888;
    int samples = 0, high = 0;
    for (int64_t f = 0; f < 120; ++f) {
        // The sparse reader reads the port once every two frames, at a time
        // that wanders through the frame; the frame end rebases the time.
        if (f % 2 == 0) {
            const int64_t inFrame = (f * 7919) % frame;
            sparse.m->cpu.tstate = uint32_t(inFrame);
            const int level = (TzxPlayerRead(*sparse.m, 0) >> 6) & 1;
            EXPECT_EQ(level, dense.level(f * frame + inFrame)) << "frame " << f;
            ++samples, high += level;
        }
        TzxPlayerFrameEnd(*sparse.m);
    }
    EXPECT_EQ(samples, 60);
    EXPECT_GT(high, 5); // the samples saw both levels
    EXPECT_LT(high, 55);
}

TEST(TzxPlayer, FlowControlRepeatsJumpsCallsAndStops) {
    const struct {
        const char* what;
        Bytes tzx;
        MachineModel model;
        std::vector<int64_t> pulses; // from the start, between edges
        bool stops;                  // the tape ends before the last block
    } cases[] = {
        {"a loop plays its blocks the given number of times",
         TzxFile().loopStart(3).tone(100, 1).loopEnd().tone(50, 1).bytes,
         Model48K,
         {100, 100, 100, 50},
         false},
        {"a loop of 0 or 1 passes plays once",
         TzxFile().loopStart(0).tone(100, 1).loopEnd().loopStart(1).tone(70, 1).loopEnd().bytes,
         Model48K,
         {100, 70},
         false},
        {"a loop end outside a loop is stepped over",
         TzxFile().tone(100, 1).loopEnd().tone(50, 1).bytes,
         Model48K,
         {100, 50},
         false},
        {"a jump skips blocks",
         TzxFile().jump(2).tone(100, 1).tone(50, 1).bytes,
         Model48K,
         {50},
         false},
        {"a jump goes back",
         TzxFile().jump(3).tone(100, 1).jump(2).jump(-2).tone(50, 1).bytes,
         Model48K,
         {100, 50},
         false},
        {"a call plays its blocks and comes back",
         TzxFile().call({2, 4}).jump(5).tone(100, 1).ret().tone(200, 1).ret().tone(300, 1).bytes,
         Model48K,
         {100, 200, 300},
         false},
        {"a return outside a call is stepped over",
         TzxFile().ret().tone(100, 1).bytes,
         Model48K,
         {100},
         false},
        {"a call inside a called block is stepped over",
         TzxFile().call({2}).jump(4).call({1}).tone(100, 1).ret().tone(300, 1).bytes,
         Model48K,
         {100, 300},
         false},
        {"stop in 48K mode stops the 48K",
         TzxFile().tone(100, 2).stopIf48K().tone(50, 1).bytes,
         Model48K,
         {100, 100},
         true},
        {"stop in 48K mode stops the +",
         TzxFile().tone(100, 2).stopIf48K().tone(50, 1).bytes,
         ModelPlus,
         {100, 100},
         true},
        {"stop in 48K mode does not stop the 128",
         TzxFile().tone(100, 2).stopIf48K().tone(50, 1).bytes,
         Model128,
         {100, 100, 50},
         false},
        {"the corpus loop of two passes round a tone", readCorpus("robustness/loop2.tzx"), Model48K,
         std::vector<int64_t>(370, 837), false},
        {"the corpus jump over a tone", readCorpus("robustness/jump.tzx"), Model48K,
         std::vector<int64_t>(678, 303), false},
        {"the corpus empty loop", readCorpus("robustness/loop.tzx"), Model48K, {}, false},
    };
    for (const auto& c : cases) {
        Deck d(c.tzx, c.model);
        const std::vector<Edge> edges = d.record(0, 10'000'000);
        const std::vector<int64_t> pulses = pulseLengths(edges);
        EXPECT_EQ(pulses, c.pulses) << c.what;
        EXPECT_FALSE(d.m->tape.player.playing) << c.what;
        // A stop leaves the tape at the next block; the end rewinds it.
        EXPECT_EQ(d.m->tape.tzx.position != 0, c.stops) << c.what;
    }
}

TEST(TzxPlayer, TapesThatPointOutsideThemselvesEnd) {
    const struct {
        const char* what;
        Bytes tzx;
        std::vector<int64_t> pulses;
    } cases[] = {
        {"a jump past the end", TzxFile().tone(100, 1).jump(5).tone(50, 1).bytes, {100}},
        {"a jump before the start", TzxFile().tone(100, 1).jump(-2).tone(50, 1).bytes, {100}},
        {"a call to a block outside", TzxFile().tone(100, 1).call({9}).tone(50, 1).bytes, {100}},
        {"a block longer than the file",
         TzxFile().tone(100, 1).raw({0x10, 0, 0, 0xFF, 0xFF, 0xFF}).bytes,
         {100}},
        {"a block whose length is cut off", readCorpus("robustness/invalid.tzx"), {}},
        {"a cycle of blocks without a signal",
         TzxFile().tone(100, 1).text("x").jump(-1).bytes,
         {100}},
        {"a jump onto itself", TzxFile().jump(0).tone(50, 1).bytes, {}},
        {"a generalized block whose tables run past it",
         TzxFile()
             .tone(100, 1)
             .raw({0x19, 14, 0, 0, 0, 0, 0, 5, 0, 0, 0, 2, 2, 0, 0, 0, 0, 0, 0})
             .bytes,
         {100}},
    };
    for (const auto& c : cases) {
        Deck d(c.tzx);
        const std::vector<Edge> edges = d.record(0, 1'000'000);
        const std::vector<int64_t> pulses = pulseLengths(edges);
        EXPECT_EQ(pulses, c.pulses) << c.what;
        EXPECT_FALSE(d.m->tape.player.playing) << c.what;
        EXPECT_EQ(d.m->tape.tzx.position, 0u) << c.what;
    }
}

TEST(TzxPlayer, ALoopOverNextToNothingStopsTheTapeInsteadOfTheMachine) {
    // 65535 passes over 300 empty blocks and a pulse of one T-state: hundreds
    // of steps for each T-state of signal.
    TzxFile file;
    file.loopStart(65535).tone(1, 1);
    for (int i = 0; i < 300; ++i) file.text("");
    file.loopEnd().tone(100, 1);
    Deck d(file.bytes);
    const std::vector<Edge> edges = d.record(0, 1'000'000);
    EXPECT_FALSE(d.m->tape.player.playing);
    EXPECT_EQ(d.m->tape.tzx.position, 0u);
    EXPECT_LT(edges.size(), 10u);
}

Bytes zlibPacked(const Bytes& data) {
    uLongf size = compressBound(uLong(data.size()));
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, data.data(), uLong(data.size())), Z_OK);
    out.resize(size);
    return out;
}

TEST(TzxPlayer, CswRecordingsPlayTheirPulsesPackedEitherWay) {
    // At 35 kHz a sample lasts 100 T-states; a 0 introduces a 32-bit length.
    const Bytes runs = {10, 20, 0, 0x10, 0x27, 0x00, 0x00, 5};
    const std::vector<Edge> expected = {{0, 1}, {1000, 0}, {3000, 1}, {1003000, 0}};
    EXPECT_EQ(play(TzxFile().csw(35000, 1, 4, runs).bytes), expected);
    EXPECT_EQ(play(TzxFile().csw(35000, 2, 4, zlibPacked(runs)).bytes), expected);

    // Sample lengths that are no whole number of T-states do not drift.
    const std::vector<Edge> edges = play(TzxFile().csw(44100, 1, 11, Bytes(11, 1)).bytes);
    ASSERT_EQ(edges.size(), 11u);
    EXPECT_EQ(edges.back().t, 10 * 3500000 / 44100);

    // No sample rate, damaged packing, unknown packing: no signal, the tape goes on.
    for (const Bytes& silent :
         {TzxFile().csw(0, 1, 1, {5}).bytes, TzxFile().csw(35000, 2, 3, {1, 2, 3, 4}).bytes,
          TzxFile().csw(35000, 7, 1, {5}).bytes}) {
        Deck d(TzxFile(silent).tone(60, 1).bytes);
        EXPECT_EQ(d.record(0, 100'000), (std::vector<Edge>{{0, 0}, {60, 1}}));
    }
}

// A generalized data block from its parts.
Bytes generalized(uint32_t totp, uint8_t npp, uint8_t asp, const Bytes& pilotTable,
                  const Bytes& pilotStream, uint32_t totd, uint8_t npd, uint8_t asd,
                  const Bytes& dataTable, const Bytes& dataStream, uint16_t pauseMs = 0) {
    Bytes body;
    putWord(body, pauseMs), putDword(body, totp), body.push_back(npp), body.push_back(asp);
    putDword(body, totd), body.push_back(npd), body.push_back(asd);
    append(body, pilotTable), append(body, pilotStream), append(body, dataTable);
    append(body, dataStream);
    Bytes block = {0x19};
    putDword(block, uint32_t(body.size()));
    append(block, body);
    return block;
}

TEST(TzxPlayer, GeneralizedDataGivesTheSameSignalAsTheStandardBlockItDescribes) {
    const Bytes data = {0xFF, 0xA5, 0x0F};
    // Pilot: 3220 x symbol 0 (one 2168 pulse), then symbol 1 (the two sync pulses).
    Bytes pilotTable = {0};
    putWord(pilotTable, 2168), putWord(pilotTable, 0);
    pilotTable.push_back(0), putWord(pilotTable, 667), putWord(pilotTable, 735);
    Bytes pilotStream = {0};
    putWord(pilotStream, 3220);
    pilotStream.push_back(1), putWord(pilotStream, 1);
    Bytes dataTable = {0};
    putWord(dataTable, 855), putWord(dataTable, 855);
    dataTable.push_back(0), putWord(dataTable, 1710), putWord(dataTable, 1710);
    const Bytes gdb = generalized(2, 2, 2, pilotTable, pilotStream, 24, 2, 2, dataTable, data);

    const std::vector<Edge> standard = play(TzxFile().standard(data).bytes);
    const std::vector<Edge> general = play(TzxFile().raw(gdb).bytes);
    // Each pulse of a generalized block begins with its edge: the same edges,
    // one earlier (the first at the block start, none at the end of the last
    // pulse) and so with the opposite level.
    ASSERT_GT(standard.size(), 3000u);
    ASSERT_EQ(general.size(), standard.size() - 1);
    for (size_t i = 0; i < general.size(); ++i)
        ASSERT_EQ(general[i], (Edge{standard[i].t, 1 - standard[i].level})) << "edge " << i;
}

TEST(TzxPlayer, GeneralizedSymbolsSetTheLevelTheirFlagsAsk) {
    // Symbols: 0 toggles, 1 keeps the level, 2 forces low, 3 forces high; one 100 T pulse each.
    Bytes table;
    for (uint8_t flags : {0, 1, 2, 3}) table.push_back(flags), putWord(table, 100);
    Bytes stream;
    for (uint8_t symbol : {3, 3, 2, 1, 0, 0, 1}) stream.push_back(symbol), putWord(stream, 1);
    // An entry with a symbol outside the alphabet plays nothing.
    stream.push_back(9), putWord(stream, 5);
    const Bytes gdb = generalized(8, 1, 4, table, stream, 0, 0, 0, {}, {});
    EXPECT_EQ(play(TzxFile().raw(gdb).bytes),
              (std::vector<Edge>{{0, 1}, {200, 0}, {400, 1}, {500, 0}}));
}

} // namespace
} // namespace quib::test
