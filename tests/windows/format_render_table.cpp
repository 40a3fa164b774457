// Renders a few cases through the VST 3 and the CLAP plug-in of a build, each
// driven as its hosts drive it, and prints one line per case: the format, the
// case and a hash of every output sample's bits. Built for Linux and for
// Windows, so that the two builds of each format can be compared bit for bit
// (within a build, each format's tests compare it with the VST 2 plug-in):
//
//   tarnwell-format-render-table OUTPUT [REFERENCE]
//
// The cases: every program, a few random sets of all parameters, and two
// programs at host rates where the Refined engine resamples its wet path and
// the Original does not.
#include <cstdint>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "clap/abi/presets.h"
#include "engine/parameters.h"
#include "hosts/clap/instance.h"
#include "tests/vst3/instance.h"
#include "tests/windows/render_lines.h"
#include "vst3/parameter_ids.h"

namespace {

constexpr std::int32_t kBlock = 512;
constexpr std::size_t kFrames = 2 * 44100;  // the burst and its tail
constexpr int kRandomSets = 4;

struct Case {
    std::string name;
    int program;                                     // -1: the plug-in's first
    std::vector<std::pair<int, double>> parameters;  // set at the first frame
    double rate = 44100.0;
};

std::vector<Case> cases()
{
    std::vector<Case> table;
    for (int p = 0; p < kNumPrograms; ++p)
        table.push_back({"program " + std::to_string(p), p, {}});
    std::uint32_t state = 2026;
    for (int set = 0; set < kRandomSets; ++set) {
        Case c{"random set " + std::to_string(set), -1, {}};
        for (int index = 0; index < kNumParams; ++index) {
            state = state * 1664525u + 1013904223u;
            c.parameters.emplace_back(index, static_cast<double>(state >> 8) / 16777215.0);
        }
        table.push_back(c);
    }
    // The engine setting, after the parameters: 0 Refined (a new instance's), 1 Original.
    table.push_back({"program 6 at 48 kHz, Refined", 6, {}, 48000.0});
    table.push_back({"program 2 at 96 kHz, Refined", 2, {}, 96000.0});
    table.push_back({"program 6 at 48 kHz, Original", 6, {{kNumParams, 1.0}}, 48000.0});
    return table;
}

std::string hashOf(const float* left, const float* right, std::size_t frames)
{
    wintest::SampleHash hash;
    hash.add(left, frames);
    hash.add(right, frames);
    return hash.text();
}

// The program as the program-list parameter, the values as changes at 0.
std::string renderVst3(const Case& c, const vst3test::Stereo& in)
{
    vst3test::Module module(TARNWELL_VST3_BINARY);
    vst3test::Instance plugin(module, kBlock);
    if (!plugin.ok()) {
        std::cerr << "VST 3: " << module.error() << "\n";
        return "";
    }
    plugin.setup(kBlock, c.rate);
    const vst3test::Stereo out = plugin.render(in, kBlock, [&](std::size_t at) {
        if (at != 0)
            return;
        if (c.program >= 0)
            plugin.changes.add(vst3::kProgramId, 0, static_cast<double>(c.program) / vst3::kProgramSteps);
        for (auto [index, value] : c.parameters)
            plugin.changes.add(index == kNumParams ? vst3::kEngineKindId : static_cast<vst3::ParamID>(index), 0, value);
    });
    return hashOf(out.left.data(), out.right.data(), out.frames());
}

// The program through preset-load, the values as events at 0.
std::string renderClap(const Case& c, const vst3test::Stereo& in)
{
    claptest::ClapLibrary library(claptest::pluginPath());
    claptest::TestHost host;
    claptest::Instance plugin(library, host);
    if (!plugin.ok()) {
        std::cerr << "CLAP: " << library.error() << "\n";
        return "";
    }
    if (c.program >= 0) {
        const auto* presets = plugin.extension<clap_plugin_preset_load>(kClapExtPresetLoad);
        const std::string key = std::to_string(c.program);
        if (!presets || !presets->from_location(plugin.plugin(), kClapPresetLocationPlugin, nullptr, key.c_str()))
            return "";
    }
    if (!plugin.activate(c.rate, 1, kBlock))
        return "";
    claptest::EventList first;
    for (auto [index, value] : c.parameters)
        first.paramValue(0, static_cast<clap_id>(index), value);
    claptest::Stereo input(in.frames());
    input.left = in.left;
    input.right = in.right;
    const claptest::Stereo out = plugin.render(input, {static_cast<std::uint32_t>(kBlock)}, {{0, first}});
    return hashOf(out.left.data(), out.right.data(), out.frames());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: tarnwell-format-render-table OUTPUT [REFERENCE]\n";
        return 2;
    }
    const vst3test::Stereo in = vst3test::testSignal(kFrames);
    const std::pair<const char*, std::function<std::string(const Case&, const vst3test::Stereo&)>> formats[] = {
        {"VST 3", renderVst3}, {"CLAP", renderClap}};
    std::vector<std::string> lines;
    for (const auto& [format, render] : formats) {
        for (const Case& c : cases()) {
            const std::string hash = render(c, in);
            if (hash.empty())
                return 1;
            lines.push_back(std::string(format) + " " + c.name + ": " + hash);
        }
    }
    return wintest::writeAndCompare(lines, argv[1], argc == 3 ? argv[2] : nullptr);
}
