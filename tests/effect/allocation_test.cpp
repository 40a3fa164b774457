// Nothing on the audio path, nor in parameter changes and the display read-out,
// allocates: every allocation function of this binary is counted.
#include <gtest/gtest.h>

#include <limits>

#include "tests/effect/probe.h"
#include "tests/host/allocation_trap.h"

namespace {

TEST(Allocation, NoneWhileProcessingOrChangingParameters)
{
    if (!allocation_trap::available())
        GTEST_SKIP() << "the sanitizer owns malloc in this build";
    // The effect, the input noise, the output buffer and a one-note MIDI event are all built
    // before counting starts, so their own allocations never enter the totals.
    TarnwellProbe effect(nullptr);
    Stereo in = noise(4096, 3);
    Stereo out(4096);
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = sizeof note;
    // Status byte 0x90 is a note-on on the first channel, here for key 60 at velocity 100.
    note.midiData[0] = static_cast<char>(0x90);
    note.midiData[1] = 60;
    note.midiData[2] = 100;
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&note);
    float p[6];
    int flag;

    // Counting works at all.
    long before = allocation_trap::allocations() + allocation_trap::releases();
    {
        allocation_trap::Watch watch;
        int* volatile kept = new int(1);  // volatile: the pair cannot be optimised away
        delete kept;
    }
    // One new and one delete inside a Watch must count as exactly two, or the zero below would
    // prove nothing.
    ASSERT_EQ(allocation_trap::allocations() + allocation_trap::releases() - before, 2);

    before = allocation_trap::allocations() + allocation_trap::releases();
    // This Watch is left open to the end of the test, so everything that follows is counted.
    allocation_trap::Watch watch;
    // Both programs set every parameter and turn on both switches, then run each block size
    // through both process calls and the read-out; 4096 is the largest block the buffers hold.
    for (VstInt32 program : {0, 6}) {
        for (VstInt32 index = 0; index < kNumParams; ++index)
            effect.setParameter(index, kFactoryPrograms[program].values[index]);
        effect.setParameter(kMHoldSw, 1.0f);
        effect.setParameter(kMSizeSw, 1.0f);
        for (VstInt32 block : {1, 64, 512, 4096}) {
            effect.processEvents(&events);
            effect.processReplacing(in.ptrs(), out.ptrs(), block);
            effect.process(in.ptrs(), out.ptrs(), block);
            effect.getDisplayValues(p[0], p[1], p[2], p[3], p[4], p[5], flag);
        }
    }
    in.left[7] = std::numeric_limits<float>::quiet_NaN();  // the recovery path too
    effect.processReplacing(in.ptrs(), out.ptrs(), 512);
    // Allocations and releases are summed, so even an allocation paired with its free in the same
    // span makes this fail.
    EXPECT_EQ(allocation_trap::allocations() + allocation_trap::releases() - before, 0);
}

}  // namespace
