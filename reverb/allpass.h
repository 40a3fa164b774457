// Feedback all-pass diffuser. The caller owns the buffer and keeps it alive and
// unmoved while the unit runs.
//
// The all-passes, after the combs, where the chain's order stands in five
// places: the engine's vector chain runs each side's four in series a vector of
// samples at a time through runState() (ChainRun::tank, engine/chain_kernel.h);
// a piece of a few frames calls process() per sample (Engine::runSamples,
// engine/signal_chain.cpp); asleep, Engine::wake (engine/sleep.cpp) moves each
// on with advance(), after wetPathSilent found its ring +0.0; Refined at
// another rate runs that same chain at 44.1 kHz behind the resamplers, the dry
// path beside it at the host's rate with the chain's gains
// (Engine::processBridged, engine/resampled.cpp); and the per-sample yardstick
// (EngineOracle, yardstick/oracle.h) steps it as runSamples does. A change
// to the chain is made in all five. ChainEquivalence
// (tests/engine/chain_equivalence_test.cpp), TinyValuesInTheTank and
// AsleepInSilenceAndAwakeAgain above all, holds them to process(), bit for bit.
#ifndef TARNWELL_REVERB_ALLPASS_H
#define TARNWELL_REVERB_ALLPASS_H

#include <cstdint>

#include "reverb/flush.h"

class allpass {
public:
    void setbuffer(float* buf, int size)
    {
        buffer = buf;
        this->size = size;
    }

    // Silences the stored samples only; index stays.
    void mute()
    {
        for (int i = 0; i < size; ++i)
            buffer[i] = 0.0f;
    }

    void setfeedback(float val) { feedback = val; }
    float getfeedback() const { return feedback; }

    float process(float input)
    {
        const float delayed = reverb_flush(buffer[index]);
        buffer[index] = input + delayed * feedback;
        if (++index >= size)
            index = 0;
        return delayed - input;
    }

    // Moves on as that many steps of silence through a silent buffer would.
    void advance(std::int64_t steps) { index = static_cast<int>((index + steps % size) % size); }

    // The unit as a vector kernel steps it a run at a time, several units to a
    // vector: its ring and feedback, and the index it moves on exactly as
    // process() would.
    struct RunState {
        float* buffer;
        int size;
        int& index;
        float feedback;
    };
    RunState runState() { return {buffer, size, index, feedback}; }

private:
    float feedback = 0.0f;
    float* buffer = nullptr;
    int size = 0;
    int index = 0;
};

#endif
