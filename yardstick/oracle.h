// The straightforward per-sample chain, kept as the yardstick for the
// engine's run-wise chain: an engine whose processing steps every unit and
// module once per sample, in the chain's order, at the tank's rate. Its
// read-out is its own; the MIDI light is the engine's.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/float_mode.h"
#include "engine/readout.h"
#include "yardstick/engine_probe.h"

struct EngineOracle : ProbedEngine {
    void process(const float* const* inputs, float* const* outputs, std::int32_t frames, bool adding = false)
    {
        const DenormalsOff denormalsOff;
        applyPendingChanges();
        if (frames < 0 || !inputs || !outputs || !inputs[0] || !inputs[1] || !outputs[0] || !outputs[1])
            frames = 0;
        if (adding)
            run<true>(inputs, outputs, frames);
        else
            run<false>(inputs, outputs, frames);
    }

    Readout readout()
    {
        Readout r = engine.readout();
        for (int side = 0; side < 2; ++side) {
            r.inputPeak[side] = peaks[side];
            r.dryPeak[side] = peaks[2 + side];
            r.wetPeak[side] = peaks[4 + side];
        }
        return r;
    }

private:
    template <bool adding> void run(const float* const* inputs, float* const* outputs, std::int32_t frames)
    {
        // Counted down only while positive, so hours of blocks cannot overflow it;
        // the read-out shows the same either way.
        if (midiActivity > 0)
            midiActivity -= frames;

        float peakInL = 0.0f, peakInR = 0.0f;
        float peakDryL = 0.0f, peakDryR = 0.0f;
        float peakWetL = 0.0f, peakWetR = 0.0f;
        const float wetFactor = parameterValues[kMLevelSw] != 0.0f ? wetGain * midiLevel : wetGain;

        // Stays zero while the tank feed, the tank's output, the filter outputs
        // and the outputs are finite.
        float nonFinite = 0.0f;

        const float* inLeft = inputs[0];
        const float* inRight = inputs[1];
        float* outLeft = outputs[0];
        float* outRight = outputs[1];

        for (std::int32_t i = 0; i < frames; ++i) {
            const float inL = inLeft[i] * inputGain;
            const float inR = inRight[i] * inputGain;
            if (inL > peakInL)
                peakInL = inL;
            if (inR > peakInR)
                peakInR = inR;

            const float t = (inL + inR) * tankGain;

            float outL = 0.0f;
            float outR = 0.0f;
            for (int u = 0; u < kNumCombs; ++u) {
                outL += leftCombs[u].process(t);
                outR += rightCombs[u].process(t);
            }
            for (int u = 0; u < kNumAllpasses; ++u) {
                outL = leftAllpasses[u].process(outL);
                outR = rightAllpasses[u].process(outR);
            }

            nonFinite = nonFinite + outL * 0.0f + outR * 0.0f;

            if (parameterValues[kBitRotSw] != 0.0f) {
                outL = filter_downsample_dsp(&bitRotL, outL);
                outR = filter_downsample_dsp(&bitRotR, outR);
            }

            outL = filter_2_pole_low_pass_dsp(&lpFilterL, outL);
            outL = filter_multimode_dsp(&hpFilterL, outL);
            const float filteredL = outL;
            if (parameterValues[kPreDelaySw] != 0.0f)
                outL = delay_dsp(&preDelayL, outL);
            outR = filter_2_pole_low_pass_dsp(&lpFilterR, outR);
            outR = filter_multimode_dsp(&hpFilterR, outR);
            const float filteredR = outR;
            if (parameterValues[kPreDelaySw] != 0.0f)
                outR = delay_dsp(&preDelayR, outR);

            // x * 0 is 0 for every finite x and NaN otherwise.
            nonFinite = nonFinite + t * 0.0f + filteredL * 0.0f + filteredR * 0.0f;

            const float wetL = outL * wetFactor;
            const float wetR = outR * wetFactor;
            const float dryL = inL * dryGain;
            const float dryR = inR * dryGain;
            if (wetL > peakWetL)
                peakWetL = wetL;
            if (wetR > peakWetR)
                peakWetR = wetR;
            if (dryL > peakDryL)
                peakDryL = dryL;
            if (dryR > peakDryR)
                peakDryR = dryR;

            nonFinite = nonFinite + (dryL + wetL) * 0.0f + (dryR + wetR) * 0.0f;
            if constexpr (adding) {
                outLeft[i] = outLeft[i] + (dryL + wetL);
                outRight[i] = outRight[i] + (dryR + wetR);
            } else {
                outLeft[i] = dryL + wetL;
                outRight[i] = dryR + wetR;
            }
        }

        peaks[0] = peakInL;
        peaks[1] = peakInR;
        peaks[2] = peakDryL;
        peaks[3] = peakDryR;
        peaks[4] = peakWetL;
        peaks[5] = peakWetR;

        // A non-finite comb state stays non-finite: looking once is enough.
        for (int u = 0; u < kNumCombs; ++u)
            nonFinite = nonFinite + leftCombs[u].getfilterstate() * 0.0f + rightCombs[u].getfilterstate() * 0.0f;

        if (std::isnan(nonFinite)) {
            recoverFromNonFinite();
            for (std::int32_t i = 0; i < frames; ++i) {
                if (!std::isfinite(outLeft[i]))
                    outLeft[i] = 0.0f;
                if (!std::isfinite(outRight[i]))
                    outRight[i] = 0.0f;
            }
        }
    }

    // The last call's input, dry and wet peaks, left and right.
    float peaks[6] = {};
};
