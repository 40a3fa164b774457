/* Resonant two-pole state-variable filter with five responses, run twice per sample.

   The wet high-pass, after the low-pass, where the chain's order stands in
   five places: the engine's vector chain runs both sides' high-pass response
   as the two lanes of one double-precision vector (WetFilters::step,
   engine/chain_kernel.h); a piece of a few frames calls filter_multimode_dsp
   per sample (Engine::runSamples, engine/signal_chain.cpp); asleep nothing
   runs, once Engine::wetPathSilent (engine/sleep.cpp) has seen a step of
   silence through filter_multimode_dsp leave the state as it was; Refined at
   another rate runs that same chain at 44.1 kHz behind the resamplers, the dry
   path beside it at the host's rate with the chain's gains
   (Engine::processBridged, engine/resampled.cpp); and the per-sample yardstick
   (EngineOracle, yardstick/oracle.h) steps it as runSamples does. A change
   to the chain is made in all five. ChainEquivalence
   (tests/engine/chain_equivalence_test.cpp) holds them to
   filter_multimode_dsp, bit for bit. */
#ifndef TARNWELL_DSP_FILTER_MULTIMODE_H
#define TARNWELL_DSP_FILTER_MULTIMODE_H

#include <stdint.h>

#include "dsp/csd.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    FILTER_MULTIMODE_LOW_PASS = 0,
    FILTER_MULTIMODE_HIGH_PASS = 1,
    FILTER_MULTIMODE_BAND_PASS = 2,
    FILTER_MULTIMODE_NOTCH = 3,
    FILTER_MULTIMODE_PEAK = 4
};

typedef struct filter_multimode {
    float cutoff;    /* Hz */
    float resonance; /* 0 none .. 10 no damping */
    double freq;
    double q;
    double damp;
    double low;
    double high;
    double band;
    double notch;
    int32_t mode; /* a mode outside 0..4 outputs silence */
    float output;
} filter_multimode;

CSD_EXPORT void filter_multimode_init(filter_multimode* m);
CSD_EXPORT void filter_multimode_free(filter_multimode* m);
CSD_EXPORT void filter_multimode_set_attr(filter_multimode* m, int attr, float value);
CSD_EXPORT float filter_multimode_get_attr(filter_multimode* m, int attr);
CSD_EXPORT float filter_multimode_dsp(filter_multimode* m, float input);
CSD_EXPORT float filter_multimode_get_output(filter_multimode* m);

#ifdef __cplusplus
}
#endif

#endif
