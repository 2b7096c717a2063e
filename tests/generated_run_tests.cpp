// The whole program on generated clipboards: a fixed run of seeds, each a clipboard with its faults and answers,
// and every promise of the run checked after it. A failing seed prints what it made, to become a row of a table.
#include <gtest/gtest.h>

#include "tests/generated_clipboard.h"
#include "tests/run_promises.h"

namespace {

// Enough seeds to reach every kind of clipboard and fault many times over, in a few seconds.
constexpr std::uint64_t seeds = 3000;
// The failures printed in full; the rest are counted.
constexpr int shownFailures = 5;

TEST(GeneratedRuns, KeepEveryPromise)
{
    int failures = 0;
    for (std::uint64_t seed = 1; seed <= seeds; ++seed) {
        Choices choices = ChoicesFromSeed(seed);
        const GeneratedClipboard clipboard = GenerateClipboard(choices);
        const std::vector<std::string> broken = RunAndCheckPromises(clipboard);
        if (broken.empty() || ++failures > shownFailures)
            continue;
        std::string promises;
        for (const std::string& promise : broken)
            promises += "  broken: " + promise + "\n";
        ADD_FAILURE() << Describe(clipboard) << promises;
    }
    EXPECT_EQ(failures, 0) << "of " << seeds << " seeds";
}

} // namespace
