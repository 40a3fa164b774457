// MIDI through an LV2 host (lilv): each event acts at its frame, as the VST 2
// plug-in does when the host hands it the event between two processing calls;
// ports the host leaves alone are not applied again, so what MIDI changed
// stays; the read-out ports show MIDI activity and levels; run() allocates
// nothing.
#include <gtest/gtest.h>

#include <vector>

#include "tests/host/allocation_trap.h"
#include "tests/host/loaded_plugin.h"
#include "tests/lv2/lilv_host.h"
#include "tests/lv2/sound_file.h"

namespace {

using lv2test::MidiAt;
using lv2test::Stereo;

constexpr std::uint32_t kBlock = 512;

// The VST 2 side: parameters set, then each block processed in pieces with
// each event handed over between them.
Stereo renderVstWithMidi(const Stereo& input, const std::vector<std::pair<VstInt32, float>>& parameters,
                         const std::vector<std::vector<MidiAt>>& eventsByBlock)
{
    testhost::LoadedPlugin plugin(TARNWELL_VST_PATH);
    for (auto [index, value] : parameters)
        plugin.setParameter(index, value);
    Stereo output = input;
    for (std::size_t block = 0; block * kBlock < input.frames(); ++block) {
        std::uint32_t done = 0;
        auto piece = [&](std::uint32_t to) {
            const std::size_t at = block * kBlock + done;
            float* in[2] = {const_cast<float*>(input.left.data()) + at, const_cast<float*>(input.right.data()) + at};
            float* out[2] = {output.left.data() + at, output.right.data() + at};
            plugin.processReplacing(in, out, static_cast<VstInt32>(to - done));
            done = to;
        };
        if (block < eventsByBlock.size()) {
            for (const MidiAt& midi : eventsByBlock[block]) {
                piece(midi.frame);
                VstMidiEvent event{};
                event.type = kVstMidiType;
                event.byteSize = sizeof event;
                for (int i = 0; i < 3; ++i)
                    event.midiData[i] = static_cast<char>(midi.bytes[i]);
                VstEvents events{};
                events.numEvents = 1;
                events.events[0] = reinterpret_cast<VstEvent*>(&event);
                plugin.dispatch(effProcessEvents, 0, 0, &events);
            }
        }
        piece(kBlock);
    }
    return output;
}

// Whole blocks of the test signal.
Stereo blockInput()
{
    Stereo s = lv2test::testSignal();
    s.left.resize(s.frames() / kBlock * kBlock);
    s.right.resize(s.left.size());
    return s;
}

Stereo renderLv2(lv2test::LilvHost& host, const Stereo& input, const std::vector<std::vector<MidiAt>>& eventsByBlock)
{
    Stereo output = input;
    for (std::size_t block = 0; block * kBlock < input.frames(); ++block) {
        const std::size_t at = block * kBlock;
        host.run(input.left.data() + at, input.right.data() + at, output.left.data() + at, output.right.data() + at,
                 kBlock, block < eventsByBlock.size() ? eventsByBlock[block] : std::vector<MidiAt>{});
    }
    return output;
}

TEST(LilvMidi, EventsActAtTheirFrames)
{
    struct Case {
        const char* what;
        VstInt32 switchOn;
        std::vector<std::vector<MidiAt>> events;
    };
    const Case cases[] = {
        {"notes hold the tank", kMHoldSw, {{}, {{200, {0x90, 60, 100}}}, {}, {}, {{37, {0x80, 60, 0}}}}},
        // From the fourth block on, where the tank has begun to sound.
        {"notes gate the wet signal",
         kMLevelSw,
         {{}, {}, {}, {{5, {0x80, 60, 0}}}, {{300, {0x91, 64, 90}}, {301, {0x81, 64, 0}}}}},
        // The room-size port, left alone by the host, is not applied again.
        {"the wheel sets the room size, which stays", kMSizeSw, {{}, {}, {{511, {0xB0, 1, 127}}}}},
    };
    const Stereo input = blockInput();
    for (const Case& c : cases) {
        lv2test::LilvHost host;
        ASSERT_TRUE(host.ok());
        host.control(static_cast<std::uint32_t>(c.switchOn)) = 1.0f;
        // Original, whose actions act at once, as the VST 2 plug-in's.
        host.control(kEngineKindPort) = 1.0f;
        const Stereo lv2 = renderLv2(host, input, c.events);
        const Stereo vst = renderVstWithMidi(input, {{c.switchOn, 1.0f}}, c.events);
        EXPECT_EQ(lv2test::largestDifference(lv2, vst), 0.0f) << c.what;
        // Handed over at the start of its block, an event sounds different.
        std::vector<std::vector<MidiAt>> early = c.events;
        for (auto& block : early)
            for (MidiAt& midi : block)
                midi.frame = 0;
        EXPECT_GT(lv2test::largestDifference(lv2, renderVstWithMidi(input, {{c.switchOn, 1.0f}}, early)), 0.0f)
            << c.what;
    }
}

// The panel's meters and MIDI light read these ports.
TEST(LilvReadouts, PeaksAndMidiActivityFollowTheSound)
{
    lv2test::LilvHost host;
    ASSERT_TRUE(host.ok());
    const Stereo input = blockInput();
    std::vector<float> silence(kBlock), outL(kBlock), outR(kBlock);

    // The tank sounds from the third block on.
    for (std::size_t at = 0; at < 4 * kBlock; at += kBlock) {
        host.run(input.left.data() + at, input.right.data() + at, outL.data(), outR.data(), kBlock,
                 {{100, {0x90, 60, 100}}});
    }
    for (std::uint32_t port = kInputPeakL; port <= kWetPeakR; ++port)
        EXPECT_GT(host.control(port), 0.0f) << kOtherPorts[port - kAudioInL].symbol;
    EXPECT_EQ(host.control(kMidiActivity), 1.0f);

    // The light stays 8820 frames, the input peaks drop with the input.
    for (int block = 0; block < 18; ++block)
        host.run(silence.data(), silence.data(), outL.data(), outR.data(), kBlock);
    EXPECT_EQ(host.control(kMidiActivity), 0.0f);
    EXPECT_EQ(host.control(kInputPeakL), 0.0f);
    EXPECT_GT(host.control(kWetPeakL), 0.0f);
}

TEST(LilvRealTime, RunAllocatesNothing)
{
    if (!allocation_trap::available())
        GTEST_SKIP() << "the sanitizers own the allocator";
    lv2test::LilvHost host;
    ASSERT_TRUE(host.ok());
    const Stereo input = blockInput();
    std::vector<float> outL(kBlock), outR(kBlock);
    const std::vector<MidiAt> events = {{10, {0x90, 60, 100}}, {20, {0xB0, 1, 64}}, {30, {0x80, 60, 0}}};
    const long before = allocation_trap::allocations();
    for (int block = 0; block < 8; ++block) {
        // Ports changed on every run: the conversion back runs too.
        host.control(kLPFilter) = 600.0f + 100.0f * static_cast<float>(block);
        host.control(kWetLevel) = -1.0f * static_cast<float>(block);
        allocation_trap::Watch watch;
        host.run(input.left.data(), input.right.data(), outL.data(), outR.data(), kBlock, events);
    }
    EXPECT_EQ(allocation_trap::allocations(), before);
}

}  // namespace
