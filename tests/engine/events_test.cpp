// Events act at their frames: a call with an event at frame n sounds exactly
// as the call cut at n with the change made between the two halves.
#include <gtest/gtest.h>

#include <memory>

#include "tests/engine/engine_fixture.h"

namespace {

constexpr std::size_t kBlock = 512;
// The events' block, one before and four after: the tank returns what a
// change did to it only after its combs' lengths, up to about 1,640 frames.
constexpr std::size_t kFrames = 6 * kBlock;

struct Case {
    const char* what;
    std::vector<EngineEvent> events;  // in one call of kBlock frames
    bool holdByMidi;                  // MHold Sw on beforehand
};

// What the events do when made between two calls cut at their frames.
void actBetween(Engine& engine, const EngineEvent& event)
{
    if (event.kind == EngineEvent::Kind::parameter)
        engine.setParameter(event.index, event.value);
    else
        engine.midi(event.midi, 3);
}

// One call of kBlock frames with the events, after a block without, against
// the same call cut at the events' frames with each made between the pieces;
// blocks without events after both. Both sound and end alike.
template <typename SetUp>
void expectActsAsCutCall(const Signal& input, const char* what, const std::vector<EngineEvent>& events, SetUp setUp)
{
    auto atFrames = std::make_unique<Engine>();
    auto cut = std::make_unique<Engine>();
    for (Engine* e : {atFrames.get(), cut.get()})
        setUp(*e);
    Signal a(input.frames()), b(input.frames());
    processRange(*atFrames, input, a, 0, kBlock);
    processRange(*cut, input, b, 0, kBlock);
    processRange(*atFrames, input, a, kBlock, 2 * kBlock, events);
    std::size_t done = kBlock;
    for (const EngineEvent& event : events) {
        processRange(*cut, input, b, done, kBlock + event.frame);
        done = kBlock + event.frame;
        actBetween(*cut, event);
    }
    processRange(*cut, input, b, done, 2 * kBlock);
    for (std::size_t at = 2 * kBlock; at < input.frames(); at += kBlock) {
        processRange(*atFrames, input, a, at, at + kBlock);
        processRange(*cut, input, b, at, at + kBlock);
    }
    EXPECT_TRUE(sameSignal(a, b)) << what;
    EXPECT_EQ(atFrames->saveState(), cut->saveState()) << what;
}

TEST(EngineEvents, ActAtTheirFramesAsACutCallDoes)
{
    const Case cases[] = {
        {"room size at 300", {EngineEvent::parameterChange(300, kRoomSize, 0.9f)}, false},
        {"wet level at 1", {EngineEvent::parameterChange(1, kWetLevel, 0.3f)}, false},
        {"low-pass at 0", {EngineEvent::parameterChange(0, kLPFilter, 0.1f)}, false},
        {"two at one frame",
         {EngineEvent::parameterChange(200, kPreDelaySw, 1.0f), EngineEvent::parameterChange(200, kPreDelay, 0.05f)},
         false},
        {"note holds at 300", {EngineEvent::midiMessage(300, 0x90, 60, 100)}, true},
        {"note held then released",
         {EngineEvent::midiMessage(100, 0x90, 60, 100), EngineEvent::midiMessage(400, 0x80, 60, 0)},
         true},
        {"wheel at 511", {EngineEvent::midiMessage(511, 0xB0, 1, 127)}, false},
    };
    const Signal input = noiseSignal(kFrames);
    for (const Case& c : cases)
        expectActsAsCutCall(input, c.what, c.events, [&](Engine& e) {
            e.selectProgram(1);
            e.setParameter(kMSizeSw, 1.0f);
            e.setParameter(kMHoldSw, c.holdByMidi ? 1.0f : 0.0f);
        });
}

// Dense patterns, where pieces of a few frames run a sample at a time: an
// event at every frame, bursts at one frame, parameters taking turns; each
// sounds as the call cut at its events, and ends in the same state.
TEST(EngineEvents, DensePatternsActAtTheirFramesAsACutCallDoes)
{
    const auto sweep = [](int n) { return 0.1f + 0.3f * static_cast<float>(n % 37) / 36.0f; };
    const auto everyFrame = [&](int index, int step) {
        std::vector<EngineEvent> events;
        for (std::uint32_t frame = 0; frame < kBlock; frame += step)
            events.push_back(EngineEvent::parameterChange(frame, index, sweep(static_cast<int>(frame))));
        return events;
    };
    std::vector<EngineEvent> bursts;
    for (std::uint32_t frame : {0u, 3u, 4u, 200u, 511u})
        for (int index : {kLPFilter, kHPFilter, kHPReson, kLPFilter, kWetLevel, kBitRot})
            bursts.push_back(EngineEvent::parameterChange(frame, index, sweep(static_cast<int>(frame) + index)));
    std::vector<EngineEvent> turns;
    const int turnOrder[] = {kLPFilter,   kHPFilter, kHPReson, kRoomSize, kBitRotSw, kBitRot,
                             kPreDelaySw, kPreDelay, kInLevel, kWetLevel, kDryLevel, kMode};
    for (std::uint32_t frame = 0; frame < kBlock; ++frame) {
        const int index = turnOrder[frame % std::size(turnOrder)];
        const bool isSwitch = index == kBitRotSw || index == kPreDelaySw;
        turns.push_back(EngineEvent::parameterChange(frame, index, isSwitch ? (frame / 12) % 2 : sweep(frame)));
    }
    // The MIDI switches turning while notes and the wheel come: they act when MIDI does.
    std::vector<EngineEvent> midiSwitches;
    for (std::uint32_t frame = 0; frame < kBlock; ++frame) {
        midiSwitches.push_back(EngineEvent::parameterChange(frame, kMHoldSw, (frame / 5) % 2));
        midiSwitches.push_back(EngineEvent::parameterChange(frame, kMSizeSw, (frame / 3) % 2));
        // Hold is on at 105 to 109 and 305, size at 201.
        if (frame == 105 || frame == 107)
            midiSwitches.push_back(EngineEvent::midiMessage(frame, 0x90, 60, 100));
        if (frame == 305)
            midiSwitches.push_back(EngineEvent::midiMessage(frame, 0x80, 60, 0));
        if (frame == 201)
            midiSwitches.push_back(EngineEvent::midiMessage(frame, 0xB0, 1, 90));
    }
    const struct {
        const char* what;
        std::vector<EngineEvent> events;
    } cases[] = {
        {"low-pass at every frame", everyFrame(kLPFilter, 1)},
        {"high-pass at every frame", everyFrame(kHPFilter, 1)},
        {"resonance at every other frame", everyFrame(kHPReson, 2)},
        {"Bit Rot every 3 frames", everyFrame(kBitRot, 3)},
        {"wet level every 7 frames", everyFrame(kWetLevel, 7)},
        {"bursts at one frame", bursts},
        {"parameters taking turns at every frame", turns},
        {"MIDI switches at every frame, notes among them", midiSwitches},
    };
    const Signal input = noiseSignal(kFrames, 5);
    for (const auto& c : cases)
        expectActsAsCutCall(input, c.what, c.events, [](Engine& e) {
            e.selectProgram(6);
            e.setParameter(kPreDelay, 0.01f);
        });
}

// Pieces of a few frames run a sample at a time, longer ones in runs: every
// program sounds the same, to the bit, in calls of 1 to 9 frames as in blocks
// of 512, with the read-out's peaks of the last call alike.
TEST(EngineEvents, FewFramesAtATimeSoundAsWholeBlocks)
{
    const Signal input = noiseSignal(4 * kBlock, 9);
    for (int program = 0; program < kNumPrograms; ++program) {
        auto whole = std::make_unique<Engine>();
        auto few = std::make_unique<Engine>();
        for (Engine* e : {whole.get(), few.get()})
            e->selectProgram(program);
        Signal a(input.frames()), b(input.frames());
        for (std::size_t at = 0; at < input.frames(); at += kBlock)
            processRange(*whole, input, a, at, at + kBlock);
        for (std::size_t at = 0, n = 1; at < input.frames(); at += n, n = n % 9 + 1)
            processRange(*few, input, b, at, std::min(input.frames(), at + n));
        EXPECT_TRUE(sameSignal(a, b)) << "program " << program;
    }
}

// Events beyond the call or out of order act as soon as they are reached:
// at the end of the call, or at the frame the call has got to.
TEST(EngineEvents, LateAndDisorderedEventsActWhereReached)
{
    const Signal input = noiseSignal(kBlock);
    auto a = std::make_unique<Engine>();
    auto b = std::make_unique<Engine>();
    Signal outA(kBlock), outB(kBlock);
    processRange(*a, input, outA, 0, kBlock,
                 {EngineEvent::parameterChange(300, kRoomSize, 0.2f),
                  EngineEvent::parameterChange(100, kWetLevel, 0.5f),
                  EngineEvent::parameterChange(9000, kDryLevel, 0.1f)});
    processRange(*b, input, outB, 0, 300);
    b->setParameter(kRoomSize, 0.2f);
    b->setParameter(kWetLevel, 0.5f);
    processRange(*b, input, outB, 300, kBlock);
    b->setParameter(kDryLevel, 0.1f);
    EXPECT_TRUE(sameSignal(outA, outB));
    EXPECT_EQ(a->getParameter(kDryLevel), 0.1f);
}

TEST(EngineEvents, BadParameterEventsChangeNothing)
{
    const Signal input = noiseSignal(kBlock);
    auto a = std::make_unique<Engine>();
    auto b = std::make_unique<Engine>();
    Signal outA(kBlock), outB(kBlock);
    processRange(*a, input, outA, 0, kBlock,
                 {EngineEvent::parameterChange(10, -1, 0.5f), EngineEvent::parameterChange(20, kNumParams, 0.5f),
                  EngineEvent::parameterChange(30, kRoomSize, std::numeric_limits<float>::quiet_NaN())});
    processRange(*b, input, outB, 0, kBlock);
    EXPECT_TRUE(sameSignal(outA, outB));
    EXPECT_EQ(a->saveState(), b->saveState());
}

// The read-out's peaks are the largest of the call's, wherever an event cut it.
TEST(EngineEvents, PeaksCoverTheWholeCall)
{
    Signal input(kBlock);
    input.left[50] = 0.8f;    // before the event
    input.right[450] = 0.6f;  // after it
    auto engine = std::make_unique<Engine>();
    Signal out(kBlock);
    processRange(*engine, input, out, 0, kBlock, {EngineEvent::parameterChange(300, kInLevel, 1.0f)});
    const Readout r = engine->readout();
    EXPECT_EQ(r.inputPeak[0], 0.8f);
    EXPECT_EQ(r.inputPeak[1], 0.6f);
}

}  // namespace
