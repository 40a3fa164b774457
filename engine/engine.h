// The reverb, knowing no plug-in format: its parameters and programs, the
// signal chain and the tank, MIDI, sleeping in silence, the read-outs and the
// saved state. Each plug-in format is a thin face that translates its host's
// calls into these.
//
// Threads: process, midi and the processing events run on the host's audio
// thread; the parameter, program, text and read-out calls on any thread, also
// during processing. Everything the chain reads (module records, gains, tank
// settings, the values it acts on) is written by the audio thread only:
// setParameter stores the value where every reader finds it at once and
// queues the change, and the audio thread applies queued changes, in order, at
// the start of each process or midi call. What crosses threads is one atomic
// value each. setActive, setSampleRate and setBlockSize are made only while
// processing is stopped, and apply the queued changes first.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dsp/delay.h"
#include "dsp/filter_2_pole_low_pass.h"
#include "dsp/filter_downsample.h"
#include "dsp/filter_multimode.h"
#include "dsp/resampler.h"
#include "engine/change_queue.h"
#include "engine/engine_kind.h"
#include "engine/glide_set.h"
#include "engine/parameters.h"
#include "engine/pre_delay_fade.h"
#include "engine/program.h"
#include "engine/program_set.h"
#include "engine/readout.h"
#include "engine/relaxed.h"
#include "engine/tank_geometry.h"
#include "reverb/allpass.h"
#include "reverb/comb.h"

// Something that happens at a frame of a processing call: a MIDI message or a
// parameter change. Events come in the order of their frames.
struct EngineEvent {
    // glideStep: the engine's own step along a glide, a value in force
    // without being the parameter's stored value; blendStep: a crossfading
    // switch's blend of its two states, 0 to 1; fadeTo: the value a
    // pre-delay crossfade starting at its frame ends on; stored: a host's
    // value the engine has stored already, taken at once at its frame.
    enum class Kind : std::uint8_t { midi, parameter, glideStep, blendStep, fadeTo, stored };
    Kind kind;
    std::uint32_t frame;
    std::uint8_t midi[3];  // status, data 1, data 2 (kind midi)
    int index;             // parameter index (kind parameter)
    float value;           // the parameter's 0-to-1 value (kind parameter)

    static EngineEvent midiMessage(std::uint32_t frame, std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
    {
        return {Kind::midi, frame, {status, data1, data2}, 0, 0.0f};
    }
    static EngineEvent parameterChange(std::uint32_t frame, int index, float value)
    {
        return {Kind::parameter, frame, {0, 0, 0}, index, value};
    }
    static EngineEvent glide(std::uint32_t frame, int index, float value, bool blend = false)
    {
        return {blend ? Kind::blendStep : Kind::glideStep, frame, {0, 0, 0}, index, value};
    }
    static EngineEvent fadeTarget(std::uint32_t frame, int index, float value)
    {
        return {Kind::fadeTo, frame, {0, 0, 0}, index, value};
    }
    static EngineEvent storedValue(std::uint32_t frame, int index, float value)
    {
        return {Kind::stored, frame, {0, 0, 0}, index, value};
    }
};

// What one processing call's chain met.
struct ChainResult {
    bool nonFinite;  // a non-finite value reached the wet path or the output
    bool quiet;      // the input was all +0.0
    // Input, dry and wet peaks, left and right: the largest positive sample or 0.
    float peaks[6];
};

struct EngineState;

// What the chain reads of the settings, as they stand from a frame on: the
// parameter events within a run change them between its frames. The left and
// right modules always hold the same settings.
struct ChainSettings {
    float inputGain, tankGain, wetFactor, dryGain;
    float feedback, damp, undamp;  // every comb's
    bool bitRot;                   // Bit Rot runs
    float bitRotShare;             // and its share of the wet signal: 1 but in a crossfade
    float bitRotRatio;
    bool bitRotRestarts;  // a ratio was set at this frame, which starts Bit Rot's phase again
    double lpGain, lpA1, lpA2;
    double hpFreq, hpDamp;
    bool delayed;      // through the pre-delays
    bool preDelaySet;  // the pre-delays' time was set at this frame, to
    float preDelayMs;  // this
    // Refined's crossfade of the pre-delay's settings, at this share of the
    // way; its rings emptied at this frame first.
    bool preDelayFading;
    bool preDelayClears;
    float preDelayShare;
    PreDelayFade preDelayFade;
};

// The events a piece's runs meet at their frames, and the frame (in the
// piece) the last one acted at: a later event acts no earlier.
struct PieceEvents {
    const EngineEvent* next;
    const EngineEvent* end;
    std::int32_t pieceStart;  // the piece's first frame in the call
    std::int32_t pieceFrames;
    std::int32_t reached;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // False when a module's storage could not be had: the engine must not run.
    bool ready() const { return storageReady; }

    // Parameters, any thread. A non-finite value or an unknown index changes
    // nothing (false). The value is stored as given, also outside 0 to 1.
    bool setParameter(int index, float value);
    float getParameter(int index) const;
    // The value as the panel and hosts show it (UTF-8, at most 8 characters
    // and the units apart); empty for an unknown index.
    void displayText(int index, char (&text)[kDisplayTextSize]) const;

    // Programs, any thread. Selecting sets every parameter to the program's
    // values; a parameter change also changes the current program.
    void selectProgram(int program);
    int currentProgram() const { return parameterSet.current(); }
    // The current program's new name; a longer name keeps its first 23 characters.
    void renameProgram(const char* name);
    // The stored name (empty for an unknown program).
    void programName(int index, char (&name)[kProgramNameSize]) const;
    float programValue(int index, int parameter) const;

    // The audio thread. Adds to the outputs or writes them; each event acts at
    // its frame (events out of order or beyond the call act as soon as
    // reached). Null or negative-length audio processes nothing.
    void process(const float* const* inputs, float* const* outputs, std::int32_t frames,
                 const EngineEvent* events = nullptr, int eventCount = 0, bool adding = false);
    // A MIDI message acted on at once, before the next processing call.
    void midi(const std::uint8_t* bytes, int size);

    // Everything on the wet path starts again as in a new instance, held or
    // not: the tank, the combs' damping states, the filters, Bit Rot and the
    // pre-delay; the settings stay. Audio thread, or while stopped.
    void reset();

    // The engine in force, any thread; the audio thread takes a change at its
    // next call. Original computes for 44.1 kHz whatever the rate; Refined
    // runs the wet path at 44.1 kHz behind a resampler pair where the host's
    // rate is another, the dry path at the host's rate.
    void setEngineKind(EngineKind kind) { requestedKind = kind; }
    EngineKind engineKind() const { return requestedKind; }
    // The wet path's own delay where Refined resamples it, else 0; any thread.
    double wetDelaySeconds() const;

    // While processing is stopped: each applies the changes made meanwhile.
    // Activating at a rate starts the wet path as a new instance's at it.
    void setActive(bool active);
    void setSampleRate(double rate);
    void setBlockSize(std::int32_t frames);
    // The host stops calling process for a while, staying active: glides
    // end, and values set until the next call take effect at once, as while
    // stopped. Audio thread.
    void stopProcessing();

    // The read-outs of the last processing call, any thread.
    Readout readout();

    // How long the output rings on after the input stops, for the settings in
    // force: frames until it is below -90 dBFS; kTailInfinite while the tank
    // is held.
    static constexpr std::int64_t kTailInfinite = -1;
    std::int64_t tailFrames() const;
    // The tail has truly ended: the chain sleeps until the input sounds or a
    // setting changes. Audio thread.
    bool asleep() const { return sleep.stage == Sleep::asleep; }

    // The state a host saves: the current program, the ten programs' names and
    // values, and the current values (engine/state.h has the format).
    std::vector<std::uint8_t> saveState() const;
    // Checks everything before it changes anything: false, and nothing
    // changed, for a stream that is not a whole state of this format.
    bool loadState(const std::uint8_t* data, std::size_t size);
    // A state already read (engine/state.h's readState).
    void loadState(const EngineState& state);

private:
    // The tank's own operations.
    void mute();
    void update();
    void setroomsize(float value);
    float getroomsize();
    void setdamp(float value);
    void setmode(float value);
    float getmode();

    void noteOn(int note);
    void noteOff();
    void keyReleased(int note);
    void holdByMidi(float mode);
    void gate(float level);
    void modWheel(int value);
    bool midiGlides(int line, float value);
    // A MIDI message heard while Refined plays, acted at `frame` of the call
    // before the chain reaches it: its actions glide from there.
    void glideMidi(const EngineEvent& event, std::int32_t frame);
    bool midiGliding = false;
    std::int32_t midiFrame = 0;
    // A line's step or end: a parameter's value, or the MIDI gate's level.
    void applyLine(int index, float value);
    void handleMidi(const std::uint8_t* bytes, int size);
    void recoverFromNonFinite();
    // Brings the chain's settings up to date with every change made since the
    // last call; audio thread, or a thread the host calls while processing is
    // stopped.
    void applyPendingChanges()
    {
        // Inline: every event looks, and there is nearly never anything waiting.
        if (changes.waiting() || unsettled.load(std::memory_order_relaxed))
            applyWaitingChanges();
    }
    void applyWaitingChanges();
    void applyParameter(int index, float value);
    // A value from another thread: it glides where Refined is playing and
    // the parameter glides, else applies at once.
    void takeValue(int index, float value);
    // Whether applying the value would leave every setting as it is: the
    // value in force, bit for bit, with the settings it gives in force.
    bool inForce(int index, float value) const;
    // Whether the events would change nothing, with nothing waiting before them.
    bool changeNothing(const EngineEvent* first, const EngineEvent* last) const;
    // setParameter's storing, where every thread reads the value back: false,
    // and nothing stored, for a non-finite value or an unknown index.
    bool storeParameter(int index, float value);
    // The chain at the tank's rate, with every event at its frame; raises the
    // input, dry and wet peaks, left and right. The arguments are checked.
    void processChain(const float* const* inputs, float* const* outputs, std::int32_t frames, const EngineEvent* events,
                      int eventCount, bool adding, float (&peaks)[6]);
    template <bool adding>
    ChainResult runPiece(const float* const* inputs, float* const* outputs, std::int32_t frames,
                         PieceEvents* events = nullptr);
    // Pieces shorter than this run a sample at a time: the chain's setting up
    // of a run costs more than it saves on a few frames.
    static constexpr int kFewFrames = 8;
    template <bool adding>
    ChainResult runSamples(const float* const* inputs, float* const* outputs, std::int32_t frames, float wetFactor);
    // false where the event left every setting as it was.
    bool act(const EngineEvent& event);
    // MIDI ends a piece, to act between two; the chain takes parameter
    // changes at their frames within its runs.
    static bool cutsChain(const EngineEvent& event) { return event.kind == EngineEvent::Kind::midi; }
    // How a piece's events fall within the run of count frames from start:
    // at no frame, all at one (its frame in the run in at), or at several.
    enum class EventFrames { none, one, several };
    EventFrames eventFramesWithin(const PieceEvents& events, std::int32_t start, int count, int& at) const;
    // Applies the events that act at the piece's frame or before.
    void actUntil(PieceEvents& events, std::int32_t frame);
    // Applies the events within the run, with the settings from each event's
    // frame on in the scratch's schedule; false, and no schedule, where
    // they left the settings as they were.
    bool scheduleRun(PieceEvents& events, std::int32_t start, int count);
    void settingsInForce(ChainSettings& settings);
    // The wet gain in force, with the MIDI level where it applies.
    float wetFactor() const { return parameterValues[kMLevelSw] != 0.0f ? wetGain * midiLevel : wetGain; }

    // Glides (engine/gliding.cpp): in Refined, a continuous parameter's new
    // value from an event, or from another thread once a processing call has
    // run since the last stop, is reached along a line; in Original, and
    // while stopped, at once. The glides' steps join the call's events, a
    // section of the call at a time.
    GlideSet glides;
    bool playing = false;  // a processing call has run since the last stop
    bool gliding = false;  // Refined is in force: the audio thread's
    static constexpr int kGlideSection = 1024;
    static constexpr int kGlideEvents = 1024;
    std::vector<EngineEvent> glideEvents = std::vector<EngineEvent>(kGlideEvents);
    void stopGliding();
    void processGliding(const float* const* inputs, float* const* outputs, std::int32_t frames,
                        const EngineEvent* events, int eventCount, bool adding, float (&peaks)[6]);
    // The call's frames through the bridge or the chain, whichever is in force.
    void processPath(const float* const* inputs, float* const* outputs, std::int32_t frames, const EngineEvent* events,
                     int eventCount, bool adding, float (&peaks)[6]);

    Relaxed<EngineKind> requestedKind = kNewEngineKind;
    Relaxed<double> hostRate = kTankRate;
    Relaxed<double> bridgeDelay = 0.0;  // the resamplers' delay, for other threads

    // Refined at a rate other than the tank's: the wet path runs at 44.1 kHz,
    // fed the inputs' sum through one resampler and read through another;
    // the dry path stays at the host's rate (engine/resampled.cpp). The
    // chain's dry gain is then 0.
    struct Bridge {
        bool ready = false;    // made for the host's rate
        bool inForce = false;  // the audio thread's: the chain runs behind it
        Resampler toTank, fromTank;
        int hostChunk = 0;  // host frames per chunk, about kTankChunk of the tank's
        std::vector<float> sum, silence, tankInput, tankOutput[2], wet[2];
        int waiting = 0;  // wet frames made ahead of the host's
        // A chunk's events on the tank's frames, with their host frames.
        std::vector<EngineEvent> events;
        std::vector<std::int32_t> hostFrames;
        const EngineEvent* acting = nullptr;  // events while the chain acts them
        // The dry path's gains from a host frame of the chunk on.
        struct DryGains {
            std::int32_t frame;
            float input, dry;
        };
        std::vector<DryGains> dry;
        int dryChanges = 0;
        std::int64_t quietHost = 0;  // host frames of +0.0 input in a row
        std::int64_t quietTank = 0;  // tank frames the chain slept through in a row
    } bridge;
    static constexpr int kTankChunk = 512;
    static constexpr int kChunkEvents = 256;
    float hostDryGain = 0.0f;  // the dry path's gain, at whatever rate it runs
    void prepareBridge(double rate);
    void restartBridge();
    void setBridgeInForce(bool inForce);
    void processBridged(const float* const* inputs, float* const* outputs, std::int32_t frames,
                        const EngineEvent* events, int eventCount, bool adding, float (&peaks)[6]);
    void noteDryGains(std::int32_t frame);
    void sleepThroughChunk(float* const* outputs, std::int32_t start, std::int32_t hostFrames, bool adding,
                           float (&peaks)[6]);

    // Tank control.
    float tankGain = 0.0f;
    float roomSize = 0.0f;
    float roomFeedback = 0.0f;
    float damping = 0.4f;
    float dampingInForce = 0.0f;
    float tankMode = 0.0f;
    // Refined's crossfades of Mode, the hold's share of the tank's settings,
    // and of Bit Rot's switch, the down-sampled signal's share of the wet
    // signal, while they run (engine/gliding.cpp).
    bool holdBlending = false;
    float holdBlend = 0.0f;
    bool bitRotBlending = false;
    float bitRotBlend = 0.0f;
    // The pre-delay's crossfade (engine/pre_delay_fade.h), and whether its
    // rings are to be emptied before its first sample.
    bool preDelayBlending = false;
    float preDelayBlend = 0.0f;
    PreDelayFade preDelayFade;
    bool preDelayClears = false;
    void blendSwitch(int index, float blend);
    void aimPreDelay(int index, float value);
    int preDelayLength(float value) const;
    void clearPreDelays();
    // In Refined the pre-delays' rings hold their whole capacity of history;
    // in Original a ring is as long as the delay, as it always was.
    bool wideRings = false;
    void shapeRings(bool wide);
    void setPreDelayTime(delay& d, float ms) const;
    // A step of Bit Rot's rate: its ratio, its phase going on.
    void glideBitRot(float value);
    // Whether Bit Rot runs, and its share of the wet signal.
    bool bitRotRuns() const { return parameterValues[kBitRotSw] != 0.0f || bitRotBlending; }
    float bitRotShare() const { return bitRotBlending ? bitRotBlend : 1.0f; }

    // MIDI: the keys that are down, a bit per note number.
    std::uint64_t keysDown[2] = {};

    comb leftCombs[kNumCombs];
    comb rightCombs[kNumCombs];
    allpass leftAllpasses[kNumAllpasses];
    allpass rightAllpasses[kNumAllpasses];

    // Samples per run of a block: no longer than the shortest all-pass buffer,
    // so a unit's reads over a run return samples written before the run.
    static constexpr int kRun = 128;
    static_assert(kRun <= kAllpassLengths[kNumAllpasses - 1]);

    // Tank buffers, lengths from the tank's geometry, each with a tail of a
    // run: a run that crosses its ring's end goes on into the tail, which holds
    // the ring's first samples meanwhile (see the chain's runRow).
    static constexpr int kRingTail = kRun;
    float bufCombL1[kCombLengths[0] + kRingTail], bufCombR1[kCombLengths[0] + kStereoSpread + kRingTail];
    float bufCombL2[kCombLengths[1] + kRingTail], bufCombR2[kCombLengths[1] + kStereoSpread + kRingTail];
    float bufCombL3[kCombLengths[2] + kRingTail], bufCombR3[kCombLengths[2] + kStereoSpread + kRingTail];
    float bufCombL4[kCombLengths[3] + kRingTail], bufCombR4[kCombLengths[3] + kStereoSpread + kRingTail];
    float bufCombL5[kCombLengths[4] + kRingTail], bufCombR5[kCombLengths[4] + kStereoSpread + kRingTail];
    float bufCombL6[kCombLengths[5] + kRingTail], bufCombR6[kCombLengths[5] + kStereoSpread + kRingTail];
    float bufCombL7[kCombLengths[6] + kRingTail], bufCombR7[kCombLengths[6] + kStereoSpread + kRingTail];
    float bufCombL8[kCombLengths[7] + kRingTail], bufCombR8[kCombLengths[7] + kStereoSpread + kRingTail];
    float bufAllpassL1[kAllpassLengths[0] + kRingTail], bufAllpassR1[kAllpassLengths[0] + kStereoSpread + kRingTail];
    float bufAllpassL2[kAllpassLengths[1] + kRingTail], bufAllpassR2[kAllpassLengths[1] + kStereoSpread + kRingTail];
    float bufAllpassL3[kAllpassLengths[2] + kRingTail], bufAllpassR3[kAllpassLengths[2] + kStereoSpread + kRingTail];
    float bufAllpassL4[kAllpassLengths[3] + kRingTail], bufAllpassR4[kAllpassLengths[3] + kStereoSpread + kRingTail];

    filter_multimode hpFilterL, hpFilterR;
    delay preDelayL, preDelayR;
    filter_downsample bitRotL, bitRotR;
    filter_2_pole_low_pass lpFilterL, lpFilterR;

    // Read and written on any thread: the values hosts read back and the
    // programs, what the room-size and mode texts show (MIDI changes them
    // too), and the read-out.
    ProgramSet parameterSet;
    Relaxed<float> shownRoomSize = 0.0f;
    Relaxed<float> shownMode = 0.0f;
    Relaxed<float> inputPeakL = 0.0f, inputPeakR = 0.0f;
    Relaxed<float> dryPeakL = 0.0f, dryPeakR = 0.0f;
    Relaxed<float> wetPeakL = 0.0f, wetPeakR = 0.0f;
    std::atomic<int> midiActivity = kMidiActivityHold;
    ChangeQueue changes;
    // A change the queue lost or got out of order: the audio thread compares
    // every stored value with the one in force.
    std::atomic<bool> unsettled = false;

    // The audio thread's own: the values the chain acts on and what it derives.
    float parameterValues[kNumParams] = {};
    float lpCutoff = 0.0f;
    float hpCutoff = 0.0f;
    float inputGain = 0.0f;
    float wetGain = 0.0f;
    float dryGain = 0.0f;
    float midiLevel = 1.0f;
    int midiActivityHold = kMidiActivityHold;

    // The chain in AVX2: chosen at construction where the processor has it.
    bool wideChain = false;

    // A tank unit's buffer: the 8 left combs, the 8 right ones, then the
    // 4 left all-passes and the 4 right ones.
    struct TankBuffer {
        float* samples;
        int size;
    };
    std::array<TankBuffer, 2 * (kNumCombs + kNumAllpasses)> tankBuffers();

    // Asleep in silence (engine/sleep.cpp).
    struct Sleep {
        enum Stage { awake, drowsy, asleep } stage = awake;
        std::int64_t quietFrames = 0;  // frames of +0.0 input since the last sound or look
        std::int64_t sleptFrames = 0;  // frames the chain did not run, moved on at waking
        float output[2] = {};          // the chain's output for silence, left and right
    };
    Sleep sleep;
    bool wetPathSilent();
    void noteQuiet(bool quiet, std::int32_t frames);
    bool sleepThrough(const float* const* inputs, float* const* outputs, std::int32_t frames, bool adding);
    // Inline: every parameter change calls it, and the chain is nearly always awake.
    void wake()
    {
        if (sleep.stage == Sleep::asleep)
            catchUp();
        sleep.stage = Sleep::awake;
        sleep.quietFrames = 0;
    }
    void catchUp();

    // The chain's working space for one run. The unit tables hold the left
    // units in order, then the right ones. On cache lines, so that no
    // vector of a row straddles two.
    struct alignas(64) ChainScratch {
        float input[2][kRun];     // inputs after the input gain
        float feed[kRun];         // the tank feed
        float wet[2][kRun];       // comb sums, all-pass outputs, then pre-delay outputs
        float filtered[kRun][2];  // after the filters, left and right
        // A run's settings where events change them: the gains and comb
        // settings frame by frame (where they change within the run), and
        // the wet filters' from changeFrame[k] on to changeFrame[k + 1] (past
        // the run after the last).
        struct Schedule {
            float inputGain[kRun], tankGain[kRun], wetFactor[kRun], dryGain[kRun];
            float feedback[kRun], damp[kRun], undamp[kRun];
            int changes;
            bool bitRot;     // on, or its phase started again, from some change on
            bool tankMoves;  // the combs' feedback or damping changes within the run
            bool gainsMove;  // a gain changes within the run
            int changeFrame[kRun + 1];
            ChainSettings settings[kRun];
        } schedule;
    };
    ChainScratch scratch{};
    // The low-pass's settings for a run's changes of its cutoff, computed
    // together before the run, where there are a vector's worth of them; a
    // change takes the first one after the last taken that was made for its
    // cutoff. None outside a run (the rate may change between runs).
    struct LowPassAhead {
        static constexpr int kLeast = 4;
        filter_2_pole_low_pass_cutoff settings[kRun];
        int count = 0;
        int next = 0;
    };
    LowPassAhead lowPassAhead;
    bool schedulingRun = false;  // a run's schedule is being made: its events acting
    void computeLowPassAhead(const PieceEvents& events, std::int32_t end);
    void setLowPassCutoff(float cutoff);
    template <class> friend struct ChainRun;
    friend struct EngineProbe;  // the tests' view of the inner state
    template <bool, bool> friend struct WetFilters;

    bool storageReady = false;

    void releaseStorage();
    void attachTank();
    void clearTank();
    float levelGain(int level);
    void copyLowPassSettings();
    void copyHighPassSettings();
    void applyPreDelayTime();
};
