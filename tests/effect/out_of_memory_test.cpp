// When memory runs out while an instance is being made, at whichever
// allocation it happens, the entry point answers null and leaves nothing
// behind; with enough memory the instance works.
#include <gtest/gtest.h>

#include "tests/host/allocation_trap.h"
#include "tests/host/test_host.h"

namespace {

TEST(OutOfMemory, EveryFailedAllocationGivesNullAndLeavesNothing)
{
    if (!allocation_trap::available())
        GTEST_SKIP() << "the sanitizer owns malloc in this build";
    testhost::PluginLibrary library(TARNWELL_PLUGIN_PATH);
    ASSERT_TRUE(library.isLoaded()) << library.error();
    // Once without a limit: what a first instance sets up for the process stays.
    AEffect* warm = library.instantiate(testhost::quietHostCallback);
    ASSERT_NE(warm, nullptr);
    testhost::closeEffect(warm);
    // And once with memory out for a moment: the failure's exception comes from
    // the runtime's emergency pool, whose lock mingw's runtime makes on first
    // use, with an allocation of its own. Were that first use below, the lock
    // would fail too and throw again, without end.
    {
        allocation_trap::Watch briefly(0, 2);
        EXPECT_EQ(library.instantiate(testhost::quietHostCallback), nullptr);
    }

    long failures = 0;
    for (long allowed = 0;; ++allowed) {
        const long allocatedBefore = allocation_trap::allocations();
        const long releasedBefore = allocation_trap::releases();
        AEffect* effect = nullptr;
        {
            allocation_trap::Watch watch(allowed);
            effect = library.instantiate(testhost::quietHostCallback);
            if (effect) {
                // It got all it needed: it works, and closing gives it all back.
                testhost::dispatch(effect, effMainsChanged, 0, 1);
                float in[64] = {0.5f}, out[2][64];
                float* inputs[2] = {in, in};
                float* outputs[2] = {out[0], out[1]};
                effect->processReplacing(effect, inputs, outputs, 64);
                EXPECT_EQ(out[0][0], out[0][0]);
                testhost::closeEffect(effect);
            }
        }
        EXPECT_EQ(allocation_trap::allocations() - allocatedBefore, allocation_trap::releases() - releasedBefore)
            << "with " << allowed << " allocations allowed";
        if (effect)
            break;
        ++failures;
        ASSERT_LT(allowed, 10000) << "construction never succeeds";
    }
    std::printf("out of memory: construction failed cleanly at each of its %ld allocations\n", failures);
    // The instance, the pre-delays' and the filters' storage, the panel.
    EXPECT_GE(failures, 5);
}

}  // namespace
