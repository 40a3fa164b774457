// Nothing on the audio thread allocates: processing with parameter, note and
// MIDI events, flushing, resetting; at the tank's rate and at rates where the
// Refined engine resamples its wet path, and with the Original engine there.
#include <gtest/gtest.h>

#include "clap/abi/params.h"
#include "engine/parameters.h"
#include "hosts/clap/instance.h"
#include "tests/clap/host_fixture.h"
#include "tests/clap/vst_reference.h"
#include "tests/host/allocation_trap.h"

namespace claptest {
namespace {

using ClapAllocation = HostFixture;

// A fresh instance per case keeps one rate's processing state out of the next; only allocations
// counted between the two reads of the trap's total fail the case.
TEST_F(ClapAllocation, TheAudioThreadAllocatesNothing)
{
    if (!allocation_trap::available())
        GTEST_SKIP() << "the sanitizers own the allocator";
    const struct {
        double rate;
        double engine;  // 0 Refined, 1 Original
    } cases[] = {{44100.0, 0.0}, {48000.0, 0.0}, {96000.0, 0.0}, {8000.0, 0.0}, {384000.0, 0.0}, {48000.0, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, engine " << c.engine);
        Instance instance(library, host);
        ASSERT_TRUE(instance.ok());
        ASSERT_TRUE(instance.activate(c.rate, 1, 4096));
        ASSERT_TRUE(instance.startProcessing());
        const auto* params = instance.extension<clap_plugin_params>(kClapExtParams);

        const Stereo input = burst(4096, 4096);
        Stereo output(4096);
        const float* in[2] = {input.left.data(), input.right.data()};
        float* out[2] = {output.left.data(), output.right.data()};
        EventList events;
        // Index kNumParams lies past the indices the loop below cycles through and carries the
        // engine choice, sent at frame 0 so the whole block runs on it.
        events.paramValue(0, kNumParams, c.engine);
        // One parameter changes every 97 frames, to a value in ninths: t = 194 gives parameter 2
        // (where kNumParams exceeds 2) and (194 % 10) / 9 = 4/9.
        for (std::uint32_t t = 0; t < 4096; t += 97)
            events.paramValue(t, (t / 97) % kNumParams, (t % 10) / 9.0);
        events.paramValue(0, kMHoldSw, 1.0).paramValue(0, kMSizeSw, 1.0);
        events.note(kClapEventNoteOn, 10, 60).midi(20, 0xB0, 1, 64).note(kClapEventNoteOff, 3000, 60);
        // Controller 123 is MIDI's all-notes-off; the mode change lands on the block's last frame.
        events.midi(4000, 0xB0, 123, 0).paramValue(4095, kMode, 1.0);
        OutputEvents pushed;

        const long before = allocation_trap::allocations();
        instance.audio().run([&] {
            allocation_trap::Watch watch;
            // The same events go with each block size, including the 1- and 64-frame blocks that
            // are shorter than most event times, and each such block is followed by one with no
            // events.
            for (std::uint32_t frames : {4096u, 1u, 64u, 4096u}) {
                instance.processHere(in, out, frames, events, &pushed);
                instance.processHere(in, out, frames, EventList(), &pushed);
            }
            // flush and reset are audio-thread calls as well, so they run under the same watch.
            params->flush(instance.plugin(), events.list(), pushed.list());
            instance.plugin()->reset(instance.plugin());
        });
        EXPECT_EQ(allocation_trap::allocations() - before, 0);
    }
}

}  // namespace
}  // namespace claptest
