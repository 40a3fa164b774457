#include "vst3/processor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/midi_bytes.h"
#include "vst3/classes.h"
#include "vst3/component_state.h"
#include "vst3/engine_message.h"
#include "vst3/parameter_ids.h"
#include "vst3/text.h"

namespace vst3 {

namespace {

struct BusEntry {
    MediaType type;
    BusDirection direction;
    const char* name;
    int32 channels;
};
const BusEntry kBuses[] = {
    {kAudio, kInput, "Input", 2},
    {kAudio, kOutput, "Output", 2},
    {kEvent, kInput, "MIDI In", 16},
};

const BusEntry* busAt(MediaType type, BusDirection direction, int32 index)
{
    if (index != 0)
        return nullptr;
    for (const BusEntry& bus : kBuses)
        if (bus.type == type && bus.direction == direction)
            return &bus;
    return nullptr;
}

// Both channels of the main bus are there.
bool stereo(const AudioBusBuffers* buses, int32 count)
{
    return count > 0 && buses && buses[0].numChannels >= 2 && buses[0].channelBuffers32 &&
           buses[0].channelBuffers32[0] && buses[0].channelBuffers32[1];
}

}  // namespace

FUnknown* createProcessor()
{
    auto* processor = new (std::nothrow) Processor;
    if (processor && !processor->ready()) {
        processor->release();
        return nullptr;
    }
    return processor ? static_cast<IComponent*>(processor) : nullptr;
}

Processor::Processor()
{
    try {
        engine = std::make_unique<Engine>();
        changes.resize(kMaxChanges);
        engineEvents.resize(kMaxChanges);
        silence.assign(2 * kScratchFrames, 0.0f);
        discard.assign(2 * kScratchFrames, 0.0f);
        processed.assign(2 * kScratchFrames, 0.0f);
    } catch (const std::bad_alloc&) {
        engine.reset();
    }
    setFadeLength(44100.0);
}

// Off the audio thread: setup and (de)activation. A crossfade in progress
// ends where bypass stands.
void Processor::setFadeLength(double rate)
{
    // Any rate a host may claim gives a length of at least a frame that fits.
    fadeFrames = static_cast<int>(std::clamp(std::lround(rate * kFadeSeconds), 1L, 1L << 20));
    fade = target = fadeTarget();
}

tresult Processor::initialize(FUnknown* context)
{
    if (context)
        context->addRef();
    if (hostContext)
        hostContext->release();
    hostContext = context;
    return kResultOk;
}

tresult Processor::terminate()
{
    if (hostContext)
        hostContext->release();
    hostContext = nullptr;
    return kResultOk;
}

tresult Processor::getControllerClassId(TUID classId)
{
    if (!classId)
        return kInvalidArgument;
    std::memcpy(classId, kControllerCid.bytes, sizeof(TUID));
    return kResultOk;
}

tresult Processor::setIoMode(IoMode)
{
    return kResultOk;
}

int32 Processor::getBusCount(MediaType type, BusDirection dir)
{
    return busAt(type, dir, 0) ? 1 : 0;
}

tresult Processor::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus)
{
    const BusEntry* entry = busAt(type, dir, index);
    if (!entry)
        return kInvalidArgument;
    bus = {};
    bus.mediaType = entry->type;
    bus.direction = entry->direction;
    bus.channelCount = entry->channels;
    toUtf16(bus.name, entry->name);
    bus.busType = kMain;
    bus.flags = BusInfo::kDefaultActive;
    return kResultOk;
}

tresult Processor::getRoutingInfo(RoutingInfo&, RoutingInfo&)
{
    return kNotImplemented;
}

tresult Processor::activateBus(MediaType type, BusDirection dir, int32 index, TBool)
{
    return busAt(type, dir, index) ? kResultOk : kInvalidArgument;
}

tresult Processor::setActive(TBool state)
{
    const bool on = state != 0;
    if (on != active)
        engine->setActive(on);
    active = on;
    fade = target = fadeTarget();
    return kResultOk;
}

tresult Processor::setState(IBStream* state)
{
    EngineState parsed;
    bool bypass;
    if (!readComponentState(readStream(state, kLongestState + 1), parsed, bypass))
        return kResultFalse;
    engine->loadState(parsed);
    // A state is bypassed or not from its first frame, as it was saved.
    bypassed = bypass;
    bypassAtOnce = true;
    return kResultOk;
}

tresult Processor::getState(IBStream* state)
{
    if (!state)
        return kInvalidArgument;
    return writeStream(state, componentState(engine->saveState(), bypassed)) ? kResultOk : kResultFalse;
}

tresult Processor::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                      int32 numOuts)
{
    // Stereo in, stereo out, or nothing; what we have stays.
    const bool stereo =
        numIns == 1 && numOuts == 1 && inputs && outputs && inputs[0] == kStereo && outputs[0] == kStereo;
    return stereo ? kResultTrue : kResultFalse;
}

tresult Processor::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr)
{
    if (!busAt(kAudio, dir, index))
        return kInvalidArgument;
    arr = kStereo;
    return kResultOk;
}

tresult Processor::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 Processor::getLatencySamples()
{
    return 0;
}

tresult Processor::setupProcessing(ProcessSetup& setup)
{
    if (setup.symbolicSampleSize != kSample32)
        return kResultFalse;
    if (!(setup.sampleRate > 0.0) || !std::isfinite(setup.sampleRate) || setup.maxSamplesPerBlock <= 0)
        return kInvalidArgument;
    engine->setSampleRate(setup.sampleRate);
    engine->setBlockSize(setup.maxSamplesPerBlock);
    setFadeLength(setup.sampleRate);
    return kResultOk;
}

// Values set until processing starts again take effect at once.
tresult Processor::setProcessing(TBool state)
{
    if (!state)
        engine->stopProcessing();
    return kResultOk;
}

uint32 Processor::getTailSamples()
{
    const std::int64_t frames = engine->tailFrames();
    if (frames == Engine::kTailInfinite)
        return kInfiniteTail;
    return static_cast<uint32>(std::clamp<std::int64_t>(frames, 0, kInfiniteTail - 1));
}

void Processor::gather(ProcessData& data, int32 frames)
{
    int count = 0;
    const int32 last = std::max(frames - 1, 0);
    const auto add = [&](int32 offset, Change change) {
        if (count == kMaxChanges)
            return;
        change.offset = std::clamp(offset, 0, last);
        change.sequence = count;
        changes[count++] = change;
    };

    if (IParameterChanges* queues = data.inputParameterChanges) {
        const int32 queueCount = queues->getParameterCount();
        for (int32 q = 0; q < queueCount; ++q) {
            IParamValueQueue* queue = queues->getParameterData(q);
            if (!queue)
                continue;
            const ParamID id = queue->getParameterId();
            const int controller = midiControllerOf(id);
            const int32 points = queue->getPointCount();
            for (int32 p = 0; p < points; ++p) {
                int32 offset = 0;
                ParamValue value = 0.0;
                if (queue->getPoint(p, offset, value) != kResultOk || !std::isfinite(value))
                    continue;
                if (isEngineParameter(id)) {
                    add(offset, {0, 0, Change::parameter, static_cast<int>(id), valueInRange(value), {}});
                } else if (id == kProgramId) {
                    add(offset, {0, 0, Change::program, 0, static_cast<float>(programOfValue(value)), {}});
                } else if (id == kBypassId) {
                    add(offset, {0, 0, Change::bypass, 0, value >= 0.5 ? 1.0f : 0.0f, {}});
                } else if (EngineKind kind; id == kEngineKindId && engineKindOfValue(value, kind)) {
                    engine->setEngineKind(kind);  // from the next block on
                } else if (controller >= 0) {
                    const auto data2 = static_cast<uint8>(midiValueOf(value));
                    add(offset,
                        {0, 0, Change::midi, 0, 0.0f, {midi::kControlChange, static_cast<uint8>(controller), data2}});
                }
            }
        }
    }

    if (IEventList* events = data.inputEvents) {
        const int32 eventCount = events->getEventCount();
        for (int32 i = 0; i < eventCount; ++i) {
            Event e;
            if (events->getEvent(i, e) != kResultOk)
                continue;
            if (e.type == Event::kNoteOnEvent) {
                const auto channel = static_cast<uint8>(e.noteOn.channel & midi::kChannelMask);
                // A soft note still sounds: only a velocity of 0 is a release.
                int velocity = e.noteOn.velocity > 0.0f ? std::max(1, midiValueOf(e.noteOn.velocity)) : 0;
                add(e.sampleOffset, {0,
                                     0,
                                     Change::midi,
                                     0,
                                     0.0f,
                                     {static_cast<uint8>(midi::kNoteOn | channel),
                                      static_cast<uint8>(e.noteOn.pitch & 0x7F), static_cast<uint8>(velocity)}});
            } else if (e.type == Event::kNoteOffEvent) {
                const auto channel = static_cast<uint8>(e.noteOff.channel & midi::kChannelMask);
                add(e.sampleOffset,
                    {0,
                     0,
                     Change::midi,
                     0,
                     0.0f,
                     {static_cast<uint8>(midi::kNoteOff | channel), static_cast<uint8>(e.noteOff.pitch & 0x7F),
                      static_cast<uint8>(midiValueOf(e.noteOff.velocity))}});
            }
        }
    }

    // By frame; at one frame a program first, so that the parameters set with
    // it win; otherwise in the order the host gave them.
    std::sort(changes.begin(), changes.begin() + count, [](const Change& a, const Change& b) {
        if (a.offset != b.offset)
            return a.offset < b.offset;
        const bool aProgram = a.kind == Change::program, bProgram = b.kind == Change::program;
        if (aProgram != bProgram)
            return aProgram;
        return a.sequence < b.sequence;
    });
    gathered = count;
}

tresult Processor::process(ProcessData& data)
{
    if (data.symbolicSampleSize != kSample32)
        return kResultFalse;
    const int32 frames = std::max(data.numSamples, 0);
    gather(data, frames);
    // The flag first: the bypass a state stored before it is then seen too.
    const bool atOnce = bypassAtOnce.exchange(false);
    target = fadeTarget();
    if (atOnce)
        fade = target;

    // The engine runs up to each program or bypass change, which act between
    // its calls; parameters and MIDI go with the engine's call, at their frames.
    int32 from = 0;
    int count = 0;
    bool programChanged = false;
    for (int i = 0; i < gathered; ++i) {
        const Change& change = changes[i];
        switch (change.kind) {
        case Change::parameter:
            engineEvents[count++] =
                EngineEvent::parameterChange(static_cast<std::uint32_t>(change.offset), change.index, change.value);
            break;
        case Change::midi:
            engineEvents[count++] = EngineEvent::midiMessage(static_cast<std::uint32_t>(change.offset), change.bytes[0],
                                                             change.bytes[1], change.bytes[2]);
            break;
        case Change::program:
        case Change::bypass:
            run(data, from, change.offset, engineEvents.data(), count);
            from = change.offset;
            count = 0;
            if (change.kind == Change::program) {
                engine->selectProgram(static_cast<int>(change.value));
                programChanged = true;
            } else {
                bypassed = change.value != 0.0f;
                target = fadeTarget();
            }
            break;
        }
    }
    run(data, from, frames, engineEvents.data(), count);
    if (programChanged)
        tellValues(data, std::max(frames - 1, 0));

    for (int32 b = 0; b < data.numOutputs && data.outputs; ++b)
        data.outputs[b].silenceFlags = 0;
    return kResultOk;
}

// A program sets every parameter: the host learns the values as the
// processor's output changes, as they stand at the end of the call (the
// parameters the host set with the program included), so that its controls
// and the sessions it saves follow with no panel open. The host passes them on to
// the controller; nothing here calls back into a host that may be inside its
// own program change.
void Processor::tellValues(ProcessData& data, int32 offset)
{
    IParameterChanges* out = data.outputParameterChanges;
    if (!out)
        return;
    for (int i = 0; i < kNumParams; ++i) {
        int32 index = 0;
        if (IParamValueQueue* queue = out->addParameterData(static_cast<ParamID>(i), index))
            queue->addPoint(offset, engine->getParameter(i), index);
    }
}

void Processor::run(ProcessData& data, int32 from, int32 to, EngineEvent* events, int count)
{
    const bool whole = stereo(data.inputs, data.numInputs) && stereo(data.outputs, data.numOutputs);
    if ((whole && fullyProcessed()) || to - from <= kScratchFrames) {
        runPiece(data, from, to, events, count);
        return;
    }
    // Stand-in buffers for missing channels, and the engine's output while
    // crossfading: pieces as long as they are.
    int first = 0;
    for (int32 start = from; start < to; start += kScratchFrames) {
        const int32 end = std::min(to, start + kScratchFrames);
        int last = first;
        while (last < count && (end == to || static_cast<int32>(events[last].frame) < end))
            ++last;
        runPiece(data, start, end, events + first, last - first);
        first = last;
    }
}

void Processor::runPiece(ProcessData& data, int32 from, int32 to, EngineEvent* events, int count)
{
    const int32 frames = to - from;
    for (int i = 0; i < count; ++i)
        events[i].frame -= static_cast<std::uint32_t>(from);

    const float* in[2] = {silence.data(), silence.data() + kScratchFrames};
    float* out[2] = {discard.data(), discard.data() + kScratchFrames};
    if (data.numInputs > 0 && data.inputs && data.inputs[0].channelBuffers32) {
        for (int c = 0; c < std::min(data.inputs[0].numChannels, 2); ++c)
            if (data.inputs[0].channelBuffers32[c])
                in[c] = data.inputs[0].channelBuffers32[c] + from;
    }
    if (data.numOutputs > 0 && data.outputs && data.outputs[0].channelBuffers32) {
        for (int c = 0; c < std::min(data.outputs[0].numChannels, 2); ++c)
            if (data.outputs[0].channelBuffers32[c])
                out[c] = data.outputs[0].channelBuffers32[c] + from;
    }

    if (fullyProcessed()) {
        engine->process(in, out, frames, events, count);
        return;
    }
    // Bypassed or on the way: the engine runs on (so that ending bypass
    // brings the reverb as it now is) into a buffer of its own, and the
    // output moves between it and the input a step a frame, without a click.
    // At either end the output is one of them exactly.
    float* engineOut[2] = {processed.data(), processed.data() + kScratchFrames};
    engine->process(in, engineOut, frames, events, count);
    const float step = 1.0f / static_cast<float>(fadeFrames);
    for (int32 i = 0; i < frames; ++i) {
        if (fade != target)
            fade += fade < target ? 1 : -1;
        const float share = static_cast<float>(fade) * step;
        for (int c = 0; c < 2; ++c) {
            const float dry = in[c][i], wet = engineOut[c][i];
            out[c][i] = fade == fadeFrames ? wet : fade == 0 ? dry : wet * share + dry * (1.0f - share);
        }
    }
}

// The controller learns where the engine is, for the panel's read-outs; a
// host that makes no messages gets a panel without meters.
tresult Processor::connect(IConnectionPoint* other)
{
    if (!other)
        return kInvalidArgument;
    sendEngine(hostContext, other, engine.get());
    return kResultTrue;
}

tresult Processor::disconnect(IConnectionPoint*)
{
    return kResultTrue;
}

tresult Processor::notify(IMessage*)
{
    return kResultFalse;
}

}  // namespace vst3
