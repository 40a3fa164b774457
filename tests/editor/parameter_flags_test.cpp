// The flags that tell the panel which values changed: each set flag is taken
// once, in index order, whichever word it sits in.
#include <gtest/gtest.h>

#include <vector>

#include "editor/parameter_flags.h"

namespace {

std::vector<int> taken(ParameterFlags& flags)
{
    std::vector<int> indices;
    flags.take([&](int index) { indices.push_back(index); });
    return indices;
}

TEST(ParameterFlags, TakesWhatWasSetOnceInOrder)
{
    ParameterFlags flags;
    EXPECT_TRUE(taken(flags).empty());
    for (int index : {kNumParams - 1, 0, 5, 5})
        flags.set(index);
    EXPECT_EQ(taken(flags), (std::vector<int>{0, 5, kNumParams - 1}));
    EXPECT_TRUE(taken(flags).empty());
}

TEST(ParameterFlags, SetAllIsEveryParameterAndNoMore)
{
    ParameterFlags flags;
    flags.setAll();
    std::vector<int> every;
    for (int index = 0; index < kNumParams; ++index)
        every.push_back(index);
    EXPECT_EQ(taken(flags), every);
    flags.setAll();
    flags.clear();
    EXPECT_TRUE(taken(flags).empty());
}

}  // namespace
