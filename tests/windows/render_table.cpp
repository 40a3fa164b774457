// Renders a table of cases through a VST 2 plug-in loaded as a host does, and
// prints one line per case: its name and a hash of every output sample's bits.
// Built for Linux and for Windows, so that the two builds of the plug-in can be
// compared bit for bit: given a reference file of such lines, it compares
// instead and names each case that differs.
//
//   tarnwell-render-table PLUGIN OUTPUT [REFERENCE]
//
// The cases: every program; program 0 with each parameter at a row of values,
// and swept over a fine grid during the render; random sets of all parameters over every program; and random sets with
// automation every block and MIDI (mod wheel, notes) every block. Each case is
// a fresh instance fed the same signal: an impulse, then a decaying noise,
// then silence for the tail.
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/loaded_plugin.h"
#include "tests/windows/render_lines.h"

namespace {

constexpr VstInt32 blockFrames = 512;
constexpr int signalBlocks = 60;  // about 0.7 s of signal
constexpr int tailBlocks = 60;    // and as much of the tail
constexpr float parameterRow[] = {0.0f, 0.05f, 0.2f, 0.33f, 0.5f, 0.71f, 0.9f, 0.96f, 1.0f};
constexpr int randomSets = 40;
constexpr int automatedSets = 12;

// A fixed-seed generator, the same on every platform.
class Random {
public:
    explicit Random(uint32_t seed) : state(seed * 2654435761u + 1u) { }
    uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state;
    }
    // In [0, 1], on a grid of 2^-24, exact in a float.
    float unit() { return static_cast<float>(next() >> 8) / 16777215.0f; }

private:
    uint32_t state;
};

struct Case {
    std::string name;
    // Called before the first block, then before each block with its number.
    std::function<void(testhost::LoadedPlugin&)> setUp;
    std::function<void(testhost::LoadedPlugin&, int)> everyBlock;
};

void sendMidi(testhost::LoadedPlugin& plugin, const std::vector<VstMidiEvent>& messages)
{
    std::vector<char> block(sizeof(VstEvents) + messages.size() * sizeof(VstEvent*));
    auto* events = reinterpret_cast<VstEvents*>(block.data());
    events->numEvents = static_cast<VstInt32>(messages.size());
    for (size_t i = 0; i < messages.size(); ++i)
        events->events[i] = reinterpret_cast<VstEvent*>(const_cast<VstMidiEvent*>(&messages[i]));
    plugin.dispatch(effProcessEvents, 0, 0, events);
}

VstMidiEvent midi(unsigned char status, unsigned char data1, unsigned char data2)
{
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof event;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    return event;
}

std::vector<Case> cases(VstInt32 programs, VstInt32 parameters)
{
    std::vector<Case> table;
    for (VstInt32 p = 0; p < programs; ++p)
        table.push_back({"program " + std::to_string(p),
                         [p](testhost::LoadedPlugin& plugin) { plugin.dispatch(effSetProgram, 0, p); }, nullptr});
    for (VstInt32 index = 0; index < parameters; ++index) {
        for (float value : parameterRow) {
            std::ostringstream name;
            name << "parameter " << index << " = " << value;
            table.push_back({name.str(),
                             [index, value](testhost::LoadedPlugin& plugin) { plugin.setParameter(index, value); },
                             nullptr});
        }
    }
    // Each parameter swept over a fine grid, one step every block.
    for (VstInt32 index = 0; index < parameters; ++index) {
        table.push_back({"parameter " + std::to_string(index) + " swept", [](testhost::LoadedPlugin&) {},
                         [index](testhost::LoadedPlugin& plugin, int block) {
                             plugin.setParameter(index, static_cast<float>(block) / (signalBlocks + tailBlocks - 1));
                         }});
    }
    for (int set = 0; set < randomSets; ++set) {
        table.push_back({"random set " + std::to_string(set),
                         [set, programs, parameters](testhost::LoadedPlugin& plugin) {
                             Random random(static_cast<uint32_t>(set));
                             plugin.dispatch(effSetProgram, 0, set % programs);
                             for (VstInt32 index = 0; index < parameters; ++index)
                                 plugin.setParameter(index, random.unit());
                         },
                         nullptr});
    }
    for (int set = 0; set < automatedSets; ++set) {
        auto random = std::make_shared<Random>(static_cast<uint32_t>(1000 + set));
        table.push_back({"automation and MIDI " + std::to_string(set),
                         [random, parameters](testhost::LoadedPlugin& plugin) {
                             for (VstInt32 index = 0; index < parameters; ++index)
                                 plugin.setParameter(index, random->unit());
                         },
                         [random, parameters](testhost::LoadedPlugin& plugin, int block) {
                             plugin.setParameter(static_cast<VstInt32>(random->next() % parameters), random->unit());
                             const auto value = static_cast<unsigned char>(random->next() % 128);
                             std::vector<VstMidiEvent> messages = {midi(0xb0, 1, value)};
                             if (block % 8 == 0)
                                 messages.push_back(midi(0x90, 60, 100));
                             if (block % 8 == 5)
                                 messages.push_back(midi(0x80, 60, 0));
                             sendMidi(plugin, messages);
                         }});
    }
    return table;
}

// The hash of one case's output, or empty when the plug-in cannot be made.
std::string render(const std::string& path, const Case& c)
{
    testhost::LoadedPlugin plugin(path);
    if (!plugin.ok()) {
        std::cerr << path << ": " << plugin.error() << "\n";
        return "";
    }
    c.setUp(plugin);
    Random noise(7);
    std::vector<float> in(blockFrames), left(blockFrames), right(blockFrames);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {left.data(), right.data()};
    wintest::SampleHash hash;
    for (int block = 0; block < signalBlocks + tailBlocks; ++block) {
        for (VstInt32 i = 0; i < blockFrames; ++i) {
            const float decay = 1.0f - static_cast<float>(block * blockFrames + i) / (signalBlocks * blockFrames);
            in[i] = block < signalBlocks ? (noise.unit() - 0.5f) * decay : 0.0f;
        }
        if (block == 0)
            in[0] = 1.0f;
        if (c.everyBlock)
            c.everyBlock(plugin, block);
        plugin.processReplacing(inputs, outputs, blockFrames);
        hash.add(left.data(), left.size());
        hash.add(right.data(), right.size());
    }
    return hash.text();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: tarnwell-render-table PLUGIN OUTPUT [REFERENCE]\n";
        return 2;
    }
    const std::string path = argv[1];
    testhost::LoadedPlugin probe(path);
    if (!probe.ok()) {
        std::cerr << path << ": " << probe.error() << "\n";
        return 1;
    }
    const std::vector<Case> table = cases(probe.record()->numPrograms, probe.record()->numParams);
    probe.close();

    std::vector<std::string> lines;
    for (const Case& c : table) {
        const std::string hash = render(path, c);
        if (hash.empty())
            return 1;
        lines.push_back(c.name + ": " + hash);
    }
    return wintest::writeAndCompare(lines, argv[2], argc == 4 ? argv[3] : nullptr);
}
