// The processor through its binary interface: buses and formats, changes and
// notes at their frames equal to the VST 2 plug-in cut there, a program's
// values told to the host, output independent of block size, bypass's
// crossfade, the parameter flush, a value set while stopped, and the tail.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <iostream>
#include <numbers>
#include <tuple>

#include "engine/engine_kind.h"
#include "engine/parameters.h"
#include "engine/program.h"
#include "tests/vst3/instance.h"
#include "vst3/parameter_ids.h"

using namespace vst3;
using vst3test::Instance;
using vst3test::Stereo;

namespace {

// The format's, not the engine's table entry.
using vst3::ParameterInfo;

// Most renders call the processor in blocks of 512 frames. 40000 frames are 78 full blocks (39936
// frames) and a last call of 64, so every render also ends with a short call.
constexpr std::int32_t kBlock = 512;
constexpr std::size_t kFrames = 40000;

// gtest builds a new fixture for each test, so every test loads the binary afresh and gets the
// same test signal of kFrames frames as its input.
class Vst3Processor : public ::testing::Test {
protected:
    // The module is loaded by the member initializer before SetUp runs, so SetUp only stops the
    // test when loading failed and reports the module's own error.
    void SetUp() override { ASSERT_TRUE(module.ok()) << module.error(); }
    vst3test::Module module{TARNWELL_VST3_BINARY};
    Stereo input = vst3test::testSignal(kFrames);
};

// Each case gives the number of buses of one media type and direction, and the channel count of
// bus 0. The event input's 16 channels are MIDI channels. The event output must not exist.
TEST_F(Vst3Processor, HasOneStereoInOneStereoOutAndOneEventInput)
{
    Instance plugin(module);
    ASSERT_TRUE(plugin.ok());
    struct Case {
        MediaType type;
        BusDirection direction;
        int32 count;
        int32 channels;
    } cases[] = {{kAudio, kInput, 1, 2}, {kAudio, kOutput, 1, 2}, {kEvent, kInput, 1, 16}, {kEvent, kOutput, 0, 0}};
    for (const Case& c : cases) {
        // Folds type and direction into one number, so a failure shows which of the four cases
        // failed.
        SCOPED_TRACE(c.type * 10 + c.direction);
        ASSERT_EQ(plugin.component->getBusCount(c.type, c.direction), c.count);
        BusInfo info;
        // With no bus of this kind, even index 0 must be refused as an invalid argument rather
        // than filled in.
        if (c.count == 0) {
            EXPECT_EQ(plugin.component->getBusInfo(c.type, c.direction, 0, info), kInvalidArgument);
            continue;
        }
        ASSERT_EQ(plugin.component->getBusInfo(c.type, c.direction, 0, info), kResultOk);
        EXPECT_EQ(info.channelCount, c.channels);
        EXPECT_EQ(info.busType, kMain);
        EXPECT_NE(info.name[0], 0);
        // Only one bus of each kind exists, so index 1 is refused.
        EXPECT_EQ(plugin.component->getBusInfo(c.type, c.direction, 1, info), kInvalidArgument);
        if (c.type == kAudio) {
            SpeakerArrangement arrangement = 0;
            ASSERT_EQ(plugin.processor->getBusArrangement(c.direction, 0, arrangement), kResultOk);
            // A speaker arrangement is a bitmask with one bit per speaker, so the set bits count
            // the channels: left|right gives 2.
            EXPECT_EQ(std::popcount(arrangement), c.channels);
        }
    }
}

// Only one stereo input with one stereo output is accepted. That includes mono, missing buses, two
// input buses and a three-speaker input. After each proposal, refused or not, both buses must
// still report stereo, so a refusal leaves the arrangement as it was.
TEST_F(Vst3Processor, AcceptsStereoInStereoOutOnly)
{
    Instance plugin(module);
    ASSERT_TRUE(plugin.ok());
    struct Case {
        std::vector<SpeakerArrangement> ins, outs;
        tresult expected;
    } cases[] = {
        {{kStereo}, {kStereo}, kResultTrue}, {{kMono}, {kMono}, kResultFalse},
        {{kMono}, {kStereo}, kResultFalse},  {{kStereo}, {kMono}, kResultFalse},
        {{}, {kStereo}, kResultFalse},       {{kStereo, kStereo}, {kStereo}, kResultFalse},
        {{kStereo}, {}, kResultFalse},       {{kSpeakerL | kSpeakerR | kSpeakerM}, {kStereo}, kResultFalse},
    };
    for (auto& c : cases) {
        // An empty vector is passed with a count of 0, so the processor must look at the count
        // before it reads the array.
        EXPECT_EQ(plugin.processor->setBusArrangements(c.ins.data(), static_cast<int32>(c.ins.size()), c.outs.data(),
                                                       static_cast<int32>(c.outs.size())),
                  c.expected);
        for (BusDirection direction : {kInput, kOutput}) {
            SpeakerArrangement arrangement = 0;
            ASSERT_EQ(plugin.processor->getBusArrangement(direction, 0, arrangement), kResultOk);
            EXPECT_EQ(arrangement, kStereo);
        }
    }
}

TEST_F(Vst3Processor, ProcessesSingleFloatsWithoutLatencyOrContext)
{
    Instance plugin(module);
    ASSERT_TRUE(plugin.ok());
    EXPECT_EQ(plugin.processor->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(plugin.processor->canProcessSampleSize(kSample64), kResultFalse);
    EXPECT_EQ(plugin.processor->getLatencySamples(), 0u);
    // plugin.as queries the component for the interface; a null result would mean it is not
    // offered. A value of 0 means the processor asks the host for no context fields, such as tempo
    // or position.
    auto* requirements = plugin.as<IProcessContextRequirements>(plugin.component);
    ASSERT_NE(requirements, nullptr);
    EXPECT_EQ(requirements->getProcessContextRequirements(), 0u);
}

TEST_F(Vst3Processor, DefaultsSoundAsTheVst2PlugIn)
{
    Instance plugin(module);
    ASSERT_TRUE(plugin.ok());
    // The VST 2 build renders with the same call boundaries. firstDifference gives -1 when no
    // sample differs, so the two outputs must be identical.
    const Stereo reference = vst3test::renderVst2(input, vst3test::callStarts(kFrames, kBlock));
    EXPECT_EQ(vst3test::firstDifference(plugin.render(input, kBlock), reference), -1);
}

// A change at frame 300 of the second block acts there: the same as the VST 2
// plug-in given the change between a call that ends at that frame and the next,
// in Original, which takes every value at once.
TEST_F(Vst3Processor, ParameterChangesActAtTheirFrames)
{
    // 512 + 300 = 812, the absolute frame where the change must act.
    const std::size_t at = kBlock + 300;
    struct Case {
        int index;
        float value;
    } cases[] = {{kRoomSize, 0.95f}, {kPreDelay, 0.6f}, {kLPFilter, 0.15f}, {kHPFilter, 0.7f}, {kBitRot, 0.8f},
                 {kBitRotSw, 1.0f},  {kWetLevel, 0.2f}, {kDrySw, 0.0f},     {kMode, 1.0f},     {kInLevel, 0.0f}};
    // Each case runs on a new instance, so changes from earlier cases cannot carry over.
    for (const Case& c : cases) {
        SCOPED_TRACE(kParameters[c.index].name);
        Instance plugin(module);
        ASSERT_TRUE(plugin.ok());
        const Stereo out = plugin.render(input, kBlock, [&](std::size_t frame) {
            // The callback runs at the first frame of each block, and changes queued there belong
            // to that block. So Original is selected at the very start, before any audio.
            if (frame == 0)
                plugin.changes.add(kEngineKindId, 0, valueOfEngineKind(EngineKind::original));
            if (frame == kBlock)
                plugin.changes.add(static_cast<ParamID>(c.index), 300, c.value);
        });
        const Stereo reference =
            vst3test::renderVst2(input, vst3test::callStarts(kFrames, kBlock, {at}), [&](std::size_t frame, auto& vst) {
                if (frame == at)
                    vst.setParameter(c.index, c.value);
            });
        EXPECT_EQ(vst3test::firstDifference(out, reference), -1);
    }
}

TEST_F(Vst3Processor, NotesAndMappedControllersActAtTheirFrames)
{
    // The events fall at frames 812, 2148 and 3089, in three different blocks and at three
    // different offsets.
    const std::size_t noteOn = kBlock + 300, noteOff = 4 * kBlock + 100, wheel = 6 * kBlock + 17;
    Instance plugin(module);
    ASSERT_TRUE(plugin.ok());
    auto* mapping = plugin.as<IMidiMapping>(plugin.controller);
    ASSERT_NE(mapping, nullptr);
    ParamID wheelId = kNoParamId;
    // Asks which parameter the mod wheel on bus 0, channel index 3, maps to. Its ID is then queued
    // as an ordinary parameter change, and channel index 3 matches the 0xB3 controller message in
    // the reference.
    ASSERT_EQ(mapping->getMidiControllerAssignment(0, 3, kCtrlModWheel, wheelId), kResultTrue);

    const Stereo out = plugin.render(input, kBlock, [&](std::size_t frame) {
        if (frame == 0) {  // Original, whose actions act at once, as the VST 2 plug-in's
            plugin.changes.add(kEngineKindId, 0, valueOfEngineKind(EngineKind::original));
            plugin.changes.add(kMHoldSw, 0, 1.0f);
            plugin.changes.add(kMSizeSw, 0, 1.0f);
            plugin.changes.add(kMLevelSw, 0, 1.0f);
        }
        // Picks the one block with frame <= noteOn < frame + 512 and gives the note its offset
        // inside it. For the block at 512 that offset is 300.
        if (frame + kBlock > noteOn && frame <= noteOn)
            plugin.events.noteOn(noteOn - frame, 60, 100.0f / 127.0f, 2);
        if (frame + kBlock > noteOff && frame <= noteOff)
            plugin.events.noteOff(noteOff - frame, 60, 2);
        if (frame + kBlock > wheel && frame <= wheel)
            plugin.changes.add(wheelId, wheel - frame, 90.0 / 127.0);
    });
    const Stereo reference = vst3test::renderVst2(
        input, vst3test::callStarts(kFrames, kBlock, {noteOn, noteOff, wheel}), [&](std::size_t frame, auto& vst) {
            if (frame == 0) {
                vst.setParameter(kMHoldSw, 1.0f);
                vst.setParameter(kMSizeSw, 1.0f);
                vst.setParameter(kMLevelSw, 1.0f);
            }
            if (frame == noteOn)
                vst.midi(0x92, 60, 100);
            if (frame == noteOff)
                vst.midi(0x82, 60, 0);
            if (frame == wheel)
                vst.midi(0xB3, 1, 90);
        });
    EXPECT_EQ(vst3test::firstDifference(out, reference), -1);
}

// Hosts send a program as N / 9 together with the parameters set after it; the
// program comes first whatever the order of the queues.
TEST_F(Vst3Processor, ProgramChangesActAtTheirFramesBeforeTheParametersSetWithThem)
{
    // 1024 + 300 = 1324.
    const std::size_t at = 2 * kBlock + 300;
    Instance plugin(module);
    ASSERT_TRUE(plugin.ok());
    const Stereo out = plugin.render(input, kBlock, [&](std::size_t frame) {
        if (frame == 0)  // Original, which takes every value at once, as the VST 2 plug-in
            plugin.changes.add(kEngineKindId, 0, valueOfEngineKind(EngineKind::original));
        if (frame == 2 * kBlock) {
            plugin.changes.add(kWetLevel, 300, 0.3f);
            // Program N is sent as N / 9, so 4/9 selects program 4. The value is computed in float
            // and then widened, so it is not exactly 4.0 / 9.0 in double, and it must still select
            // program 4. Wet level is queued first, to test that order does not matter.
            plugin.changes.add(kProgramId, 300, static_cast<double>(4.0f / 9.0f));
        }
    });
    const Stereo reference =
        vst3test::renderVst2(input, vst3test::callStarts(kFrames, kBlock, {at}), [&](std::size_t frame, auto& vst) {
            if (frame == at) {
                // Program first, then wet level, so the 0.3 survives the program's values.
                vst.setProgram(4);
                vst.setParameter(kWetLevel, 0.3f);
            }
        });
    EXPECT_EQ(vst3test::firstDifference(out, reference), -1);
}

// A program changes every parameter behind the host's back: the call that
// selects it tells the host each value as the engine holds it at the call's
// end (with the parameters the host set in the call), so that hosts show and
// save them without a panel. Calls without a program tell nothing.
TEST_F(Vst3Processor, ProgramChangesTellTheHostEveryValue)
{
    Instance plugin(module);
    ASSERT_TRUE(plugin.ok());
    // One full-length output buffer. Each process call writes its frames at the start frame it is
    // given.
    Stereo out = vst3test::silence(kFrames);
    plugin.changes.add(kRoomSize, 0, 0.9);
    // A call with only a parameter change leaves told, the changes reported back to the host,
    // empty.
    plugin.process(input, out, 0, kBlock);
    EXPECT_EQ(plugin.told.getParameterCount(), 0);

    // All three changes arrive in one call: the program and wet level at offset 100, the low-pass
    // filter later at 400.
    plugin.changes.add(kProgramId, 100, 3.0 / 9.0);
    plugin.changes.add(kWetLevel, 100, 0.3);
    plugin.changes.add(kLPFilter, 400, 0.7);
    plugin.process(input, out, kBlock, kBlock);
    // The values reported are factory program 3's, with the two parameters the host set in the
    // same call over them, because the engine's values are read at the call's end.
    std::vector<float> expected(std::begin(kFactoryPrograms[3].values), std::end(kFactoryPrograms[3].values));
    expected[kWetLevel] = 0.3f;
    expected[kLPFilter] = 0.7f;
    // Exactly one queue for each parameter, with no duplicates and none left out.
    ASSERT_EQ(plugin.told.getParameterCount(), kNumParams);
    for (int32 q = 0; q < kNumParams; ++q) {
        IParamValueQueue* queue = plugin.told.getParameterData(q);
        ASSERT_NE(queue, nullptr);
        const ParamID id = queue->getParameterId();
        ASSERT_LT(id, static_cast<ParamID>(kNumParams));
        ASSERT_EQ(queue->getPointCount(), 1);
        int32 offset = -1;
        ParamValue value = -1.0;
        ASSERT_EQ(queue->getPoint(0, offset, value), kResultOk);
        // The single point of each queue sits at the call's last frame, 511.
        EXPECT_EQ(offset, kBlock - 1) << kParameters[id].name;
        // The comparison is made in float, the precision in which the engine holds its values.
        EXPECT_EQ(static_cast<float>(value), expected[id]) << kParameters[id].name;
    }

    // The next call has no program, so it reports nothing; told starts empty in each call.
    plugin.process(input, out, 2 * kBlock, kBlock);
    EXPECT_EQ(plugin.told.getParameterCount(), 0);
}

TEST_F(Vst3Processor, OutputDoesNotDependOnTheBlockSize)
{
    const std::size_t change = 1000;
    // Each render selects program 5 at frame 0 and changes room size at absolute frame 1000, at
    // its offset in whichever block holds it. With blocks of 37 that is the block at 999, offset
    // 1.
    auto renderIn = [&](std::int32_t block, std::int32_t maxBlock) {
        Instance plugin(module, 4096);
        plugin.setup(maxBlock);
        return plugin.render(input, block, [&](std::size_t frame) {
            if (frame == 0)
                plugin.changes.add(kProgramId, 0, 5.0 / 9.0);
            if (frame <= change && change < frame + static_cast<std::size_t>(block))
                plugin.changes.add(kRoomSize, static_cast<int32>(change - frame), 0.4);
        });
    };
    const Stereo reference = renderIn(kBlock, 4096);
    // Block sizes 1, 37, 4096 and 8192 each equal or divide into the maximum. 8192 needs the
    // maximum raised. The 3000-frame blocks fall below their 16384 maximum, and the last one is
    // 1000 frames.
    for (auto [block, maxBlock] : {std::pair{1, 4096}, {37, 4096}, {4096, 4096}, {8192, 8192}, {3000, 16384}}) {
        SCOPED_TRACE(block);
        EXPECT_EQ(vst3test::firstDifference(renderIn(block, maxBlock), reference), -1);
    }
}

TEST_F(Vst3Processor, ProcessesInPlace)
{
    Instance separate(module), inPlace(module);
    const Stereo reference = separate.render(input, kBlock);
    Stereo buffer = input;
    // Input and output are the same buffer, so each input sample is overwritten by the output. The
    // loop ends with a 64-frame call.
    for (std::size_t at = 0; at < kFrames; at += kBlock)
        inPlace.process(buffer, buffer, at, static_cast<int32>(std::min<std::size_t>(kBlock, kFrames - at)));
    EXPECT_EQ(vst3test::firstDifference(buffer, reference), -1);
}

// A call with no samples and no buffers, only parameter changes, must apply them as if they had
// been set before the first block. The program again goes first, although it was queued second.
TEST_F(Vst3Processor, ParameterFlushWithoutBuffersApplies)
{
    Instance flushed(module);
    ASSERT_TRUE(flushed.ok());
    flushed.changes.add(kWetLevel, 0, 0.25);
    flushed.changes.add(kProgramId, 0, 2.0 / 9.0);
    // Zero-initialised: numSamples is 0 and no inputs or outputs are given.
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.inputParameterChanges = &flushed.changes;
    EXPECT_EQ(flushed.processor->process(data), kResultOk);
    // Cleared so that render does not apply the same changes a second time.
    flushed.changes.clear();

    const Stereo reference =
        vst3test::renderVst2(input, vst3test::callStarts(kFrames, kBlock), [](std::size_t f, auto& vst) {
            if (f == 0) {
                vst.setProgram(2);
                vst.setParameter(kWetLevel, 0.25f);
            }
        });
    EXPECT_EQ(vst3test::firstDifference(flushed.render(input, kBlock), reference), -1);
}

// Stopping the processing ends what glides: a value set before processing
// starts again takes effect at once, so Refined gives Original's samples.
TEST_F(Vst3Processor, AValueSetWhileStoppedTakesEffectAtOnce)
{
    // 4 × 512 = 2048, the start of the fifth block.
    constexpr std::size_t kStop = 4 * kBlock;
    Instance plugin(module);
    ASSERT_TRUE(plugin.ok());
    const Stereo out = plugin.render(input, kBlock, [&](std::size_t frame) {
        if (frame == kStop) {
            // Processing stops and restarts between two blocks. The dry level queued afterwards
            // belongs to the block at 2048, and it must match the reference's setParameter, which
            // acts without a glide.
            plugin.processor->setProcessing(0);
            plugin.processor->setProcessing(1);
            plugin.changes.add(kDryLevel, 0, 0.25);
        }
    });
    const Stereo reference =
        vst3test::renderVst2(input, vst3test::callStarts(kFrames, kBlock), [](std::size_t frame, auto& vst) {
            if (frame == kStop)
                vst.setParameter(kDryLevel, 0.25f);
        });
    EXPECT_EQ(vst3test::firstDifference(out, reference), -1);
}

TEST_F(Vst3Processor, MissingChannelsAreSilenceInAndNothingOut)
{
    Instance plugin(module);
    ASSERT_TRUE(plugin.ok());
    // A single buffer of 5000 samples at 0.25 serves as both the one-channel input and the
    // one-channel output in the cases that use them.
    std::vector<float> left(5000, 0.25f);
    float* one[1] = {left.data()};
    AudioBusBuffers mono{};
    mono.numChannels = 1;
    mono.channelBuffers32 = one;
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.numSamples = 5000;
    // Covers no buses, input only, output only, and both. Each bus has one channel where two are
    // declared, and each call must still succeed.
    for (auto [ins, outs] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        data.numInputs = ins;
        data.inputs = ins ? &mono : nullptr;
        data.numOutputs = outs;
        data.outputs = outs ? &mono : nullptr;
        EXPECT_EQ(plugin.processor->process(data), kResultOk);
    }
    // Whatever the processor wrote into the shared channel must be finite.
    for (float v : left)
        ASSERT_TRUE(std::isfinite(v));
}

// Bypass crossfades to the input from its frame, within 10 ms, and back; the
// engine runs on meanwhile, so that after the way back the output is again
// the unbypassed one, bit for bit.
TEST_F(Vst3Processor, BypassCrossfadesToTheInputAndBackToTheReverbAsItNowIs)
{
    // Bypass goes on at frame 4396 and off at 10340. 441 frames are 10 ms at 44.1 kHz.
    constexpr std::size_t kOn = 8 * kBlock + 300, kOff = 20 * kBlock + 100, kLongestFade = 441;
    Instance plugin(module), normal(module);
    const Stereo out = plugin.render(input, kBlock, [&](std::size_t frame) {
        // The switch is queued in the block starting 300 frames before kOn, at offset 300, and the
        // switch back in the same way at offset 100.
        if (frame == kOn - 300)
            plugin.changes.add(kBypassId, 300, 1.0);
        if (frame == kOff - 100)
            plugin.changes.add(kBypassId, 100, 0.0);
    });
    // A second instance that is never bypassed gives the processed signal to compare against.
    const Stereo processed = normal.render(input, kBlock);
    for (std::size_t i = 0; i < kFrames; ++i) {
        // Inside either fade window the output only has to lie between the processed and the dry
        // sample, with 1e-6 for rounding. Outside the windows it must equal one of them exactly.
        const bool fading = (i >= kOn && i < kOn + kLongestFade) || (i >= kOff && i < kOff + kLongestFade);
        for (auto [got, wet, dry] : {std::tuple{out.left[i], processed.left[i], input.left[i]},
                                     std::tuple{out.right[i], processed.right[i], input.right[i]}}) {
            if (fading) {
                // Between the two.
                ASSERT_GE(got, std::min(wet, dry) - 1e-6f) << i;
                ASSERT_LE(got, std::max(wet, dry) + 1e-6f) << i;
            } else {
                ASSERT_EQ(got, i < kOn || i >= kOff ? wet : dry) << i;
            }
        }
    }
    // Not a jump: frames after each switch lie strictly between the two.
    for (std::size_t at : {kOn, kOff}) {
        int between = 0;
        // Counts the frames that equal neither signal. More than 100 of 441 shows a fade rather
        // than a jump to one side.
        for (std::size_t i = at; i < at + kLongestFade; ++i)
            between += out.left[i] != processed.left[i] && out.left[i] != input.left[i];
        EXPECT_GT(between, 100) << at;
    }
}

// A steady sine through a switch of bypass each way: the largest step between
// neighbouring output samples around the switch stays within a quarter above
// the largest step of the processed and the dry signal there without a switch.
TEST_F(Vst3Processor, BypassSwitchesWithoutAClick)
{
    // This kFrames hides the fixture's and makes one second at 44.1 kHz. 30000 = 58 × 512 + 304,
    // so the switch lands in the block at 29696 at offset 304.
    constexpr std::size_t kFrames = 44100, kSwitch = 30000, kAround = 1000;
    Stereo sine = vst3test::silence(kFrames);
    for (std::size_t i = 0; i < kFrames; ++i)
        sine.left[i] = sine.right[i] =
            0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * i / 44100.0));
    // Takes the largest step between neighbouring samples over the 2000 frames around the switch,
    // on both channels.
    const auto largestStep = [&](const Stereo& sound) {
        float largest = 0.0f;
        for (std::size_t i = kSwitch - kAround; i < kSwitch + kAround; ++i)
            for (const auto* channel : {&sound.left, &sound.right})
                largest = std::max(largest, std::abs((*channel)[i] - (*channel)[i - 1]));
        return largest;
    };
    Instance normal(module);
    ASSERT_TRUE(normal.ok());
    // Two baselines without a switch: the processed sine and the dry sine.
    const float processedStep = largestStep(normal.render(sine, kBlock)), dryStep = largestStep(sine);
    // With on true the render starts unbypassed and switches bypass on; with on false it does the
    // reverse.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "bypass on" : "bypass off");
        Instance plugin(module);
        const Stereo out = plugin.render(sine, kBlock, [&](std::size_t frame) {
            if (frame == 0)
                plugin.changes.add(kBypassId, 0, on ? 0.0 : 1.0);
            // True only for the one block that holds frame 30000.
            if (frame / kBlock == kSwitch / kBlock)
                plugin.changes.add(kBypassId, static_cast<int32>(kSwitch % kBlock), on ? 1.0 : 0.0);
        });
        const float step = largestStep(out);
        std::cout << "largest step: " << step << " across the switch, " << processedStep << " processed, " << dryStep
                  << " dry\n";
        // A click would show as a step well above both baselines; a quarter more is allowed.
        EXPECT_LE(step, 1.25f * std::max(processedStep, dryStep));
    }
}

TEST_F(Vst3Processor, TailIsHowLongTheOutputRingsOrInfiniteWhileHeld)
{
    Instance plugin(module);
    ASSERT_TRUE(plugin.ok());
    // The tail must be positive and shorter than 60 s at 44.1 kHz, which is 2,646,000 frames.
    const uint32 tail = plugin.processor->getTailSamples();
    EXPECT_GT(tail, 0u);
    EXPECT_LT(tail, 60u * 44100u);

    // After the input stops the output falls below -90 dBFS within the tail.
    Stereo burst = vst3test::testSignal(8000 + tail + kBlock);
    std::fill(burst.left.begin() + 6000, burst.left.end(), 0.0f);
    std::fill(burst.right.begin() + 6000, burst.right.end(), 0.0f);
    const Stereo out = plugin.render(burst, kBlock);
    for (std::size_t i = 6000 + tail; i < out.frames(); ++i) {
        // 3.2e-5 is about -90 dBFS, since 20·log10(3.2e-5) ≈ -89.9.
        ASSERT_LT(std::fabs(out.left[i]), 3.2e-5f) << i;
        ASSERT_LT(std::fabs(out.right[i]), 3.2e-5f) << i;
    }

    Stereo one = vst3test::silence(kBlock), out1 = one;
    // The mode change only takes effect through a process call, so the tail is read after one
    // silent block. It must then be reported as infinite.
    plugin.changes.add(kMode, 0, 1.0);
    plugin.process(one, out1, 0, kBlock);
    EXPECT_EQ(plugin.processor->getTailSamples(), kInfiniteTail);
}

}  // namespace
