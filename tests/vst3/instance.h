// One Tarnwell.vst3 instance made as a host makes it: the processor from the
// factory, its controller from the class it names, both initialized and
// joined, the buses set to stereo, processing set up at 44.1 kHz and switched
// on; and the VST 2 plug-in of the same build rendering the reference.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tests/vst3/vst3_host.h"
#include "vst3/vst3_audio.h"
#include "vst3/vst3_edit.h"

namespace vst3test {

struct Stereo {
    std::vector<float> left, right;
    std::size_t frames() const { return left.size(); }
    bool operator==(const Stereo& other) const = default;
};

// A deterministic test sound: a click, a decaying noise burst and silence.
Stereo testSignal(std::size_t frames);
Stereo silence(std::size_t frames);
// The first frame where two sounds differ in their bits; -1 where none does.
long firstDifference(const Stereo& a, const Stereo& b);

class Instance {
public:
    explicit Instance(Module& module, std::int32_t maxBlock = 4096);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool ok() const { return component && processor && controller; }

    vst3::IComponent* component = nullptr;
    vst3::IAudioProcessor* processor = nullptr;
    vst3::IEditController* controller = nullptr;

    HostContext context;
    RecordingHandler handler;
    // What the next process call passes; emptied after it.
    ParameterChanges changes;
    EventList events;
    // What the last process call told the host.
    ParameterChanges told;

    // One process call over frames [at, at + frames) of the sound.
    vst3::tresult process(const Stereo& in, Stereo& out, std::size_t at, std::int32_t frames);
    // The whole sound in blocks of `block` frames; before each block,
    // `before(frame)` may add changes and events for it.
    Stereo render(const Stereo& in, std::int32_t block, const std::function<void(std::size_t)>& before = nullptr);
    // The processing stopped, set up anew and started again, as hosts do
    // around a bounce.
    void setup(std::int32_t maxBlock, double rate = 44100.0);

    template <class I> I* as(vst3::FUnknown* object)
    {
        I* found = vst3::queryAs<I>(object);
        if (found)
            found->release();  // the instance holds its own reference
        return found;
    }

private:
    vst3::IConnectionPoint* componentPoint = nullptr;
    vst3::IConnectionPoint* controllerPoint = nullptr;
};

// The frames where calls start: every `block` frames, and at each cut.
std::vector<std::size_t> callStarts(std::size_t frames, std::int32_t block, std::vector<std::size_t> cuts = {});

// The VST 2 plug-in of this build over the same sound, a call starting at
// each of `starts`; before each call, `before(frame, plugin)` may act on it
// (the record's setParameter, effSetProgram, effProcessEvents).
struct Vst2Plugin;
Stereo renderVst2(const Stereo& in, const std::vector<std::size_t>& starts,
                  const std::function<void(std::size_t, Vst2Plugin&)>& before = nullptr);

struct Vst2Plugin {
    void setParameter(int index, float value);
    void setProgram(int program);
    void midi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    void* plugin;
};

}  // namespace vst3test
