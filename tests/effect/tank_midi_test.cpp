// Tank control (room size, hold, clearing) and MIDI control.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "tests/effect/probe.h"

namespace {

// Reads the mode parameter's display text into a zeroed buffer, so the string is terminated even
// if the call writes nothing.
std::string modeDisplay(TarnwellProbe& effect)
{
    char text[64] = {};
    effect.getParameterDisplay(kMode, text);
    return text;
}

// Checks all eight comb pairs on both channels with exact equality, so the feedback and damping
// must match bit for bit.
void expectCombs(TarnwellProbe& effect, float feedback, float damp)
{
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(effect.leftCombs[i].getfeedback(), feedback);
        EXPECT_EQ(effect.rightCombs[i].getfeedback(), feedback);
        EXPECT_EQ(effect.leftCombs[i].getdamp(), damp);
        EXPECT_EQ(effect.rightCombs[i].getdamp(), damp);
    }
}

// A value of 0.5 or more holds the tank. While it is held, the tank gain is 0 and every comb has
// feedback 1 and damping 0. On release the combs take feedback 0.7 + size × 0.28, so size 1 gives
// 0.98 and size 0 gives 0.7.
TEST(Tank, ModeThresholdAndHeldSettings)
{
    TarnwellProbe effect(nullptr);
    effect.setmode(0.49f);
    EXPECT_EQ(effect.getmode(), 0.0f);
    effect.setmode(0.5f);
    EXPECT_EQ(effect.getmode(), 1.0f);
    EXPECT_EQ(effect.tankGain, 0.0f);
    expectCombs(effect, 1.0f, 0.0f);

    effect.setroomsize(1.0f);  // waits for the hold to end
    expectCombs(effect, 1.0f, 0.0f);
    effect.setmode(0.0f);
    EXPECT_EQ(effect.tankGain, 0.015f);
    expectCombs(effect, 0.98f, 0.4f);
    effect.setroomsize(0.0f);
    expectCombs(effect, 0.7f, 0.4f);
}

// The tolerance allows for rounding when the room size is stored and read back.
TEST(Tank, RoomSizeReadsBack)
{
    TarnwellProbe effect(nullptr);
    for (float v : {0.0f, 0.25f, 0.6f, 1.0f}) {
        effect.setroomsize(v);
        EXPECT_NEAR(effect.getroomsize(), v, 1e-6f);
    }
}

// The noise first fills the tank, so the check for silence can tell whether mute cleared it.
TEST(Tank, MuteClearsOnlyAFreeTank)
{
    TarnwellProbe effect(nullptr);
    render(effect, noise(3000));
    effect.setmode(1.0f);
    effect.mute();
    EXPECT_FALSE(effect.tankSilent());
    effect.setmode(0.0f);
    effect.mute();
    EXPECT_TRUE(effect.tankSilent());
}

// With the dry path off and the tank held, what comes out is the held tail:
// new input does not reach the tank.
TEST(Tank, HeldTailIgnoresNewInput)
{
    // Both instances get the same noise, seed and parameters, so their held tanks start identical.
    // Only the input that follows differs: fresh noise for one and zeros for the other.
    TarnwellProbe fed(nullptr), silent(nullptr);
    for (TarnwellProbe* e : {&fed, &silent}) {
        e->setParameter(kDrySw, 0.0f);
        render(*e, noise(5000, 2));
        e->setParameter(kMode, 1.0f);
    }
    const Stereo tailFed = render(fed, noise(4096, 9));
    const Stereo tailSilent = render(silent, Stereo(4096));
    EXPECT_TRUE(sameBits(tailFed.left, tailSilent.left));
    EXPECT_TRUE(sameBits(tailFed.right, tailSilent.right));
    // Without this check, two silent outputs would also compare equal.
    EXPECT_NE(*std::max_element(tailSilent.left.begin(), tailSilent.left.end()), 0.0f);
}

// A host's MIDI block with its events.
struct Midi {
    // Owns the events. The pointers point into this vector, so they are rebuilt on every get()
    // because push_back may reallocate it.
    std::vector<VstMidiEvent> events;
    std::vector<VstEvent*> pointers;
    // Raw storage for the VstEvents header followed by the pointer array the host would pass.
    std::vector<char> block;

    // Returns *this so that calls chain. Status bytes such as 0x90 are stored as char, as midiData
    // holds them.
    Midi& add(int status, int data1, int data2)
    {
        VstMidiEvent e{};
        e.type = kVstMidiType;
        e.byteSize = sizeof(VstMidiEvent);
        e.midiData[0] = static_cast<char>(status);
        e.midiData[1] = static_cast<char>(data1);
        e.midiData[2] = static_cast<char>(data2);
        events.push_back(e);
        return *this;
    }
    // The result points into this object and is valid only until the next add() or get().
    VstEvents* get()
    {
        pointers.clear();
        for (VstMidiEvent& e : events)
            pointers.push_back(reinterpret_cast<VstEvent*>(&e));
        // Room for the header plus one pointer per event. The copy below writes into the header's
        // events array and on into this room.
        block.assign(sizeof(VstEvents) + pointers.size() * sizeof(VstEvent*), 0);
        auto* ev = reinterpret_cast<VstEvents*>(block.data());
        ev->numEvents = static_cast<VstInt32>(pointers.size());
        std::copy(pointers.begin(), pointers.end(), ev->events);
        return ev;
    }
};

// Takes the Midi by value, so a temporary built inline stays alive until dispatch returns.
VstIntPtr send(TarnwellProbe& effect, Midi midi)
{
    return effect.dispatch(effProcessEvents, 0, 0, midi.get());
}

TEST(MidiControl, NotesHoldTheTank)
{
    TarnwellProbe effect(nullptr);
    effect.setParameter(kMHoldSw, 1.0f);
    send(effect, Midi().add(0x90, 60, 100));
    EXPECT_EQ(effect.getmode(), 1.0f);
    send(effect, Midi().add(0x90, 60, 0));
    EXPECT_EQ(effect.getmode(), 0.0f);

    // The hold lasts while any key is down; a key that is not down changes nothing.
    send(effect, Midi().add(0x90, 60, 100).add(0x90, 64, 100).add(0x80, 60, 0));
    EXPECT_EQ(effect.getmode(), 1.0f);
    send(effect, Midi().add(0x80, 60, 64));
    EXPECT_EQ(effect.getmode(), 1.0f);
    send(effect, Midi().add(0x80, 64, 64));
    EXPECT_EQ(effect.getmode(), 0.0f);

    send(effect, Midi().add(0x99, 60, 100));  // channel 10 acts alike
    EXPECT_EQ(effect.getmode(), 1.0f);
    // MIDI hold changes the tank mode and its display without changing the host-visible parameter
    // value.
    EXPECT_EQ(modeDisplay(effect), "Hold");
    EXPECT_EQ(effect.getParameter(kMode), 0.0f);
}

// Hold and gate follow the keys that are down: a chord released key by key
// ends the note with its last key, and a release of a key that is not down
// neither ends the note nor lights the indicator.
TEST(MidiControl, KeysDownDecideHoldAndGate)
{
    // Each event in `before` goes in a block of its own. The indicator is then reset, so
    // `activity` reflects only the `last` event: 8820 when it ends the note, 0 otherwise.
    struct Case {
        const char* what;
        std::vector<std::array<int, 3>> before;  // then the indicator is cleared
        std::array<int, 3> last;
        float mode, level;
        int activity;
    };
    // The last case shows that keys are tracked by number across channels: one note-off on channel
    // 1 releases key 60 held on two channels.
    const Case cases[] = {
        {"one note", {{0x90, 60, 100}}, {0x80, 60, 0}, 0.0f, 0.0f, 8820},
        {"chord released key by key",
         {{0x90, 60, 100}, {0x90, 64, 100}, {0x90, 67, 100}, {0x80, 60, 0}, {0x80, 64, 0}},
         {0x80, 67, 0},
         0.0f,
         0.0f,
         8820},
        {"chord partly released",
         {{0x90, 60, 100}, {0x90, 64, 100}, {0x90, 67, 100}, {0x80, 60, 0}},
         {0x80, 64, 0},
         1.0f,
         1.0f,
         0},
        {"velocity 0 releases", {{0x90, 60, 100}}, {0x90, 60, 0}, 0.0f, 0.0f, 8820},
        {"a key that is not down", {{0x90, 60, 100}}, {0x80, 61, 0}, 1.0f, 1.0f, 0},
        {"a key released twice", {{0x90, 60, 100}, {0x90, 64, 100}, {0x80, 60, 0}}, {0x80, 60, 0}, 1.0f, 1.0f, 0},
        {"all notes off clears the keys",
         {{0x90, 60, 100}, {0x90, 64, 100}, {0xB0, 123, 0}},
         {0x80, 64, 0},
         0.0f,
         0.0f,
         0},
        {"the same key on two channels", {{0x90, 60, 100}, {0x91, 60, 100}}, {0x80, 60, 0}, 0.0f, 0.0f, 8820},
    };
    // A fresh instance per case keeps one case's keys from carrying into the next.
    for (const Case& c : cases) {
        TarnwellProbe effect(nullptr);
        effect.setParameter(kMHoldSw, 1.0f);
        effect.setParameter(kMLevelSw, 1.0f);
        for (const auto& e : c.before)
            send(effect, Midi().add(e[0], e[1], e[2]));
        effect.midiActivity = 0;
        send(effect, Midi().add(c.last[0], c.last[1], c.last[2]));
        EXPECT_EQ(effect.getmode(), c.mode) << c.what;
        EXPECT_EQ(effect.midiLevel, c.level) << c.what;
        EXPECT_EQ(effect.midiActivity, c.activity) << c.what;
    }
}

// Both controllers arrive on channel 4 (0xB3), so ending the note does not depend on channel 1.
TEST(MidiControl, ControllersEndTheNote)
{
    for (int controller : {123, 126}) {
        TarnwellProbe effect(nullptr);
        effect.setParameter(kMHoldSw, 1.0f);
        send(effect, Midi().add(0x90, 60, 100));
        send(effect, Midi().add(0xB3, controller, 0));
        EXPECT_EQ(effect.getmode(), 0.0f) << controller;
        EXPECT_EQ(effect.midiLevel, 0.0f);
    }
}

// Controller 1 sets room feedback only while the size switch is on. With it off, feedback stays at
// the default of 0.25 × 0.28 + 0.7.
TEST(MidiControl, WheelSetsTheRoomSize)
{
    TarnwellProbe effect(nullptr);
    send(effect, Midi().add(0xB0, 1, 127));  // switch off: nothing
    EXPECT_EQ(effect.roomFeedback, 0.25f * 0.28f + 0.7f);
    effect.setParameter(kMSizeSw, 1.0f);
    effect.midiActivity = 0;
    send(effect, Midi().add(0xB0, 1, 127));
    EXPECT_EQ(effect.roomFeedback, 0.98f);
    EXPECT_EQ(effect.midiActivity, 8820);
    // The wheel moves the feedback in force but leaves the host's room size parameter at 0.25.
    EXPECT_EQ(effect.getParameter(kRoomSize), 0.25f);
    send(effect, Midi().add(0xB0, 1, 0));
    EXPECT_EQ(effect.roomFeedback, 0.7f);
}

// With the level switch on, releasing every key closes the wet gate. Readout entries 4 and 5 go to
// 0 while entry 2 stays above 0.
TEST(MidiControl, NotesGateTheWetSignal)
{
    TarnwellProbe effect(nullptr);
    effect.setParameter(kMLevelSw, 1.0f);
    send(effect, Midi().add(0x90, 60, 100).add(0x80, 60, 0));
    EXPECT_EQ(effect.midiLevel, 0.0f);
    render(effect, noise(3000));
    float p[6];
    int flag;
    effect.getDisplayValues(p[0], p[1], p[2], p[3], p[4], p[5], flag);
    EXPECT_EQ(p[4], 0.0f);
    EXPECT_EQ(p[5], 0.0f);
    EXPECT_GT(p[2], 0.0f);
    EXPECT_FALSE(effect.tankSilent());  // the tank keeps running
    // Any velocity above 0, even 1, reopens the gate fully.
    send(effect, Midi().add(0x90, 62, 1));
    EXPECT_EQ(effect.midiLevel, 1.0f);
}

// With all switches off, a note still lights the indicator but does not hold the tank.
TEST(MidiControl, WithEverySwitchOffNotesOnlyTrackAndLight)
{
    TarnwellProbe effect(nullptr);
    effect.midiActivity = 0;
    send(effect, Midi().add(0x90, 50, 90));
    EXPECT_EQ(effect.midiActivity, 8820);
    EXPECT_EQ(effect.getmode(), 0.0f);
    send(effect, Midi().add(0x80, 50, 0));
    EXPECT_EQ(effect.midiLevel, 0.0f);
}

// Both the hold and size switches are on, so any effect these messages had would show in the mode
// or the feedback.
TEST(MidiControl, OtherMessagesChangeNothing)
{
    TarnwellProbe effect(nullptr);
    effect.setParameter(kMHoldSw, 1.0f);
    effect.setParameter(kMSizeSw, 1.0f);
    effect.midiActivity = 0;
    send(effect, Midi()
                     .add(0xE0, 0, 64)   // pitch bend
                     .add(0xC0, 5, 0)    // program change
                     .add(0xD0, 70, 0)   // channel aftertouch
                     .add(0xA0, 60, 70)  // key aftertouch
                     .add(0xB0, 7, 100)  // volume
                     .add(0xB0, 129, 0)  // not a controller number
                     .add(0xF8, 0, 0));  // clock
    EXPECT_EQ(effect.midiActivity, 0);
    EXPECT_EQ(effect.getmode(), 0.0f);
    EXPECT_EQ(effect.roomFeedback, 0.25f * 0.28f + 0.7f);
}

TEST(MidiControl, MalformedBlocksAreSkipped)
{
    TarnwellProbe effect(nullptr);
    effect.setParameter(kMHoldSw, 1.0f);
    effect.midiActivity = 0;
    // The result of this call is not checked; the direct call below must return 1.
    effect.dispatch(effProcessEvents, 0, 0, nullptr);
    EXPECT_EQ(effect.processEvents(nullptr), 1);

    Midi empty;
    EXPECT_EQ(send(effect, empty), 1);

    Midi negative;
    negative.add(0x90, 60, 100);
    VstEvents* ev = negative.get();
    // A negative count is accepted and returns 1 like any other block.
    ev->numEvents = -5;
    EXPECT_EQ(effect.processEvents(ev), 1);

    Midi withNull;
    withNull.add(0x90, 60, 100).add(0x90, 61, 100);
    ev = withNull.get();
    ev->events[0] = nullptr;
    EXPECT_EQ(effect.processEvents(ev), 1);
    // A null entry is skipped without abandoning the rest of the block.
    EXPECT_EQ(effect.midiActivity, 8820);  // the second event was acted on

    Midi notMidi;
    notMidi.add(0xB0, 123, 0);
    notMidi.events[0].type = 6;  // a SysEx event
    send(effect, notMidi);
    EXPECT_EQ(effect.getmode(), 1.0f);  // not read as the all-notes-off it would be
}

}  // namespace
