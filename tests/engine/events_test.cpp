// Events act at their frames: a call with an event at frame n sounds exactly
// as the call cut at n with the change made between the two halves.
#include <gtest/gtest.h>

#include <memory>

#include "tests/engine/engine_fixture.h"

namespace {

constexpr std::size_t kBlock = 512;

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
    const Signal input = noiseSignal(3 * kBlock);
    for (const Case& c : cases) {
        auto atFrames = std::make_unique<Engine>();
        auto cut = std::make_unique<Engine>();
        for (Engine* e : {atFrames.get(), cut.get()}) {
            e->selectProgram(1);
            e->setParameter(kMSizeSw, 1.0f);
            e->setParameter(kMHoldSw, c.holdByMidi ? 1.0f : 0.0f);
        }
        Signal a(input.frames()), b(input.frames());
        processRange(*atFrames, input, a, 0, kBlock);
        processRange(*cut, input, b, 0, kBlock);

        processRange(*atFrames, input, a, kBlock, 2 * kBlock, c.events);
        std::size_t done = kBlock;
        for (const EngineEvent& event : c.events) {
            processRange(*cut, input, b, done, kBlock + event.frame);
            done = kBlock + event.frame;
            actBetween(*cut, event);
        }
        processRange(*cut, input, b, done, 2 * kBlock);

        processRange(*atFrames, input, a, 2 * kBlock, 3 * kBlock);
        processRange(*cut, input, b, 2 * kBlock, 3 * kBlock);
        EXPECT_TRUE(sameSignal(a, b)) << c.what;
        EXPECT_EQ(atFrames->saveState(), cut->saveState()) << c.what;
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
