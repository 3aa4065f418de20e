// The CP/M instruction exercisers on the bare core: every group must print OK.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tools/cpm/cpm_machine.h"

namespace quib {
namespace {

std::string runExerciser(const char* file, const HandlerSet& set) {
    std::ifstream f(std::string(QUIB_TESTDATA_DIR) + "/z80/zex/" + file, std::ios::binary);
    std::vector<uint8_t> program{std::istreambuf_iterator<char>(f), {}};
    EXPECT_EQ(program.size(), 8704u) << file;
    auto cpm = MakeCpmMachine(program, set);
    EXPECT_TRUE(RunCpm(*cpm, 2000000)) << file << " did not finish";
    return cpm->output;
}

void expectAllGroupsOk(const std::string& out) {
    EXPECT_NE(out.find("Tests complete"), std::string::npos) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    size_t groups = 0;
    for (size_t p = out.find("OK"); p != std::string::npos; p = out.find("OK", p + 2)) ++groups;
    EXPECT_EQ(groups, 67u) << out;
}

TEST(Exercisers, ZexdocPassesEveryGroup) {
    expectAllGroupsOk(runExerciser("zexdoc.com", PlainSet));
}

// zexall checks bits 5 and 3 as well; run it on the contended set, which must
// behave the same when nothing is contended.
TEST(Exercisers, ZexallPassesEveryGroup) {
    expectAllGroupsOk(runExerciser("zexall.com", ContendedSet));
}

} // namespace
} // namespace quib
