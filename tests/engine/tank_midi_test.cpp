// Tank control (room size, hold, clearing) and MIDI control, on the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "tests/engine/engine_fixture.h"
#include "tests/engine/engine_probe.h"

namespace {

// The VST 2 face's block: these tests ran through it.
constexpr std::size_t kBlock = 256;

std::string modeDisplay(ProbedEngine& effect)
{
    char text[kDisplayTextSize] = {};
    effect.engine.displayText(kMode, text);
    return text;
}

void expectCombs(ProbedEngine& effect, float feedback, float damp)
{
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(effect.leftCombs[i].getfeedback(), feedback);
        EXPECT_EQ(effect.rightCombs[i].getfeedback(), feedback);
        EXPECT_EQ(effect.leftCombs[i].getdamp(), damp);
        EXPECT_EQ(effect.rightCombs[i].getdamp(), damp);
    }
}

TEST(Tank, ModeThresholdAndHeldSettings)
{
    ProbedEngine effect;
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

TEST(Tank, RoomSizeReadsBack)
{
    ProbedEngine effect;
    for (float v : {0.0f, 0.25f, 0.6f, 1.0f}) {
        effect.setroomsize(v);
        EXPECT_NEAR(effect.getroomsize(), v, 1e-6f);
    }
}

TEST(Tank, MuteClearsOnlyAFreeTank)
{
    ProbedEngine effect;
    renderAll(effect.engine, noiseSignal(3000), kBlock);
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
    ProbedEngine fed, silent;
    for (ProbedEngine* e : {&fed, &silent}) {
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

void send(ProbedEngine& effect, const Midi& midi)
{
    for (const auto& message : midi.messages)
        effect.engine.midi(message.data(), 3);
}

TEST(MidiControl, NotesHoldTheTank)
{
    ProbedEngine effect;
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
    EXPECT_EQ(modeDisplay(effect), "Hold");
    EXPECT_EQ(effect.engine.getParameter(kMode), 0.0f);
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
        ProbedEngine effect;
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

TEST(MidiControl, ControllersEndTheNote)
{
    for (int controller : {123, 126}) {
        ProbedEngine effect;
        effect.setParameter(kMHoldSw, 1.0f);
        send(effect, Midi().add(0x90, 60, 100));
        send(effect, Midi().add(0xB3, controller, 0));
        EXPECT_EQ(effect.getmode(), 0.0f) << controller;
        EXPECT_EQ(effect.midiLevel, 0.0f);
    }
}

TEST(MidiControl, WheelSetsTheRoomSize)
{
    ProbedEngine effect;
    send(effect, Midi().add(0xB0, 1, 127));  // switch off: nothing
    EXPECT_EQ(effect.roomFeedback, 0.25f * 0.28f + 0.7f);
    effect.setParameter(kMSizeSw, 1.0f);
    effect.midiActivity = 0;
    send(effect, Midi().add(0xB0, 1, 127));
    EXPECT_EQ(effect.roomFeedback, 0.98f);
    EXPECT_EQ(effect.midiActivity, 8820);
    EXPECT_EQ(effect.engine.getParameter(kRoomSize), 0.25f);
    send(effect, Midi().add(0xB0, 1, 0));
    EXPECT_EQ(effect.roomFeedback, 0.7f);
}

TEST(MidiControl, NotesGateTheWetSignal)
{
    ProbedEngine effect;
    effect.setParameter(kMLevelSw, 1.0f);
    send(effect, Midi().add(0x90, 60, 100).add(0x80, 60, 0));
    EXPECT_EQ(effect.midiLevel, 0.0f);
    renderAll(effect.engine, noiseSignal(3000), kBlock);
    const Readout r = effect.engine.readout();
    EXPECT_EQ(r.wetPeak[0], 0.0f);
    EXPECT_EQ(r.wetPeak[1], 0.0f);
    EXPECT_GT(r.dryPeak[0], 0.0f);
    EXPECT_FALSE(effect.tankSilent());  // the tank keeps running
    send(effect, Midi().add(0x90, 62, 1));
    EXPECT_EQ(effect.midiLevel, 1.0f);
}

TEST(MidiControl, WithEverySwitchOffNotesOnlyTrackAndLight)
{
    ProbedEngine effect;
    effect.midiActivity = 0;
    send(effect, Midi().add(0x90, 50, 90));
    EXPECT_EQ(effect.midiActivity, 8820);
    EXPECT_EQ(effect.getmode(), 0.0f);
    send(effect, Midi().add(0x80, 50, 0));
    EXPECT_EQ(effect.midiLevel, 0.0f);
}

TEST(MidiControl, OtherMessagesChangeNothing)
{
    ProbedEngine effect;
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

}  // namespace
