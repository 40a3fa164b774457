// MIDI through the VST 2 face: the host's event blocks, malformed ones too.
#include <gtest/gtest.h>

#include "tests/effect/probe.h"

namespace {

VstIntPtr send(TarnwellProbe& effect, Midi midi)
{
    return effect.dispatch(effProcessEvents, 0, 0, midi.get());
}

TEST(MidiControl, MalformedBlocksAreSkipped)
{
    TarnwellProbe effect(nullptr);
    effect.setParameter(kMHoldSw, 1.0f);
    effect.midiActivity = 0;
    effect.dispatch(effProcessEvents, 0, 0, nullptr);
    EXPECT_EQ(effect.processEvents(nullptr), 1);

    Midi empty;
    EXPECT_EQ(send(effect, empty), 1);

    Midi negative;
    negative.add(0x90, 60, 100);
    VstEvents* ev = negative.get();
    ev->numEvents = -5;
    EXPECT_EQ(effect.processEvents(ev), 1);

    Midi withNull;
    withNull.add(0x90, 60, 100).add(0x90, 61, 100);
    ev = withNull.get();
    ev->events[0] = nullptr;
    EXPECT_EQ(effect.processEvents(ev), 1);
    EXPECT_EQ(effect.midiActivity, 8820);  // the second event was acted on

    Midi notMidi;
    notMidi.add(0xB0, 123, 0);
    notMidi.events[0].type = 6;  // a SysEx event
    send(effect, notMidi);
    EXPECT_EQ(effect.getmode(), 1.0f);  // not read as the all-notes-off it would be
}

}  // namespace
