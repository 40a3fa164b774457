// The audio processor: the component a host runs on its audio thread. It
// translates the host's buses, parameter queues and note events into the
// engine's processing call, each change at its frame; the engine does the rest.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "vst3/object.h"
#include "vst3/vst3_edit.h"

namespace vst3 {

class Processor final
    : public Object<Processor, IComponent, IAudioProcessor, IProcessContextRequirements, IConnectionPoint> {
public:
    Processor();
    bool ready() const { return engine && engine->ready(); }

    // IPluginBase
    tresult VST3_API initialize(FUnknown* context) override;
    tresult VST3_API terminate() override;

    // IComponent
    tresult VST3_API getControllerClassId(TUID classId) override;
    tresult VST3_API setIoMode(IoMode mode) override;
    int32 VST3_API getBusCount(MediaType type, BusDirection dir) override;
    tresult VST3_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override;
    tresult VST3_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
    tresult VST3_API activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override;
    tresult VST3_API setActive(TBool state) override;
    tresult VST3_API setState(IBStream* state) override;
    tresult VST3_API getState(IBStream* state) override;

    // IAudioProcessor
    tresult VST3_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                        int32 numOuts) override;
    tresult VST3_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override;
    tresult VST3_API canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 VST3_API getLatencySamples() override;
    tresult VST3_API setupProcessing(ProcessSetup& setup) override;
    tresult VST3_API setProcessing(TBool state) override;
    tresult VST3_API process(ProcessData& data) override;
    uint32 VST3_API getTailSamples() override;

    // IProcessContextRequirements: the effect needs no tempo or transport.
    uint32 VST3_API getProcessContextRequirements() override { return 0; }

    // IConnectionPoint
    tresult VST3_API connect(IConnectionPoint* other) override;
    tresult VST3_API disconnect(IConnectionPoint* other) override;
    tresult VST3_API notify(IMessage* message) override;

private:
    // A change of one processing call, from a parameter queue or the event list.
    struct Change {
        int32 offset;
        int32 sequence;  // the order it was gathered in, for changes at one offset
        enum Kind : uint8 { program, bypass, parameter, midi } kind;
        int index;       // the engine's parameter (parameter)
        float value;     // parameter, bypass; the program (program)
        uint8 bytes[3];  // midi
    };
    void gather(ProcessData& data, int32 frames);
    // Frames [from, to) with the engine's events acting in them (frames
    // counted from the call's start), crossfaded towards the input while
    // bypassed.
    void run(ProcessData& data, int32 from, int32 to, EngineEvent* events, int count);
    void runPiece(ProcessData& data, int32 from, int32 to, EngineEvent* events, int count);
    void tellValues(ProcessData& data, int32 offset);
    void setFadeLength(double rate);
    // Where the crossfade heads as bypass now stands.
    int fadeTarget() const { return bypassed ? 0 : fadeFrames; }
    bool fullyProcessed() const { return fade == fadeFrames && target == fadeFrames; }

    std::unique_ptr<Engine> engine;
    FUnknown* hostContext = nullptr;  // from initialize to terminate
    std::atomic<bool> bypassed{false};
    bool active = false;

    // Bypass crossfades between the engine's output and the input over
    // fadeFrames; fade counts the frames of the engine's share (fadeFrames:
    // the engine's output alone, 0: the input alone). The audio thread's,
    // but for setup and (de)activation while it does not run.
    static constexpr double kFadeSeconds = 0.005;
    int fadeFrames = 1;
    int fade = 1;
    int target = 1;                         // the end fade moves to in this call
    std::atomic<bool> bypassAtOnce{false};  // a state set bypass: no crossfade

    // Room made before processing: the call's changes, the engine's events,
    // and buffers standing in for channels a host leaves out.
    static constexpr int kMaxChanges = 4096;
    static constexpr int32 kScratchFrames = 1024;
    std::vector<Change> changes;
    int gathered = 0;
    std::vector<EngineEvent> engineEvents;
    std::vector<float> silence;
    std::vector<float> discard;
    std::vector<float> processed;  // the engine's output while crossfading
};

}  // namespace vst3
