// Every LV2 preset a release saved, as hosts save a plug-in's port values by
// symbol, loads through lilv with the label and values it was saved with:
// those of a new instance set up the same way (the factory preset, then the
// edits in real units, and the engine port), and it sounds bit for bit the
// same, at 44.1 and 48 kHz.
#include <gtest/gtest.h>
#include <lilv/lilv.h>

#include <cstring>
#include <map>

#include "engine/parameters.h"
#include "lv2/ports.h"
#include "tests/lv2/lilv_host.h"
#include "tests/lv2/lv2_world.h"
#include "tests/states/state_cases.h"

namespace {

using states::StateCase;
using Ports = std::map<std::string, float>;

// The port values and label of a state; false when lilv cannot read it.
bool read(LilvState* state, Ports& ports, std::string& label)
{
    if (!state)
        return false;
    const char* text = lilv_state_get_label(state);
    label = text ? text : "";
    lilv_state_emit_port_values(
        state,
        [](const char* symbol, void* to, const void* value, std::uint32_t size, std::uint32_t) {
            if (size == sizeof(float))
                (*static_cast<Ports*>(to))[symbol] = *static_cast<const float*>(value);
        },
        &ports);
    lilv_state_free(state);
    return true;
}

// The ports of a new instance set up as the case says: the factory preset's
// values where a program was chosen, then the edits in real units.
Ports expectedPorts(lv2test::Lv2World& presets, const StateCase& c)
{
    Ports ports;
    if (c.program >= 0) {
        std::string label;
        EXPECT_TRUE(read(presets.factoryPreset(c.program), ports, label));
    } else {
        for (int index = 0; index < kNumParams; ++index)
            ports[kParameters[index].symbol] = unitsOf(index, defaultValue(index));
    }
    for (const auto& [index, value] : c.edits)
        ports[kParameters[index].symbol] = unitsOf(index, value);
    ports[kEngineKindSymbol] = static_cast<float>(valueOfEngineKind(c.engine));
    return ports;
}

// The ports a host gives a new instance from a preset: the preset's values,
// and a port it lacks at the port's default.
Ports loadedPorts(lv2test::Lv2World& presets, Ports saved)
{
    std::vector<float> defaults(lilv_plugin_get_num_ports(presets.plugin()));
    lilv_plugin_get_port_ranges_float(presets.plugin(), nullptr, nullptr, defaults.data());
    saved.try_emplace(kEngineKindSymbol, defaults[kEngineKindPort]);
    return saved;
}

std::vector<float> render(const Ports& ports, const std::vector<float>& input, double rate)
{
    lv2test::LilvHost host(rate);
    EXPECT_TRUE(host.ok());
    for (int index = 0; index < kNumParams; ++index)
        host.control(static_cast<std::uint32_t>(index)) = ports.at(kParameters[index].symbol);
    host.control(kEngineKindPort) = ports.at(kEngineKindSymbol);
    std::vector<float> left(input.size()), right(input.size());
    for (std::size_t at = 0; at < input.size(); at += 512) {
        const auto frames = static_cast<std::uint32_t>(std::min<std::size_t>(512, input.size() - at));
        host.run(input.data() + at, input.data() + at, left.data() + at, right.data() + at, frames);
    }
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

TEST(Lv2GoldenStates, LoadWithWhatTheyHeldAndSoundTheSame)
{
    lv2test::Lv2World presets;
    std::vector<float> input(20000);
    input[0] = 0.9f;
    for (std::size_t i = 1; i < 4000; ++i)
        input[i] = 0.5f * static_cast<float>((i * 7919) % 2003) / 2003.0f - 0.25f;
    const std::vector<states::SavedCase> kept = states::savedCases("lv2", ".preset.lv2", false);
    EXPECT_GE(kept.size(), 25u);
    for (const auto& [path, c] : kept) {
        SCOPED_TRACE(path);
        Ports saved;
        std::string label;
        presets.loadBundle(path + ".preset.lv2");
        ASSERT_TRUE(read(presets.preset("urn:tarnwell:saved:" + c.name), saved, label));
        EXPECT_EQ(label, c.rename);
        const Ports loaded = loadedPorts(presets, saved), expected = expectedPorts(presets, c);
        EXPECT_EQ(loaded, expected);
        ASSERT_EQ(loaded.size(), static_cast<std::size_t>(kNumParams + 1));
        // At 48 kHz the engines sound apart: a wrong one shows in the render.
        for (const double rate : {44100.0, 48000.0})
            EXPECT_EQ(render(loaded, input, rate), render(expected, input, rate)) << rate;
    }
}

}  // namespace
