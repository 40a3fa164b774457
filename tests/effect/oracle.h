// The straightforward per-sample chain, kept as the yardstick for the
// plug-in's run-wise chain: a Tarnwell whose process and processReplacing step
// every unit and module once per sample, in the chain's order.
#pragma once

#include <cmath>

#include "engine/float_mode.h"
#include "tests/effect/probe.h"

// A per-sample reference chain that the run-wise plug-in is checked against. It inherits the
// probe, so setParameter and setProgram still apply their changes at once on the calling thread.
struct TarnwellOracle : TarnwellProbe {
    using TarnwellProbe::TarnwellProbe;

    // Adds this block's result onto whatever the host already left in the outputs.
    void process(float** inputs, float** outputs, VstInt32 sampleFrames) override
    {
        // The DenormalsOff guard is held for the whole block, as in processReplacing below.
        const DenormalsOff denormalsOff;
        run<true>(inputs, outputs, sampleFrames);
    }

    // Writes over the outputs, so their old contents do not matter.
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override
    {
        const DenormalsOff denormalsOff;
        run<false>(inputs, outputs, sampleFrames);
    }

    // The adding flag is fixed at compile time and decides only how each output sample is stored.
    template <bool adding> void run(float** inputs, float** outputs, VstInt32 sampleFrames)
    {
        // Changes made since the last block are applied first, so every sample of this block sees
        // them.
        applyPendingChanges();
        // A missing buffer or a negative count turns the block into zero frames. No buffer is then
        // touched, but the peaks below are still written, as zeros.
        if (sampleFrames < 0 || !inputs || !outputs || !inputs[0] || !inputs[1] || !outputs[0] || !outputs[1])
            sampleFrames = 0;

        // Counted down only while positive, so hours of blocks cannot overflow it;
        // the read-out shows the same either way.
        if (midiActivity > 0)
            midiActivity -= sampleFrames;

        float peakInL = 0.0f, peakInR = 0.0f;
        float peakDryL = 0.0f, peakDryR = 0.0f;
        float peakWetL = 0.0f, peakWetR = 0.0f;
        // Computed once per block. With the MIDI-level switch on, the wet gain is scaled by
        // midiLevel.
        const float wetFactor = parameterValues[kMLevelSw] != 0.0f ? wetGain * midiLevel : wetGain;

        // Stays zero while the tank feed, the tank's output, the filter outputs
        // and the outputs are finite.
        float nonFinite = 0.0f;

        const float* inLeft = inputs ? inputs[0] : nullptr;
        const float* inRight = inputs ? inputs[1] : nullptr;
        float* outLeft = outputs ? outputs[0] : nullptr;
        float* outRight = outputs ? outputs[1] : nullptr;

        for (VstInt32 i = 0; i < sampleFrames; ++i) {
            // The peaks start at 0 and take only larger values, so they follow positive swings
            // only. A block that never rises above 0 reports a peak of 0.
            const float inL = inLeft[i] * inputGain;
            const float inR = inRight[i] * inputGain;
            if (inL > peakInL)
                peakInL = inL;
            if (inR > peakInR)
                peakInR = inR;

            // One mono feed drives both comb banks. Left and right differ only through their own
            // comb and allpass units.
            const float t = (inL + inR) * tankGain;

            float outL = 0.0f;
            float outR = 0.0f;
            // The combs run in parallel and are summed; the allpasses then run in series on each
            // side.
            for (int u = 0; u < kNumCombs; ++u) {
                outL += leftCombs[u].process(t);
                outR += rightCombs[u].process(t);
            }
            for (int u = 0; u < kNumAllpasses; ++u) {
                outL = leftAllpasses[u].process(outL);
                outR = rightAllpasses[u].process(outR);
            }

            // The tank output is checked before bit rot, which can hold one sample for good and
            // would then hide a non-finite tank from every later check.
            nonFinite = nonFinite + outL * 0.0f + outR * 0.0f;

            if (parameterValues[kBitRotSw] != 0.0f) {
                outL = filter_downsample_dsp(&bitRotL, outL);
                outR = filter_downsample_dsp(&bitRotR, outR);
            }

            outL = filter_2_pole_low_pass_dsp(&lpFilterL, outL);
            outL = filter_multimode_dsp(&hpFilterL, outL);
            // Taken after the filters but before the pre-delay, so the check below sees what the
            // filters produced.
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

            // Multiplying by zero gives NaN for an infinity as well as for a NaN, and NaN stays
            // NaN through every later sum. One isnan test therefore covers every check made in
            // this block.
            nonFinite = nonFinite + (dryL + wetL) * 0.0f + (dryR + wetR) * 0.0f;
            // In adding mode each sample is summed onto the host's value; otherwise it replaces
            // it.
            if constexpr (adding) {
                outLeft[i] = outLeft[i] + (dryL + wetL);
                outRight[i] = outRight[i] + (dryR + wetR);
            } else {
                outLeft[i] = dryL + wetL;
                outRight[i] = dryR + wetR;
            }
        }

        // Stored once per block, after the loop.
        inputPeakL = peakInL;
        inputPeakR = peakInR;
        dryPeakL = peakDryL;
        dryPeakR = peakDryR;
        wetPeakL = peakWetL;
        wetPeakR = peakWetR;

        // A non-finite comb state stays non-finite: looking once is enough.
        for (int u = 0; u < kNumCombs; ++u)
            nonFinite = nonFinite + leftCombs[u].getfilterstate() * 0.0f + rightCombs[u].getfilterstate() * 0.0f;

        // When anything in the chain was non-finite, recoverFromNonFinite is called, and only the
        // output samples that are not finite are set to zero. Finite samples keep their values.
        if (std::isnan(nonFinite)) {
            recoverFromNonFinite();
            for (VstInt32 i = 0; i < sampleFrames; ++i) {
                if (!std::isfinite(outLeft[i]))
                    outLeft[i] = 0.0f;
                if (!std::isfinite(outRight[i]))
                    outRight[i] = 0.0f;
            }
        }
    }
};
