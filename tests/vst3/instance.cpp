/*
 * Drives the plug-in as a host would, and renders a reference from its VST 2 build. Instance's
 * constructor walks the factory, initializes and connects the processor and controller, sets
 * stereo buses and processing, then activates. Its destructor undoes these steps in reverse, and
 * setup repeats the stop, set up and start sequence around new settings. process hands one block
 * to the processor with the queued changes and events and empties them afterwards, while render
 * cuts a whole sound into such blocks. renderVst2 plays the same sound through a freshly loaded
 * VST 2 plug-in, its calls starting at the frames callStarts gives, so firstDifference can compare
 * both renderings bit for bit.
 */
#include "tests/vst3/instance.h"

#include <algorithm>
#include <cstring>

#include "tests/host/loaded_plugin.h"
#include "vst3/classes.h"

namespace vst3test {

using namespace vst3;

// The sound is fixed by the seed. The first min(frames, 6000) frames carry noise under a linear
// decay, left at 0.5 times the decay and right at -0.4 times its square. Frame 0 of both channels
// is a 0.9 click, and the rest stays zero.
Stereo testSignal(std::size_t frames)
{
    Stereo s{std::vector<float>(frames, 0.0f), std::vector<float>(frames, 0.0f)};
    std::uint32_t seed = 12345;
    const std::size_t burst = std::min<std::size_t>(frames, 6000);
    for (std::size_t i = 0; i < burst; ++i) {
        // A linear congruential step; unsigned arithmetic wraps modulo 2^32, so the sequence is
        // the same on every platform.
        seed = seed * 1664525u + 1013904223u;
        // Read as signed and divided by 2^31, the state becomes noise in [-1, 1).
        const float noise = static_cast<float>(static_cast<std::int32_t>(seed)) / 2147483648.0f;
        // Falls from 1 at frame 0 toward 0: with a 6000-frame burst, frame 3000 gets 0.5.
        const float envelope = 1.0f - static_cast<float>(i) / static_cast<float>(burst);
        s.left[i] = 0.5f * noise * envelope;
        s.right[i] = -0.4f * noise * envelope * envelope;
    }
    if (frames > 0)
        s.left[0] = s.right[0] = 0.9f;
    return s;
}

Stereo silence(std::size_t frames)
{
    return {std::vector<float>(frames, 0.0f), std::vector<float>(frames, 0.0f)};
}

long firstDifference(const Stereo& a, const Stereo& b)
{
    // Sounds of different lengths count as differing from frame 0.
    if (a.frames() != b.frames())
        return 0;
    for (std::size_t i = 0; i < a.frames(); ++i) {
        // Compares bit patterns rather than values, so 0.0 and -0.0 differ while identical NaNs
        // match.
        if (std::memcmp(&a.left[i], &b.left[i], sizeof(float)) != 0 ||
            std::memcmp(&a.right[i], &b.right[i], sizeof(float)) != 0)
            return static_cast<long>(i);
    }
    return -1;
}

Instance::Instance(Module& module, std::int32_t maxBlock)
{
    IPluginFactory* factory = module.factory();
    // Each failure returns with the later pointers still null, which ok() reports; the destructor
    // acts only on the pointers that were set.
    if (!factory)
        return;
    void* obj = nullptr;
    // Asks for the processor class through IComponent; the reference placed in obj is released by
    // the destructor.
    if (factory->createInstance(kProcessorCid.bytes, IComponent::kIid.bytes, &obj) != kResultOk)
        return;
    component = static_cast<IComponent*>(obj);
    if (component->initialize(context.unknown()) != kResultOk)
        return;
    // Null if the component lacks the interface; the constructor and destructor check for that,
    // but setup and process need it non-null.
    processor = queryAs<IAudioProcessor>(component);

    TUID controllerCid;
    // The controller's class comes from the component, not from a constant.
    if (component->getControllerClassId(controllerCid) != kResultOk)
        return;
    if (factory->createInstance(controllerCid, IEditController::kIid.bytes, &obj) != kResultOk)
        return;
    controller = static_cast<IEditController*>(obj);
    if (controller->initialize(context.unknown()) != kResultOk)
        return;
    // handler is a member, so it lives as long as this Instance; the destructor clears it before
    // terminate.
    controller->setComponentHandler(&handler);

    componentPoint = queryAs<IConnectionPoint>(component);
    controllerPoint = queryAs<IConnectionPoint>(controller);
    // Joined both ways only when both sides support it, so a component without connection points
    // still gets built.
    if (componentPoint && controllerPoint) {
        componentPoint->connect(controllerPoint);
        controllerPoint->connect(componentPoint);
    }

    SpeakerArrangement stereo[1] = {kStereo};
    SpeakerArrangement stereoOut[1] = {kStereo};
    if (processor)
        processor->setBusArrangements(stereo, 1, stereoOut, 1);
    // Bus 0 of audio input, audio output and event input is switched on before activation.
    component->activateBus(kAudio, kInput, 0, 1);
    component->activateBus(kAudio, kOutput, 0, 1);
    component->activateBus(kEvent, kInput, 0, 1);
    if (processor) {
        // Realtime 32-bit processing at 44.1 kHz, with blocks of at most maxBlock frames. This is
        // set before setActive and setProcessing, the same order that setup keeps.
        ProcessSetup setup{kRealtime, kSample32, maxBlock, 44100.0};
        processor->setupProcessing(setup);
    }
    component->setActive(1);
    if (processor)
        processor->setProcessing(1);
}

Instance::~Instance()
{
    // processor is only set after component exists. Processing stops before deactivation, the
    // reverse of the start order.
    if (processor) {
        processor->setProcessing(0);
        component->setActive(0);
    }
    // Both sides are disconnected before either connection point is released.
    if (componentPoint && controllerPoint) {
        componentPoint->disconnect(controllerPoint);
        controllerPoint->disconnect(componentPoint);
    }
    // These references came from queryAs and are released apart from component and controller.
    if (componentPoint)
        componentPoint->release();
    if (controllerPoint)
        controllerPoint->release();
    if (controller) {
        // Cleared before terminate so the controller keeps no pointer to handler, which dies with
        // this Instance.
        controller->setComponentHandler(nullptr);
        controller->terminate();
        controller->release();
    }
    // The processor's extra reference is dropped before the component is terminated and released
    // last.
    if (processor)
        processor->release();
    if (component) {
        component->terminate();
        component->release();
    }
}

// Needs processor and component non-null. setupProcessing is called only while the component is
// inactive, with the stop and start steps around it.
void Instance::setup(std::int32_t maxBlock, double rate)
{
    processor->setProcessing(0);
    component->setActive(0);
    ProcessSetup setup{kRealtime, kSample32, maxBlock, rate};
    processor->setupProcessing(setup);
    component->setActive(1);
    processor->setProcessing(1);
}

tresult Instance::process(const Stereo& in, Stereo& out, std::size_t at, std::int32_t frames)
{
    // Points each channel at frame at of the whole sound, so a block reads and writes in place;
    // channelBuffers32 takes non-const pointers, hence the cast. frames must fit in the sound past
    // at and within the maxBlock given at setup.
    float* inputs[2] = {const_cast<float*>(in.left.data()) + at, const_cast<float*>(in.right.data()) + at};
    float* outputs[2] = {out.left.data() + at, out.right.data() + at};
    AudioBusBuffers inBus{};
    inBus.numChannels = 2;
    inBus.channelBuffers32 = inputs;
    AudioBusBuffers outBus{};
    outBus.numChannels = 2;
    outBus.channelBuffers32 = outputs;
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = &changes;
    data.inputEvents = &events;
    // Cleared before the call, so told holds only what this call reports.
    told.clear();
    data.outputParameterChanges = &told;
    const tresult result = processor->process(data);
    // Queued changes and events belong to exactly one call; clearing them keeps them from being
    // sent again with the next block.
    changes.clear();
    events.events.clear();
    return result;
}

// Example: 10000 frames in blocks of 4096 make calls at 0, 4096 and 8192 of 4096, 4096 and 1808
// frames. before(at) runs ahead of each call so it can queue changes and events; each call's
// result is ignored.
Stereo Instance::render(const Stereo& in, std::int32_t block, const std::function<void(std::size_t)>& before)
{
    Stereo out = silence(in.frames());
    for (std::size_t at = 0; at < in.frames(); at += static_cast<std::size_t>(block)) {
        const auto frames = static_cast<std::int32_t>(std::min<std::size_t>(block, in.frames() - at));
        if (before)
            before(at);
        process(in, out, at, frames);
    }
    return out;
}

void Vst2Plugin::setParameter(int index, float value)
{
    // plugin holds a testhost::LoadedPlugin without its type, and each member casts it back.
    static_cast<testhost::LoadedPlugin*>(plugin)->setParameter(index, value);
}

void Vst2Plugin::setProgram(int program)
{
    // The program number goes in the dispatcher's value argument, with index 0.
    static_cast<testhost::LoadedPlugin*>(plugin)->dispatch(effSetProgram, 0, program);
}

void Vst2Plugin::midi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    // The event and its list live on the stack only for the dispatch; numEvents 1 means only
    // events[0] is read.
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&event);
    static_cast<testhost::LoadedPlugin*>(plugin)->dispatch(effProcessEvents, 0, 0, &events);
}

// Example: 10000 frames, block 4096 and cuts {5000, 4096} give {0, 4096, 5000, 8192}. Removing
// duplicates keeps a cut on a block start from making a zero-frame call.
std::vector<std::size_t> callStarts(std::size_t frames, std::int32_t block, std::vector<std::size_t> cuts)
{
    for (std::size_t at = 0; at < frames; at += static_cast<std::size_t>(block))
        cuts.push_back(at);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    return cuts;
}

Stereo renderVst2(const Stereo& in, const std::vector<std::size_t>& starts,
                  const std::function<void(std::size_t, Vst2Plugin&)>& before)
{
    // A fresh plug-in for each rendering, so no state carries over between renderings; an empty
    // Stereo is returned if loading fails.
    testhost::LoadedPlugin loaded(TARNWELL_VST_PATH);
    if (!loaded.ok())
        return {};
    Vst2Plugin plugin{&loaded};
    Stereo out = silence(in.frames());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t at = starts[i];
        // Each call runs to the next start or to the sound's end. starts must ascend, and any
        // frames before the first start stay silent.
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : in.frames();
        const auto frames = static_cast<VstInt32>(end - at);
        if (before)
            before(at, plugin);
        float* inputs[2] = {const_cast<float*>(in.left.data()) + at, const_cast<float*>(in.right.data()) + at};
        float* outputs[2] = {out.left.data() + at, out.right.data() + at};
        loaded.processReplacing(inputs, outputs, frames);
    }
    return out;
}

}  // namespace vst3test
