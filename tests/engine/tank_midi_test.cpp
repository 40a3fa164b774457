// Tank control (room size, hold, clearing) and MIDI control, on the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "tests/engine/engine_fixture.h"
#include "yardstick/engine_probe.h"

namespace {

// The VST 2 face's block: these tests ran through it.
constexpr std::size_t kBlock = 256;

std::string modeDisplay(ProbedEngine& tested)
{
    char text[kDisplayTextSize] = {};
    tested.engine.displayText(kMode, text);
    return text;
}

void expectCombs(ProbedEngine& tested, float feedback, float damp)
{
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(tested.leftCombs[i].getfeedback(), feedback);
        EXPECT_EQ(tested.rightCombs[i].getfeedback(), feedback);
        EXPECT_EQ(tested.leftCombs[i].getdamp(), damp);
        EXPECT_EQ(tested.rightCombs[i].getdamp(), damp);
    }
}

TEST(Tank, ModeThresholdAndHeldSettings)
{
    ProbedEngine tested;
    tested.setmode(0.49f);
    EXPECT_EQ(tested.getmode(), 0.0f);
    tested.setmode(0.5f);
    EXPECT_EQ(tested.getmode(), 1.0f);
    EXPECT_EQ(tested.tankGain, 0.0f);
    expectCombs(tested, 1.0f, 0.0f);

    tested.setroomsize(1.0f);  // waits for the hold to end
    expectCombs(tested, 1.0f, 0.0f);
    tested.setmode(0.0f);
    EXPECT_EQ(tested.tankGain, 0.015f);
    expectCombs(tested, 0.98f, 0.4f);
    tested.setroomsize(0.0f);
    expectCombs(tested, 0.7f, 0.4f);
}

TEST(Tank, RoomSizeReadsBack)
{
    ProbedEngine tested;
    for (float v : {0.0f, 0.25f, 0.6f, 1.0f}) {
        tested.setroomsize(v);
        EXPECT_NEAR(tested.getroomsize(), v, 1e-6f);
    }
}

TEST(Tank, MuteClearsOnlyAFreeTank)
{
    ProbedEngine tested;
    renderAll(tested.engine, noiseSignal(3000), kBlock);
    tested.setmode(1.0f);
    tested.mute();
    EXPECT_FALSE(tested.tankSilent());
    tested.setmode(0.0f);
    tested.mute();
    EXPECT_TRUE(tested.tankSilent());
}

// With the dry path off and the tank held, what comes out is the held tail:
// new input does not reach the tank. In Original, which holds at once.
TEST(Tank, HeldTailIgnoresNewInput)
{
    ProbedEngine fed, silent;
    for (ProbedEngine* e : {&fed, &silent}) {
        e->engine.setEngineKind(EngineKind::original);
        e->setParameter(kDrySw, 0.0f);
        renderAll(e->engine, noiseSignal(5000, 2), kBlock);
        e->setParameter(kMode, 1.0f);
    }
    const Signal tailFed = renderAll(fed.engine, noiseSignal(4096, 9), kBlock);
    const Signal tailSilent = renderAll(silent.engine, Signal(4096), kBlock);
    EXPECT_TRUE(sameSignal(tailFed, tailSilent));
    EXPECT_NE(*std::max_element(tailSilent.left.begin(), tailSilent.left.end()), 0.0f);
}

// MIDI messages, each acted on at once.
struct Midi {
    std::vector<std::array<std::uint8_t, 3>> messages;

    Midi& add(int status, int data1, int data2)
    {
        messages.push_back(
            {static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(data1), static_cast<std::uint8_t>(data2)});
        return *this;
    }
};

void send(ProbedEngine& tested, const Midi& midi)
{
    for (const auto& message : midi.messages)
        tested.engine.midi(message.data(), 3);
}

TEST(MidiControl, NotesHoldTheTank)
{
    ProbedEngine tested;
    tested.setParameter(kMHoldSw, 1.0f);
    send(tested, Midi().add(0x90, 60, 100));
    EXPECT_EQ(tested.getmode(), 1.0f);
    send(tested, Midi().add(0x90, 60, 0));
    EXPECT_EQ(tested.getmode(), 0.0f);

    // The hold lasts while any key is down; a key that is not down changes nothing.
    send(tested, Midi().add(0x90, 60, 100).add(0x90, 64, 100).add(0x80, 60, 0));
    EXPECT_EQ(tested.getmode(), 1.0f);
    send(tested, Midi().add(0x80, 60, 64));
    EXPECT_EQ(tested.getmode(), 1.0f);
    send(tested, Midi().add(0x80, 64, 64));
    EXPECT_EQ(tested.getmode(), 0.0f);

    send(tested, Midi().add(0x99, 60, 100));  // channel 10 acts alike
    EXPECT_EQ(tested.getmode(), 1.0f);
    EXPECT_EQ(modeDisplay(tested), "Hold");
    EXPECT_EQ(tested.engine.getParameter(kMode), 0.0f);
}

// Hold and gate follow the keys that are down: a chord released key by key
// ends the note with its last key, and a release of a key that is not down
// neither ends the note nor lights the indicator.
TEST(MidiControl, KeysDownDecideHoldAndGate)
{
    struct Case {
        const char* what;
        std::vector<std::array<int, 3>> before;  // then the indicator is cleared
        std::array<int, 3> last;
        float mode, level;
        int activity;
    };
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
    for (const Case& c : cases) {
        ProbedEngine tested;
        tested.setParameter(kMHoldSw, 1.0f);
        tested.setParameter(kMLevelSw, 1.0f);
        for (const auto& e : c.before)
            send(tested, Midi().add(e[0], e[1], e[2]));
        tested.midiActivity = 0;
        send(tested, Midi().add(c.last[0], c.last[1], c.last[2]));
        EXPECT_EQ(tested.getmode(), c.mode) << c.what;
        EXPECT_EQ(tested.midiLevel, c.level) << c.what;
        EXPECT_EQ(tested.midiActivity, c.activity) << c.what;
    }
}

TEST(MidiControl, ControllersEndTheNote)
{
    for (int controller : {123, 126}) {
        ProbedEngine tested;
        tested.setParameter(kMHoldSw, 1.0f);
        send(tested, Midi().add(0x90, 60, 100));
        send(tested, Midi().add(0xB3, controller, 0));
        EXPECT_EQ(tested.getmode(), 0.0f) << controller;
        EXPECT_EQ(tested.midiLevel, 0.0f);
    }
}

TEST(MidiControl, WheelSetsTheRoomSize)
{
    ProbedEngine tested;
    send(tested, Midi().add(0xB0, 1, 127));  // switch off: nothing
    EXPECT_EQ(tested.roomFeedback, 0.25f * 0.28f + 0.7f);
    tested.setParameter(kMSizeSw, 1.0f);
    tested.midiActivity = 0;
    send(tested, Midi().add(0xB0, 1, 127));
    EXPECT_EQ(tested.roomFeedback, 0.98f);
    EXPECT_EQ(tested.midiActivity, 8820);
    EXPECT_EQ(tested.engine.getParameter(kRoomSize), 0.25f);
    send(tested, Midi().add(0xB0, 1, 0));
    EXPECT_EQ(tested.roomFeedback, 0.7f);
}

TEST(MidiControl, NotesGateTheWetSignal)
{
    ProbedEngine tested;
    // Original: a note after playing acts at once there (Refined's gate glides).
    tested.engine.setEngineKind(EngineKind::original);
    tested.setParameter(kMLevelSw, 1.0f);
    send(tested, Midi().add(0x90, 60, 100).add(0x80, 60, 0));
    EXPECT_EQ(tested.midiLevel, 0.0f);
    renderAll(tested.engine, noiseSignal(3000), kBlock);
    const Readout r = tested.engine.readout();
    EXPECT_EQ(r.wetPeak[0], 0.0f);
    EXPECT_EQ(r.wetPeak[1], 0.0f);
    EXPECT_GT(r.dryPeak[0], 0.0f);
    EXPECT_FALSE(tested.tankSilent());  // the tank keeps running
    send(tested, Midi().add(0x90, 62, 1));
    EXPECT_EQ(tested.midiLevel, 1.0f);
}

TEST(MidiControl, WithEverySwitchOffNotesOnlyTrackAndLight)
{
    ProbedEngine tested;
    tested.midiActivity = 0;
    send(tested, Midi().add(0x90, 50, 90));
    EXPECT_EQ(tested.midiActivity, 8820);
    EXPECT_EQ(tested.getmode(), 0.0f);
    send(tested, Midi().add(0x80, 50, 0));
    EXPECT_EQ(tested.midiLevel, 0.0f);
}

TEST(MidiControl, OtherMessagesChangeNothing)
{
    ProbedEngine tested;
    tested.setParameter(kMHoldSw, 1.0f);
    tested.setParameter(kMSizeSw, 1.0f);
    tested.midiActivity = 0;
    send(tested, Midi()
                     .add(0xE0, 0, 64)   // pitch bend
                     .add(0xC0, 5, 0)    // program change
                     .add(0xD0, 70, 0)   // channel aftertouch
                     .add(0xA0, 60, 70)  // key aftertouch
                     .add(0xB0, 7, 100)  // volume
                     .add(0xB0, 129, 0)  // not a controller number
                     .add(0xF8, 0, 0));  // clock
    EXPECT_EQ(tested.midiActivity, 0);
    EXPECT_EQ(tested.getmode(), 0.0f);
    EXPECT_EQ(tested.roomFeedback, 0.25f * 0.28f + 0.7f);
}

}  // namespace
