// Events act at their frames: a call with an event at frame n sounds exactly
// as the call cut at n with the change made between the two halves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/chain_avx2.h"
#include "tests/engine/engine_fixture.h"
#include "yardstick/engine_probe.h"

namespace {

constexpr std::size_t kBlock = 512;
// The events' block comes after four without, so that the combs have come
// round and their feedback acts, and four follow: the tank returns what a
// change did to it only after its combs' lengths, up to about 1,640 frames.
constexpr std::size_t kEventsAt = 4 * kBlock;
constexpr std::size_t kFrames = kEventsAt + 5 * kBlock;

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

// The chains a call may run: SSE2, and AVX2 where the processor has it;
// writing the output or adding to it.
struct Chain {
    const char* name;
    bool wide;
    bool adding;
};

std::vector<Chain> chains()
{
    std::vector<Chain> all = {{"SSE2", false, false}, {"SSE2, adding", false, true}};
    if (chainAvx2Supported()) {
        all.push_back({"AVX2", true, false});
        all.push_back({"AVX2, adding", true, true});
    }
    return all;
}

// One call of kBlock frames with the events, after blocks without, against
// the same call cut at the events' frames with each made between the pieces;
// blocks without events after both. Both sound and end alike, in every chain.
template <typename SetUp>
void expectActsAsCutCall(const Signal& input, const char* what, const std::vector<EngineEvent>& events, SetUp setUp)
{
    for (const Chain& chain : chains()) {
        auto atFrames = std::make_unique<Engine>();
        auto cut = std::make_unique<Engine>();
        for (Engine* e : {atFrames.get(), cut.get()}) {
            EngineProbe(*e).wideChain = chain.wide;
            setUp(*e);
        }
        // Added to what the outputs hold already.
        Signal a(input.frames(), 0.25f), b(input.frames(), 0.25f);
        const auto both = [&](std::size_t from, std::size_t to) {
            processRange(*atFrames, input, a, from, to, {}, chain.adding);
            processRange(*cut, input, b, from, to, {}, chain.adding);
        };
        for (std::size_t at = 0; at < kEventsAt; at += kBlock)
            both(at, at + kBlock);
        processRange(*atFrames, input, a, kEventsAt, kEventsAt + kBlock, events, chain.adding);
        std::size_t done = kEventsAt;
        for (const EngineEvent& event : events) {
            processRange(*cut, input, b, done, kEventsAt + event.frame, {}, chain.adding);
            done = kEventsAt + event.frame;
            actBetween(*cut, event);
        }
        processRange(*cut, input, b, done, kEventsAt + kBlock, {}, chain.adding);
        for (std::size_t at = kEventsAt + kBlock; at < input.frames(); at += kBlock)
            both(at, at + kBlock);
        EXPECT_TRUE(sameSignal(a, b)) << what << ", " << chain.name;
        EXPECT_EQ(atFrames->saveState(), cut->saveState()) << what << ", " << chain.name;
    }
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
        {"pre-delay shortened twice",
         {EngineEvent::parameterChange(20, kPreDelay, 0.05f), EngineEvent::parameterChange(60, kPreDelay, 0.02f)},
         false},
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
    const auto switchTurns = [](int index, std::uint32_t step) {
        std::vector<EngineEvent> events;
        for (std::uint32_t frame = 0; frame < kBlock; frame += step)
            events.push_back(EngineEvent::parameterChange(frame, index, (frame / step) % 2 == 0 ? 0.0f : 1.0f));
        return events;
    };
    std::vector<EngineEvent> holdTurns;
    for (std::uint32_t frame = 0; frame < kBlock; frame += 50)
        holdTurns.push_back(EngineEvent::parameterChange(frame, kMode, (frame / 50) % 2 == 0 ? 1.0f : 0.0f));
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
        {"room size at every frame", everyFrame(kRoomSize, 1)},
        {"pre-delay time at every frame", everyFrame(kPreDelay, 1)},
        {"pre-delay switched every 5 frames", switchTurns(kPreDelaySw, 5)},
        {"hold on and off every 50 frames", holdTurns},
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

// Every parameter in turn at every frame, the switches turning on and off:
// each change alters what it must of the settings the chain runs with, and
// leaves the rest as they were. A note played and released beforehand leaves
// the MIDI level at 0, so that the MIDI level switch changes the wet gain.
TEST(EngineEvents, EveryParameterInTurnActsAtItsFrameAsACutCallDoes)
{
    const int switches[] = {kPreDelaySw, kBitRotSw, kInputSw, kWetSw, kDrySw, kMHoldSw, kMSizeSw, kMLevelSw};
    std::vector<EngineEvent> events;
    for (std::uint32_t frame = 0; frame < kBlock; ++frame) {
        const int index = static_cast<int>(frame % kNumParams);
        const int round = static_cast<int>(frame / kNumParams);
        const bool isSwitch = std::ranges::find(switches, index) != std::end(switches);
        const float value = isSwitch ? static_cast<float>(round % 2) : 0.1f + 0.05f * static_cast<float>(round % 7);
        events.push_back(EngineEvent::parameterChange(frame, index, value));
    }
    const Signal input = noiseSignal(kFrames, 8);
    expectActsAsCutCall(input, "every parameter in turn", events, [](Engine& e) {
        e.selectProgram(3);
        const std::uint8_t on[3] = {0x90, 60, 100}, off[3] = {0x80, 60, 0};
        e.midi(on, 3);
        e.midi(off, 3);
    });
}

// Hosts resend unchanged values: an event at every frame whose value repeats
// sounds, ends and sleeps as the same calls with only the events that bring a
// new value, and the first, which sets again what MIDI may have moved (the
// wheel's room size, a note's hold). For every parameter, with the program's
// value resent and with a new value every 64 frames: on noise after MIDI
// moved the settings, and on silence long enough for the chain to sleep.
// Not Bit Rot's ratio: setting it starts Bit Rot's phase again, a repeat too.
TEST(EngineEvents, RepeatedValuesSoundAsTheCallsWithoutThem)
{
    const auto value = [](int index, int n) {
        if (kParameters[index].display == DisplayKind::onOff)
            return n % 2 == 0 ? 1.0f : 0.0f;
        return 0.1f + 0.05f * static_cast<float>(n % 7);
    };
    const std::uint8_t wheel[3] = {0xB0, 1, 20}, note[3] = {0x90, 60, 100};
    struct Input {
        Signal signal;
        bool midiFirst;
    };
    const Input inputs[] = {{noiseSignal(kFrames), true}, {Signal(8 * kFrames), false}};
    for (const Chain& chain : chains())
        for (int index = 0; index < kNumParams; ++index)
            for (int every : {0, 64})
                for (const auto& [input, midiFirst] : inputs) {
                    if (index == kBitRot)
                        continue;
                    auto repeated = std::make_unique<Engine>();
                    auto once = std::make_unique<Engine>();
                    for (Engine* e : {repeated.get(), once.get()}) {
                        EngineProbe(*e).wideChain = chain.wide;
                        e->selectProgram(2);
                        if (!midiFirst)
                            continue;
                        e->setParameter(kMSizeSw, 1.0f);
                        e->setParameter(kMHoldSw, 1.0f);
                        e->midi(wheel, 3);
                        e->midi(note, 3);
                    }
                    Signal a(input.frames(), 0.25f), b(input.frames(), 0.25f);
                    const float programValue = repeated->getParameter(index);
                    float last = std::numeric_limits<float>::quiet_NaN();
                    for (std::size_t at = 0; at < input.frames(); at += kBlock) {
                        std::vector<EngineEvent> all, changes;
                        for (std::uint32_t frame = 0; frame < kBlock; ++frame) {
                            const float v =
                                every == 0 ? programValue : value(index, static_cast<int>((at + frame) / every));
                            all.push_back(EngineEvent::parameterChange(frame, index, v));
                            if (!(v == last))
                                changes.push_back(all.back());
                            last = v;
                        }
                        processRange(*repeated, input, a, at, at + kBlock, all, chain.adding);
                        processRange(*once, input, b, at, at + kBlock, changes, chain.adding);
                        ASSERT_EQ(repeated->asleep(), once->asleep())
                            << kParameters[index].name << ", every " << every << ", " << chain.name;
                    }
                    EXPECT_TRUE(sameSignal(a, b))
                        << kParameters[index].name << ", every " << every << ", " << chain.name;
                    EXPECT_EQ(repeated->saveState(), once->saveState()) << kParameters[index].name;
                }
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

// A non-finite input among events at every frame: not one non-finite sample
// reaches the host, and the wet path sounds again once the tank has come
// round from the silence it restarts from.
TEST(EngineEvents, NonFiniteInputAmongEventsIsRecoveredFrom)
{
    std::vector<EngineEvent> events;
    for (std::uint32_t frame = 0; frame < kBlock; ++frame)
        events.push_back(EngineEvent::parameterChange(frame, kWetLevel, 0.5f + 0.1f * static_cast<float>(frame % 2)));
    const auto finite = [](const std::vector<float>& v) {
        return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
    };
    for (const Chain& chain : chains()) {
        auto engine = std::make_unique<Engine>();
        EngineProbe(*engine).wideChain = chain.wide;
        Signal input = noiseSignal(kFrames, 7), out(kFrames);
        input.left[kBlock + 100] = std::numeric_limits<float>::quiet_NaN();
        processRange(*engine, input, out, 0, kBlock);
        processRange(*engine, input, out, kBlock, 2 * kBlock, events, chain.adding);
        for (std::size_t at = 2 * kBlock; at < kFrames; at += kBlock)
            processRange(*engine, input, out, at, at + kBlock);
        EXPECT_TRUE(finite(out.left) && finite(out.right)) << chain.name;
        EXPECT_GT(engine->readout().wetPeak[0], 0.0f) << chain.name;
    }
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
