// VST 3 declarations of the processing side: the component, the audio
// processor, buses, speaker arrangements, processing data, parameter changes
// and events.
#pragma once

#include "vst3/vst3_base.h"

namespace vst3 {

using ParamID = uint32;
using ParamValue = double;
using SampleRate = double;
using TSamples = int64;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using SpeakerArrangement = uint64;
using Sample32 = float;
using Sample64 = double;

// All 32 bits set, a value used to mean no parameter.
inline constexpr ParamID kNoParamId = 0xFFFFFFFF;

// Media types and bus directions, taken by getBusCount, getBusInfo and activateBus.
enum : int32 { kAudio = 0, kEvent = 1 };
enum : int32 { kInput = 0, kOutput = 1 };
// Bus types stored in BusInfo::busType.
enum : int32 { kMain = 0, kAux = 1 };
// The modes setIoMode receives.
enum : int32 { kSimple = 0, kAdvanced = 1, kOfflineProcessing = 2 };
// Values of symbolicSampleSize; kSample32 selects channelBuffers32 in AudioBusBuffers and
// kSample64 selects channelBuffers64.
enum : int32 { kSample32 = 0, kSample64 = 1 };
// Values of processMode in ProcessSetup and ProcessData.
enum : int32 { kRealtime = 0, kPrefetch = 1, kOffline = 2 };
// getTailSamples results: 0 for no tail and all bits set for a tail without end.
inline constexpr uint32 kNoTail = 0;
inline constexpr uint32 kInfiniteTail = 0xFFFFFFFF;

// One bit per speaker in an arrangement; kMono is bit 19 alone, not the left speaker's bit.
inline constexpr SpeakerArrangement kSpeakerL = 1 << 0;
inline constexpr SpeakerArrangement kSpeakerR = 1 << 1;
inline constexpr SpeakerArrangement kSpeakerM = 1 << 19;
inline constexpr SpeakerArrangement kEmpty = 0;
inline constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;
inline constexpr SpeakerArrangement kMono = kSpeakerM;

// The layout must match the host's byte for byte. Three int32 fields take 12 bytes, and String128
// adds 128 two-byte units, which puts busType at 268, flags at 272 and the total at 276.
struct BusInfo {
    // Bits of BusInfo::flags.
    enum : uint32 { kDefaultActive = 1, kIsControlVoltage = 2 };
    MediaType mediaType;
    BusDirection direction;
    int32 channelCount;
    String128 name;
    BusType busType;
    uint32 flags;
};
static_assert(sizeof(BusInfo) == 276 && alignof(BusInfo) == 4);
static_assert(offsetof(BusInfo, channelCount) == 8 && offsetof(BusInfo, name) == 12 &&
              offsetof(BusInfo, busType) == 268 && offsetof(BusInfo, flags) == 272);

struct RoutingInfo {
    MediaType mediaType;
    int32 busIndex;
    int32 channel;
};
static_assert(sizeof(RoutingInfo) == 12);

struct IComponent : IPluginBase {
    static constexpr Uid kIid = makeUid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
    // [main]
    virtual tresult VST3_API getControllerClassId(TUID classId) = 0;
    // [main]
    virtual tresult VST3_API setIoMode(IoMode mode) = 0;
    // [main]
    virtual int32 VST3_API getBusCount(MediaType type, BusDirection dir) = 0;
    // [main]
    virtual tresult VST3_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
    // [main]
    virtual tresult VST3_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    // [main]
    virtual tresult VST3_API activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
    // [main]
    virtual tresult VST3_API setActive(TBool state) = 0;
    // [main] also while processing runs
    virtual tresult VST3_API setState(IBStream* state) = 0;
    // [main] also while processing runs
    virtual tresult VST3_API getState(IBStream* state) = 0;
};

// The three int32 fields take 12 bytes, so 4 bytes of padding put the 8-aligned sampleRate at 16,
// giving a size of 24.
struct ProcessSetup {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    SampleRate sampleRate;
};
static_assert(sizeof(ProcessSetup) == 24 && alignof(ProcessSetup) == 8);
static_assert(offsetof(ProcessSetup, maxSamplesPerBlock) == 8 && offsetof(ProcessSetup, sampleRate) == 16);

// numChannels is followed by 4 bytes of padding before the 8-byte silenceFlags at offset 8; the
// pointer union sits at 16. Bit i of silenceFlags stands for channel i.
struct AudioBusBuffers {
    int32 numChannels;
    uint64 silenceFlags;
    union {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
};
// These sizes hold only where pointers are 8 bytes.
static_assert(sizeof(AudioBusBuffers) == 24 && alignof(AudioBusBuffers) == 8);
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 8 && offsetof(AudioBusBuffers, channelBuffers32) == 16);

struct FrameRate {
    uint32 framesPerSecond;
    uint32 flags;
};
// The two uint8 fields put the int16 chordMask at offset 2, for a size of 4 and an alignment of 2.
struct Chord {
    uint8 keyNote;
    uint8 rootNote;
    int16 chordMask;
};
static_assert(sizeof(FrameRate) == 8 && sizeof(Chord) == 4 && alignof(Chord) == 2);

// After state, 4 bytes of padding put sampleRate at 8. The 8-byte fields end at 80, and the two
// time-signature int32 fields bring chord to 88 and smpteOffsetSubframes to 92. frameRate then
// takes 96 to 104, samplesToNextClock ends at 108, and tail padding rounds the size up to 112.
struct ProcessContext {
    uint32 state;
    double sampleRate;
    TSamples projectTimeSamples;
    int64 systemTime;
    TSamples continousTimeSamples;
    double projectTimeMusic;
    double barPositionMusic;
    double cycleStartMusic;
    double cycleEndMusic;
    double tempo;
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    Chord chord;
    int32 smpteOffsetSubframes;
    FrameRate frameRate;
    int32 samplesToNextClock;
};
static_assert(sizeof(ProcessContext) == 112 && alignof(ProcessContext) == 8);
static_assert(offsetof(ProcessContext, sampleRate) == 8 && offsetof(ProcessContext, projectTimeSamples) == 16 &&
              offsetof(ProcessContext, continousTimeSamples) == 32 && offsetof(ProcessContext, tempo) == 72 &&
              offsetof(ProcessContext, timeSigNumerator) == 80 && offsetof(ProcessContext, chord) == 88 &&
              offsetof(ProcessContext, smpteOffsetSubframes) == 92 && offsetof(ProcessContext, frameRate) == 96 &&
              offsetof(ProcessContext, samplesToNextClock) == 104);

// One parameter's changes in a processing call, points ascending by offset.
struct IParamValueQueue : FUnknown {
    static constexpr Uid kIid = makeUid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
    // [the caller's: process]
    virtual ParamID VST3_API getParameterId() = 0;
    // [the caller's: process]
    virtual int32 VST3_API getPointCount() = 0;
    // [the caller's: process]
    virtual tresult VST3_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
    // [the caller's: process]
    virtual tresult VST3_API addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;
};

// The parameter queues of one processing call, one queue per parameter; getParameterData accepts
// indexes from 0 to getParameterCount() - 1.
struct IParameterChanges : FUnknown {
    static constexpr Uid kIid = makeUid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
    // [the caller's: process]
    virtual int32 VST3_API getParameterCount() = 0;
    // [the caller's: process]
    virtual IParamValueQueue* VST3_API getParameterData(int32 index) = 0;
    // [the caller's: process]
    virtual IParamValueQueue* VST3_API addParameterData(const ParamID& id, int32& index) = 0;
};

// Events.
struct NoteOnEvent {
    // After the two int16 fields, tuning sits at 4, velocity at 8, length at 12 and noteId at 16.
    int16 channel;
    int16 pitch;
    float tuning;
    float velocity;
    int32 length;
    int32 noteId;
};
static_assert(sizeof(NoteOnEvent) == 20 && offsetof(NoteOnEvent, velocity) == 8 && offsetof(NoteOnEvent, noteId) == 16);

struct NoteOffEvent {
    int16 channel;
    int16 pitch;
    float velocity;
    int32 noteId;
    float tuning;
};
static_assert(sizeof(NoteOffEvent) == 16 && offsetof(NoteOffEvent, velocity) == 4 &&
              offsetof(NoteOffEvent, tuning) == 12);

// The two uint32 fields take 8 bytes, so the pointer lands at 8 and the size is 16.
struct DataEvent {
    uint32 size;
    uint32 type;
    const uint8* bytes;
};
static_assert(sizeof(DataEvent) == 16 && alignof(DataEvent) == 8 && offsetof(DataEvent, bytes) == 8);

struct PolyPressureEvent {
    int16 channel;
    int16 pitch;
    float pressure;
    int32 noteId;
};
static_assert(sizeof(PolyPressureEvent) == 12);

// The largest member of the union, which sets its size.
struct NoteExpressionTextEvent {
    // Three 4-byte fields take 12 bytes, so the pointer aligns to 16. That gives the union 24
    // bytes and an alignment of 8.
    uint32 typeId;
    int32 noteId;
    uint32 textLen;
    const TChar* text;
};
static_assert(sizeof(NoteExpressionTextEvent) == 24 && offsetof(NoteExpressionTextEvent, text) == 16);

// type says which union member holds the payload; kinds with no member here still take the same 24
// bytes.
struct Event {
    enum : uint16 {
        kNoteOnEvent = 0,
        kNoteOffEvent = 1,
        kDataEvent = 2,
        kPolyPressureEvent = 3,
        kNoteExpressionValueEvent = 4,
        kNoteExpressionTextEvent = 5,
        kChordEvent = 6,
        kScaleEvent = 7,
        kLegacyMIDICCOutEvent = 65535
    };
    // A bit of Event::flags.
    enum : uint16 { kIsLive = 1 };
    int32 busIndex;
    // The event's frame, counted from the start of the processing call's block.
    int32 sampleOffset;
    double ppqPosition;
    uint16 flags;
    // After type ends at 20, 4 bytes of padding put the 8-aligned union at 24, giving a total of
    // 48.
    uint16 type;
    union {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        DataEvent data;
        PolyPressureEvent polyPressure;
        NoteExpressionTextEvent noteExpressionText;
    };
};
static_assert(sizeof(Event) == 48 && alignof(Event) == 8);
static_assert(offsetof(Event, sampleOffset) == 4 && offsetof(Event, ppqPosition) == 8 && offsetof(Event, flags) == 16 &&
              offsetof(Event, type) == 18 && offsetof(Event, noteOn) == 24);

struct IEventList : FUnknown {
    static constexpr Uid kIid = makeUid(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
    // [the caller's: process]
    virtual int32 VST3_API getEventCount() = 0;
    // [the caller's: process]
    virtual tresult VST3_API getEvent(int32 index, Event& e) = 0;
    // [the caller's: process]
    virtual tresult VST3_API addEvent(Event& e) = 0;
};

// numInputs and numOutputs count the entries of the inputs and outputs arrays. The five int32
// fields take 20 bytes, and padding moves the first pointer to 24; the pointers then follow in
// 8-byte steps up to processContext at 72, giving a size of 80.
struct ProcessData {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 numSamples;
    int32 numInputs;
    int32 numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};
static_assert(sizeof(ProcessData) == 80 && alignof(ProcessData) == 8);
static_assert(offsetof(ProcessData, numSamples) == 8 && offsetof(ProcessData, numOutputs) == 16 &&
              offsetof(ProcessData, inputs) == 24 && offsetof(ProcessData, outputs) == 32 &&
              offsetof(ProcessData, inputParameterChanges) == 40 &&
              offsetof(ProcessData, outputParameterChanges) == 48 && offsetof(ProcessData, inputEvents) == 56 &&
              offsetof(ProcessData, outputEvents) == 64 && offsetof(ProcessData, processContext) == 72);

struct IAudioProcessor : FUnknown {
    static constexpr Uid kIid = makeUid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
    // [main]
    virtual tresult VST3_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                                int32 numOuts) = 0;
    // [main]
    virtual tresult VST3_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
    // [main]
    virtual tresult VST3_API canProcessSampleSize(int32 symbolicSampleSize) = 0;
    // [main]
    virtual uint32 VST3_API getLatencySamples() = 0;
    // [main]
    virtual tresult VST3_API setupProcessing(ProcessSetup& setup) = 0;
    // [main] or [audio]
    virtual tresult VST3_API setProcessing(TBool state) = 0;
    // [audio]
    virtual tresult VST3_API process(ProcessData& data) = 0;
    // [main]
    virtual uint32 VST3_API getTailSamples() = 0;
};

// getProcessContextRequirements returns flags for the ProcessContext fields the plugin wants
// filled; 0 asks for none.
struct IProcessContextRequirements : FUnknown {
    static constexpr Uid kIid = makeUid(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
    // [main]
    virtual uint32 VST3_API getProcessContextRequirements() = 0;
};

}  // namespace vst3
