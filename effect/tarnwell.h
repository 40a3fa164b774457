// The reverb effect: its state, lifecycle, parameters, programs, signal chain,
// tank control and MIDI control.
//
// Threads: the host calls processing and MIDI on its audio thread and the rest
// (parameters, programs, texts, the panel) on any thread, also during
// processing. Everything the signal chain reads (module records, gains, tank
// settings, the parameter values it acts on) is written by the audio thread
// only: setParameter stores the value where hosts read it back and queues the
// change, and the audio thread applies queued changes, in order, at the start
// of each processing or MIDI call. What crosses threads is one atomic value
// each.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "dsp/delay.h"
#include "dsp/filter_2_pole_low_pass.h"
#include "dsp/filter_downsample.h"
#include "dsp/filter_multimode.h"
#include "dsp/table.h"
#include "effect/change_queue.h"
#include "effect/display_readout.h"
#include "effect/parameter_mapping.h"
#include "effect/parameters.h"
#include "effect/program.h"
#include "effect/relaxed.h"
#include "effect/tank_geometry.h"
#include "frame/audioeffectx.h"
#include "reverb/allpass.h"
#include "reverb/comb.h"

// What one processing call's chain met.
struct ChainResult {
    bool nonFinite;  // a non-finite value reached the wet path or the output
    bool quiet;      // the input was all +0.0
};

class Tarnwell : public AudioEffectX, public DisplayReadout {
public:
    explicit Tarnwell(audioMasterCallback hostCallback);
    ~Tarnwell() override;

    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void process(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void setProgram(VstInt32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;
    void suspend() override;
    void resume() override;
    VstInt32 processEvents(VstEvents* events) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 canDo(char* text) override;
    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

    // False when a module's storage could not be had at construction.
    bool constructed() const { return storageReady; }

    // The editor's read-out of the levels and the MIDI indicator: any thread.
    void getDisplayValues(float& inputPeakL, float& inputPeakR, float& dryPeakL, float& dryPeakR,
                          float& wetPeakL, float& wetPeakR, int& midiActivityFlag) override;

    void mute();
    void update();
    void setroomsize(float value);
    float getroomsize();
    void setdamp(float value);
    void setmode(float value);
    float getmode();

protected:
    void noteOn(VstInt32 note, VstInt32 velocity, VstInt32 delta);
    void noteOff();
    void keyReleased(int note);
    void holdByMidi(float mode);
    void modWheel(VstInt32 value);
    void initPresets();
    void recoverFromNonFinite();
    // Brings the chain's settings up to date with every change made since the
    // last call; audio thread, or a thread the host calls while processing is
    // stopped.
    void applyPendingChanges();
    void applyParameter(VstInt32 index, float value);

    // Tank control.
    float tankGain = 0.0f;
    float roomSize = 0.0f;
    float roomFeedback = 0.0f;
    float damping = 0.4f;
    float dampingInForce = 0.0f;
    float tankMode = 0.0f;

    // MIDI: no note has sounded yet.
    int lastNote = -1;
    // The keys that are down, a bit per note number.
    std::uint64_t keysDown[2] = {};

    comb leftCombs[kNumCombs];
    comb rightCombs[kNumCombs];
    allpass leftAllpasses[kNumAllpasses];
    allpass rightAllpasses[kNumAllpasses];

    // Tank buffers, lengths from the tank's geometry.
    float bufCombL1[kCombLengths[0]], bufCombR1[kCombLengths[0] + kStereoSpread];
    float bufCombL2[kCombLengths[1]], bufCombR2[kCombLengths[1] + kStereoSpread];
    float bufCombL3[kCombLengths[2]], bufCombR3[kCombLengths[2] + kStereoSpread];
    float bufCombL4[kCombLengths[3]], bufCombR4[kCombLengths[3] + kStereoSpread];
    float bufCombL5[kCombLengths[4]], bufCombR5[kCombLengths[4] + kStereoSpread];
    float bufCombL6[kCombLengths[5]], bufCombR6[kCombLengths[5] + kStereoSpread];
    float bufCombL7[kCombLengths[6]], bufCombR7[kCombLengths[6] + kStereoSpread];
    float bufCombL8[kCombLengths[7]], bufCombR8[kCombLengths[7] + kStereoSpread];
    float bufAllpassL1[kAllpassLengths[0]], bufAllpassR1[kAllpassLengths[0] + kStereoSpread];
    float bufAllpassL2[kAllpassLengths[1]], bufAllpassR2[kAllpassLengths[1] + kStereoSpread];
    float bufAllpassL3[kAllpassLengths[2]], bufAllpassR3[kAllpassLengths[2] + kStereoSpread];
    float bufAllpassL4[kAllpassLengths[3]], bufAllpassR4[kAllpassLengths[3] + kStereoSpread];

    filter_multimode hpFilterL, hpFilterR;
    delay preDelayL, preDelayR;
    filter_downsample bitRotL, bitRotR;
    filter_2_pole_low_pass lpFilterL, lpFilterR;
    table lpCurve, hpCurve, levelCurve;

    TarnwellProgram* programs = nullptr;

    // Read and written on any thread: the values hosts read back, what the
    // room-size and mode texts show (MIDI changes them too), and the read-out.
    Relaxed<float> storedValues[kNumParams] = {};
    Relaxed<float> shownRoomSize = 0.0f;
    Relaxed<float> shownMode = 0.0f;
    Relaxed<float> inputPeakL = 0.0f, inputPeakR = 0.0f;
    Relaxed<float> dryPeakL = 0.0f, dryPeakR = 0.0f;
    Relaxed<float> wetPeakL = 0.0f, wetPeakR = 0.0f;
    std::atomic<int> midiActivity = 8820;
    ChangeQueue changes;

    // The audio thread's own: the values the chain acts on and what it derives.
    float parameterValues[kNumParams] = {};
    float lpCutoff = 0.0f;
    float hpCutoff = 0.0f;
    float inputGain = 0.0f;
    float wetGain = 0.0f;
    float dryGain = 0.0f;
    float midiLevel = 1.0f;
    int midiActivityHold = 8820;

    // The chain in AVX2: chosen at construction where the processor has it.
    bool wideChain = false;

    // A tank unit's buffer: the 8 left combs, the 8 right ones, then the
    // 4 left all-passes and the 4 right ones.
    struct TankBuffer {
        float* samples;
        int size;
    };
    std::array<TankBuffer, 2 * (kNumCombs + kNumAllpasses)> tankBuffers();

    // Asleep in silence (effect/sleep.cpp).
    struct Sleep {
        enum Stage { awake, drowsy, asleep } stage = awake;
        std::int64_t quietFrames = 0;  // frames of +0.0 input since the last sound or look
        std::int64_t sleptFrames = 0;  // frames the chain did not run, moved on at waking
        float output[2] = {};          // the chain's output for silence, left and right
    };
    Sleep sleep;
    bool wetPathSilent();
    void noteQuiet(bool quiet, VstInt32 frames);
    bool sleepThrough(float** inputs, float** outputs, VstInt32 frames, bool adding);
    void wake();

private:
    // Samples per run of a block: no longer than the shortest all-pass buffer,
    // so a unit's reads over a run return samples written before the run.
    static constexpr int kRun = 128;

    // The chain's working space for one run. The comb tables hold the left
    // combs 1 to 8, then the right combs 1 to 8.
    struct ChainScratch {
        float input[2][kRun];         // inputs after the input gain
        float feed[kRun];             // the tank feed
        float combReads[16][kRun];    // flushed comb outputs
        float combWrites[16][kRun];   // what the combs write back
        float wet[2][kRun];           // comb sums, then all-pass outputs
        float filtered[kRun][2];      // after the filters, left and right
    };
    ChainScratch scratch{};
    template <class>
    friend struct ChainRun;
    template <bool>
    friend struct WetFilters;

    bool storageReady = false;

    void releaseStorage();
    void attachTank();
    void clearTank();
    float levelGain(VstInt32 levelIndex);
    void applyPreDelayTime();
    template <bool adding>
    void run(float** inputs, float** outputs, VstInt32 sampleFrames);
};
