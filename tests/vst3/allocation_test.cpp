// The processor's audio path allocates nothing, with every kind of change in
// the call.
#include <gtest/gtest.h>

#include "engine/parameters.h"
#include "tests/host/allocation_trap.h"
#include "tests/vst3/instance.h"
#include "vst3/parameter_ids.h"

using namespace vst3;
using vst3test::Instance;
using vst3test::Stereo;

namespace {

// The format's, not the engine's table entry.
using vst3::ParameterInfo;

TEST(Vst3Realtime, ProcessAllocatesNothing)
{
    if (!allocation_trap::available())
        GTEST_SKIP() << "the sanitizer owns malloc in this build";
    vst3test::Module module(TARNWELL_VST3_BINARY);
    ASSERT_TRUE(module.ok()) << module.error();
    Instance plugin(module);
    ASSERT_TRUE(plugin.ok());
    const Stereo in = vst3test::testSignal(4096);
    Stereo out = vst3test::silence(4096);
    // Reserved before the watch so queuing events inside it does not grow the vector, which would
    // count as an allocation.
    plugin.events.events.reserve(16);

    // Taken before the watch so the difference counts only what happens inside the loop.
    const long before = allocation_trap::allocations() + allocation_trap::releases();
    {
        allocation_trap::Watch watch;
        for (int32 block : {1, 64, 512, 4096}) {
            plugin.changes.add(kProgramId, 0, 6.0 / 9.0);
            // block / 2 and block - 1 put changes mid-block and on the last sample; with block 1
            // both land at offset 0.
            plugin.changes.add(kRoomSize, block / 2, 0.8);
            plugin.changes.add(kMHoldSw, 0, 1.0);
            plugin.changes.add(kBypassId, 0, 1.0);  // a crossfade each way
            plugin.changes.add(kBypassId, block - 1, 0.0);
            plugin.changes.add(1002, 0, 0.5);  // the mod wheel's parameter
            plugin.events.noteOn(0, 60, 0.8f);
            plugin.events.noteOff(block - 1, 60);
            plugin.process(in, out, 0, block);
            // getTailSamples runs inside the watch as well, so it must not allocate either.
            plugin.processor->getTailSamples();
        }
    }
    EXPECT_EQ(allocation_trap::allocations() + allocation_trap::releases() - before, 0);
}

}  // namespace
