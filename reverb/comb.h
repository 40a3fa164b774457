// Feedback comb with a one-pole low-pass (the damping) inside its loop.
// The caller owns the buffer and keeps it alive and unmoved while the unit runs.
//
// The combs, fed the inputs' sum, where the chain's order stands in five
// places: the engine's vector chain steps the sixteen combs together through
// runState() (ChainRun::combRows, combStates, advanceCombs,
// engine/chain_kernel.h); a piece of a few frames calls process() per sample
// (Engine::runSamples, engine/signal_chain.cpp); asleep, Engine::wake
// (engine/sleep.cpp) moves each on with advance(), after wetPathSilent found
// its ring and state +0.0; Refined at another rate runs that same chain at 44.1
// kHz behind the resamplers, the dry path beside it at the host's rate with the
// chain's gains (Engine::processBridged, engine/resampled.cpp); and the per-
// sample yardstick (EngineOracle, yardstick/oracle.h) steps it as runSamples
// does. A change to the chain is made in all five. ChainEquivalence
// (tests/engine/chain_equivalence_test.cpp), TinyValuesInTheTank and
// AsleepInSilenceAndAwakeAgain above all, holds them to process(), bit for bit.
#ifndef TARNWELL_REVERB_COMB_H
#define TARNWELL_REVERB_COMB_H

#include <cmath>

#include <cstdint>

#include "reverb/flush.h"

class comb {
public:
    void setbuffer(float* buf, int size)
    {
        buffer = buf;
        this->size = size;
    }

    // Silences the stored samples only; filterstate and index stay, but not a
    // non-finite filterstate, which would fill the silenced buffer again.
    void mute()
    {
        for (int i = 0; i < size; ++i)
            buffer[i] = 0.0f;
        if (!std::isfinite(filterstate))
            filterstate = 0.0f;
    }

    void setdamp(float val)
    {
        damp = val;
        undamp = 1.0f - val;
    }
    float getdamp() const { return damp; }

    void setfeedback(float val) { feedback = val; }
    float getfeedback() const { return feedback; }
    float getfilterstate() const { return filterstate; }

    float process(float input)
    {
        const float output = reverb_flush(buffer[index]);
        filterstate = reverb_flush(output * undamp + filterstate * damp);
        buffer[index] = input + filterstate * feedback;
        if (++index >= size)
            index = 0;
        return output;
    }

    // Moves on as that many steps of silence through a silent buffer would.
    void advance(std::int64_t steps) { index = static_cast<int>((index + steps % size) % size); }

    // The unit as a vector kernel steps it a run at a time, several units to a
    // vector: its ring and settings, and the index and damping state it moves
    // on exactly as process() would.
    struct RunState {
        float* buffer;
        int size;
        int& index;
        float feedback, damp, undamp;
        float& filterstate;
    };
    RunState runState() { return {buffer, size, index, feedback, damp, undamp, filterstate}; }

private:
    float feedback = 0.0f;
    float filterstate = 0.0f;
    float damp = 0.0f;
    float undamp = 1.0f;
    float* buffer = nullptr;
    int size = 0;
    int index = 0;
};

#endif
