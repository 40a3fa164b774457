/* Sample-and-hold rate reducer at a fractional ratio.

   Bit Rot, after the all-passes, where the chain's order stands in five
   places: the engine's vector chain runs both sides as two lanes of one vector
   (WetFilters<true>::step, engine/chain_kernel.h); a piece of a few frames
   calls filter_downsample_dsp per sample (Engine::runSamples,
   engine/signal_chain.cpp); asleep, Engine::sleepThrough (engine/sleep.cpp)
   steps the phase sample by sample, after wetPathSilent found the held sample
   +0.0; Refined at another rate runs that same chain at 44.1 kHz behind the
   resamplers, the dry path beside it at the host's rate with the chain's gains
   (Engine::processBridged, engine/resampled.cpp); and the per-sample yardstick
   (EngineOracle, yardstick/oracle.h) steps it as runSamples does. A change
   to the chain is made in all five. ChainEquivalence
   (tests/engine/chain_equivalence_test.cpp),
   SwitchesMidiAndLifecycleBetweenBlocks and AsleepInSilenceAndAwakeAgain
   (program 6) above all, holds them to filter_downsample_dsp, bit for bit. */
#ifndef TARNWELL_DSP_FILTER_DOWNSAMPLE_H
#define TARNWELL_DSP_FILTER_DOWNSAMPLE_H

#include "dsp/csd.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct filter_downsample {
    float ratio; /* phase added per input sample */
    float phase;
    float held; /* the output */
} filter_downsample;

CSD_EXPORT void filter_downsample_init(filter_downsample* d);
CSD_EXPORT void filter_downsample_free(filter_downsample* d);
CSD_EXPORT void filter_downsample_set_attr(filter_downsample* d, int attr, float value);
CSD_EXPORT float filter_downsample_get_attr(filter_downsample* d, int attr);
CSD_EXPORT float filter_downsample_dsp(filter_downsample* d, float input);
CSD_EXPORT float filter_downsample_get_output(filter_downsample* d);

#ifdef __cplusplus
}
#endif

#endif
