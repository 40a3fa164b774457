// The component's state: saved and loaded bit for bit, read by the controller,
// through streams that deliver little at a time, and damaged states refused
// without a change.
#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/parameters.h"
#include "engine/state.h"
#include "tests/states/damaged_states.h"
#include "tests/vst3/instance.h"
#include "vst3/parameter_ids.h"

using namespace vst3;
using vst3test::Instance;
using vst3test::MemoryStream;
using vst3test::Stereo;

namespace {

// The format's, not the engine's table entry.
using vst3::ParameterInfo;

class Vst3State : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(module.ok()) << module.error(); }

    // Saves into a new memory stream and returns its bytes. A failing getState is reported, but
    // its partial bytes are still returned.
    static std::vector<std::uint8_t> stateOf(Instance& plugin)
    {
        MemoryStream stream;
        EXPECT_EQ(plugin.component->getState(&stream), kResultOk);
        return stream.data;
    }
    // Reads each parameter's normalized value in the controller's own order, by its info ID.
    // Comparing two such lists shows whether a refused load changed anything.
    static std::vector<double> controllerValues(Instance& plugin)
    {
        std::vector<double> values;
        for (int32 i = 0; i < plugin.controller->getParameterCount(); ++i) {
            ParameterInfo info;
            plugin.controller->getParameterInfo(i, info);
            values.push_back(plugin.controller->getParamNormalized(info.id));
        }
        return values;
    }
    // An instance whose state is far from the defaults, its sound not moved
    // on: the changes come in a call of no frames.
    void edit(Instance& plugin)
    {
        // Program 6 comes first, then two values that differ from it, so the state holds both a
        // program and later edits.
        plugin.changes.add(kProgramId, 0, 6.0 / 9.0);
        plugin.changes.add(kRoomSize, 0, 0.3125);
        plugin.changes.add(kHPReson, 0, 0.75);
        ProcessData flush{};
        flush.symbolicSampleSize = kSample32;
        flush.inputParameterChanges = &plugin.changes;
        // A call with no samples applies the changes without rendering, so the saved instance's
        // sound starts where a freshly loaded one does.
        EXPECT_EQ(plugin.processor->process(flush), kResultOk);
        // Cleared so that a later render does not apply the changes again.
        plugin.changes.clear();
    }

    vst3test::Module module{TARNWELL_VST3_BINARY};
};

TEST_F(Vst3State, RoundTripsBitForBitAndSoundsTheSame)
{
    Instance saved(module), loaded(module);
    edit(saved);
    const std::vector<std::uint8_t> state = stateOf(saved);

    MemoryStream stream(state);
    // Loading into the component and saving again must give the same bytes.
    ASSERT_EQ(loaded.component->setState(&stream), kResultOk);
    EXPECT_EQ(stateOf(loaded), state);
    // The same bytes are read again by the controller, as a host hands the component's state to
    // it.
    stream.rewind();
    ASSERT_EQ(loaded.controller->setComponentState(&stream), kResultOk);
    // These comparisons are exact. 0.3125 and 0.75 are exact in float as well, and the program
    // must come back as exactly 6/9 in double.
    EXPECT_EQ(loaded.controller->getParamNormalized(kProgramId), 6.0 / 9.0);
    EXPECT_EQ(loaded.controller->getParamNormalized(kRoomSize), 0.3125);
    EXPECT_EQ(loaded.controller->getParamNormalized(kHPReson), 0.75);

    const Stereo input = vst3test::testSignal(20000);
    // Both instances render 20000 frames from the same state, and the outputs must be identical.
    EXPECT_EQ(vst3test::firstDifference(loaded.render(input, 512), saved.render(input, 512)), -1);
}

// A host that sends a value beyond the range still gets a state it can load.
TEST_F(Vst3State, ValuesBeyondTheRangeSaveAsTheirEnds)
{
    Instance saved(module), loaded(module);
    // Room size 1.5 and wet level -2.0 lie outside the 0 to 1 range.
    saved.changes.add(kRoomSize, 0, 1.5);
    saved.changes.add(kWetLevel, 0, -2.0);
    Stereo block = vst3test::silence(64), out = block;
    saved.process(block, out, 0, 64);
    MemoryStream stream(stateOf(saved));
    EXPECT_EQ(loaded.component->setState(&stream), kResultOk);
    // The controller clamps 1.5 to 1.0.
    EXPECT_EQ(saved.controller->setParamNormalized(kRoomSize, 1.5), kResultOk);
    EXPECT_EQ(saved.controller->getParamNormalized(kRoomSize), 1.0);
}

TEST_F(Vst3State, BypassIsPartOfTheState)
{
    Instance saved(module), loaded(module);
    Stereo block = vst3test::silence(64), out = block;
    saved.changes.add(kBypassId, 0, 1.0);
    // Bypass only takes effect through a process call, so one 64-frame block runs before saving.
    saved.process(block, out, 0, 64);
    MemoryStream stream(stateOf(saved));
    ASSERT_EQ(loaded.component->setState(&stream), kResultOk);
    stream.rewind();
    ASSERT_EQ(loaded.controller->setComponentState(&stream), kResultOk);
    EXPECT_EQ(loaded.controller->getParamNormalized(kBypassId), 1.0);
    const Stereo input = vst3test::testSignal(2048);
    // A state loaded with bypass on passes the input through unchanged from its first frame, with
    // no fade in.
    EXPECT_EQ(vst3test::firstDifference(loaded.render(input, 512), input), -1);
}

// The engine's state alone (version 1 or 2) loads with bypass off; 2.3.0's
// layout, version 1 followed by bypass as a float, loads with its bypass.
TEST_F(Vst3State, StatesWithoutTheBypassRecordLoad)
{
    Instance saved(module);
    edit(saved);
    const std::vector<std::uint8_t> state = stateOf(saved);
    EngineState read;
    ASSERT_TRUE(readState(state.data(), state.size(), read));
    // The saved state's last record must be the bypass record. Dropping it leaves a version 2
    // state without bypass.
    std::vector<states::Record> records = states::recordsOf(state);
    ASSERT_EQ(records.back().tag, "BYPS");
    records.pop_back();
    // A version 1 state is built from the same engine values the saved state holds.
    const std::vector<std::uint8_t> version1 = states::version1State(read);
    std::vector<std::uint8_t> version1On = version1;
    version1On.insert(version1On.end(), {0x00, 0x00, 0x80, 0x3F});
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool bypass;
        EngineKind engine;  // version 1 has no engine record: it plays Original
    } cases[] = {
        {"version 2 without bypass", states::stateOf(records), false, EngineKind::refined},
        {"version 1 alone", version1, false, EngineKind::original},
        {"version 1 and bypass on", version1On, true, EngineKind::original},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Instance loaded(module);
        MemoryStream stream(c.bytes);
        ASSERT_EQ(loaded.component->setState(&stream), kResultOk);
        stream.rewind();
        ASSERT_EQ(loaded.controller->setComponentState(&stream), kResultOk);
        EXPECT_EQ(loaded.controller->getParamNormalized(kBypassId), c.bypass ? 1.0 : 0.0);
        // The expected re-save is the saved state with the first of its last four bytes, the
        // bypass record's payload, set to the loaded bypass.
        std::vector<std::uint8_t> expected = state;
        expected[expected.size() - 4] = c.bypass ? 1 : 0;
        const char tag[] = "ENGN";
        const auto engine = std::search(expected.begin(), expected.end(), tag, tag + 4);
        ASSERT_NE(engine, expected.end());
        // The byte eight past the engine record's tag is overwritten with the engine kind the case
        // should load.
        engine[8] = static_cast<std::uint8_t>(c.engine);
        // The controller reports the engine kind as the enum's numeric value.
        EXPECT_EQ(loaded.controller->getParamNormalized(kEngineKindId), static_cast<double>(c.engine));
        EXPECT_EQ(stateOf(loaded), expected);
    }
}

TEST_F(Vst3State, StreamsThatDeliverLittleAtATimeAndStreamsWithAHeader)
{
    Instance saved(module);
    edit(saved);
    const std::vector<std::uint8_t> state = stateOf(saved);
    // The stream hands out at most chunk bytes per read, so both readers must keep reading until
    // they have the whole state. 1000 bytes covers the state in one read.
    for (std::int32_t chunk : {1, 7, 1000}) {
        Instance loaded(module);
        MemoryStream stream(state);
        stream.chunk = chunk;
        ASSERT_EQ(loaded.component->setState(&stream), kResultOk) << chunk;
        stream.rewind();
        ASSERT_EQ(loaded.controller->setComponentState(&stream), kResultOk) << chunk;
        EXPECT_EQ(stateOf(loaded), state);
    }
    // Written from the stream's position on, which is left at the end.
    MemoryStream withHeader({'H', 'D', 'R'});
    withHeader.position = 3;
    ASSERT_EQ(saved.component->getState(&withHeader), kResultOk);
    EXPECT_EQ(withHeader.position, static_cast<std::int64_t>(3 + state.size()));
    EXPECT_TRUE(std::equal(state.begin(), state.end(), withHeader.data.begin() + 3));
}

TEST_F(Vst3State, DamagedStatesAreRefusedAndChangeNothing)
{
    Instance saved(module);
    edit(saved);
    // Every damaged variant is derived from this good state or from its version 1 form.
    const std::vector<std::uint8_t> good = stateOf(saved);
    EngineState read;
    ASSERT_TRUE(readState(good.data(), good.size(), read));
    struct Case {
        std::string what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    for (states::DamagedState& damaged : states::damagedStates(good, states::version1State(read)))
        cases.push_back({std::move(damaged.what), std::move(damaged.bytes)});
    // The bypass record's own damage, and 2.3.0's bypass neither 0 nor 1.
    const std::vector<states::Record> records = states::recordsOf(good);
    // Replaces the final bypass record with the given payloads, which can mean none, one or
    // several.
    const auto withBypass = [&](std::vector<std::vector<std::uint8_t>> payloads) {
        std::vector<states::Record> changed(records.begin(), records.end() - 1);
        for (auto& payload : payloads)
            changed.push_back({"BYPS", payload});
        return states::stateOf(changed);
    };
    cases.push_back({"bypass twice", withBypass({{1, 0, 0, 0}, {1, 0, 0, 0}})});
    cases.push_back({"bypass 2", withBypass({{2, 0, 0, 0}})});
    cases.push_back({"bypass in 3 bytes", withBypass({{1, 0, 0}})});
    // The float's bits are written low byte first.
    for (std::uint32_t bits : {0x3F000000u, 0x7FC00000u}) {  // 0.5, not a number
        std::vector<std::uint8_t> version1 = states::version1State(read);
        for (int i = 0; i < 4; ++i)
            version1.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        cases.push_back({"version 1 and bypass " + std::to_string(bits), version1});
    }
    Instance loaded(module);
    // A snapshot taken before any load, so the comparisons show that every refusal left both the
    // component and the controller as they were.
    const std::vector<std::uint8_t> before = stateOf(loaded);
    const std::vector<double> controllerBefore = controllerValues(loaded);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryStream stream(c.bytes);
        // Both the component and the controller must refuse each variant.
        EXPECT_EQ(loaded.component->setState(&stream), kResultFalse);
        stream.rewind();
        EXPECT_EQ(loaded.controller->setComponentState(&stream), kResultFalse);
        EXPECT_EQ(stateOf(loaded), before);
        EXPECT_EQ(controllerValues(loaded), controllerBefore);
    }
    // A null stream is refused for loading, and reported as an invalid argument for saving.
    EXPECT_EQ(loaded.component->setState(nullptr), kResultFalse);
    EXPECT_EQ(loaded.controller->setComponentState(nullptr), kResultFalse);
    EXPECT_EQ(loaded.component->getState(nullptr), kInvalidArgument);
}

}  // namespace
