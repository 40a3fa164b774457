// clap.state: the engine's state through streams that move a few bytes per
// call, saved, loaded into a new instance and sounding the same; anything but
// a whole state refused, changing nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "clap/abi/params.h"
#include "clap/abi/presets.h"
#include "clap/abi/state.h"
#include "engine/parameters.h"
#include "engine/state.h"
#include "hosts/clap/instance.h"
#include "hosts/clap/stream.h"
#include "tests/clap/host_fixture.h"
#include "tests/clap/vst_reference.h"
#include "tests/states/damaged_states.h"

namespace claptest {
namespace {

using ClapState = HostFixture;

// Program 4 plus two values is saved once whole; saving again through a stream taking 3 bytes per
// call must give identical bytes.
TEST_F(ClapState, RoundTripThroughTricklingStreams)
{
    Instance original(library, host);
    ASSERT_TRUE(original.ok());
    const auto* load = original.extension<clap_plugin_preset_load>(kClapExtPresetLoad);
    ASSERT_TRUE(load->from_location(original.plugin(), kClapPresetLocationPlugin, nullptr, "4"));
    // The values are sent as events at frame 0 of a silent block, so they reach the engine before
    // the save.
    original.render(Stereo(512), {512}, {{0, EventList().paramValue(0, kRoomSize, 0.3).paramValue(0, kBitRot, 0.6)}});
    const std::vector<std::uint8_t> whole = original.saveState();
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(original.saveState(3), whole);
    // A new instance that loads the state sounds as the one that saved it.
    const Stereo sound = original.render(burst(8192), {512});

    // Loads that take 1, 3 and 7 bytes per call, and one that takes everything at once.
    for (std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{7}, SIZE_MAX}) {
        Instance copy(library, host);
        ASSERT_TRUE(copy.ok());
        // Counted before the load, so only a rescan caused by this load passes the check below.
        const int rescans = host.count(HostCall::paramsRescan);
        const auto* state = copy.extension<clap_plugin_state>(kClapExtState);
        InStream in(whole, step);
        ASSERT_TRUE(state->load(copy.plugin(), in.stream())) << step;
        EXPECT_EQ(copy.paramValues(), original.paramValues()) << step;
        // Saving the copy again gives the same bytes, so the load kept everything the save wrote.
        EXPECT_EQ(copy.saveState(), whole) << step;
        copy.render(Stereo(512), {512});  // the same silence the original heard
        EXPECT_EQ(copy.render(burst(8192), {512}), sound) << step;
        // The host hears that the values changed.
        EXPECT_GT(host.count(HostCall::paramsRescan), rescans);
        EXPECT_EQ(host.lastParamsRescan(), kClapParamRescanValues);
    }
}

// A host that sends a value beyond the range still gets a state it can load.
TEST_F(ClapState, ValuesBeyondTheRangeSaveAsTheirEnds)
{
    Instance original(library, host);
    ASSERT_TRUE(original.ok());
    // 1.5 and -2.0 lie outside 0..1 and must be stored as 1.0 and 0.0, so the saved state stays
    // loadable.
    original.render(Stereo(512), {512},
                    {{0, EventList().paramValue(0, kRoomSize, 1.5).paramValue(0, kWetLevel, -2.0)}});
    EXPECT_EQ(original.paramValues()[kRoomSize], 1.0);
    EXPECT_EQ(original.paramValues()[kWetLevel], 0.0);
    const std::vector<std::uint8_t> whole = original.saveState();
    Instance copy(library, host);
    ASSERT_TRUE(copy.ok());
    InStream in(whole, SIZE_MAX);
    EXPECT_TRUE(copy.extension<clap_plugin_state>(kClapExtState)->load(copy.plugin(), in.stream()));
}

TEST_F(ClapState, ASaveWhileProcessingEqualsOneWhileStopped)
{
    Instance instance(library, host);
    ASSERT_TRUE(instance.ok());
    instance.render(burst(2048), {512}, {{0, EventList().paramValue(0, kWetLevel, 0.4)}});
    // Saved while active after a render; deactivating must not change what a save writes.
    const std::vector<std::uint8_t> processing = instance.saveState();
    instance.deactivate();
    EXPECT_EQ(instance.saveState(), processing);
}

TEST_F(ClapState, DamagedStreamsAreRefusedAndChangeNothing)
{
    Instance source(library, host);
    ASSERT_TRUE(source.ok());
    const auto* load = source.extension<clap_plugin_preset_load>(kClapExtPresetLoad);
    ASSERT_TRUE(load->from_location(source.plugin(), kClapPresetLocationPlugin, nullptr, "4"));
    const std::vector<std::uint8_t> whole = source.saveState();
    EngineState read;
    // whole is parsed back into an EngineState so that a version 1 state with the same contents
    // can be built from it.
    ASSERT_TRUE(readState(whole.data(), whole.size(), read));

    struct Case {
        std::string what;
        std::vector<std::uint8_t> bytes;
        long failAt = -1;
    };
    std::vector<Case> cases;
    for (states::DamagedState& damaged : states::damagedStates(whole, states::version1State(read)))
        cases.push_back({std::move(damaged.what), std::move(damaged.bytes)});
    // The real bytes, but the stream fails halfway through, at whole.size() / 2.
    cases.push_back({"a stream that fails", whole, static_cast<long>(whole.size() / 2)});
    Instance target(library, host);
    ASSERT_TRUE(target.ok());
    // The target holds program 7, not 4, so any partial load from the program 4 bytes would show
    // in its next save.
    ASSERT_TRUE(load->from_location(target.plugin(), kClapPresetLocationPlugin, nullptr, "7"));
    const std::vector<std::uint8_t> before = target.saveState();
    const auto* state = target.extension<clap_plugin_state>(kClapExtState);
    for (const Case& c : cases) {
        // Each damaged stream is tried 5 bytes per call and all at once.
        for (std::size_t step : {std::size_t{5}, SIZE_MAX}) {
            InStream in(c.bytes, step, c.failAt);
            EXPECT_FALSE(state->load(target.plugin(), in.stream())) << c.what << " step " << step;
            // A refused load must leave the target saving exactly what it saved before.
            EXPECT_EQ(target.saveState(), before) << c.what;
        }
    }
    EXPECT_FALSE(state->load(target.plugin(), nullptr));
    // Saving through a failing stream, or through no stream, must report false.
    OutStream failing(4, 10);
    EXPECT_FALSE(state->save(target.plugin(), failing.stream()));
    EXPECT_FALSE(state->save(target.plugin(), nullptr));
}

}  // namespace
}  // namespace claptest
