/* Recursive two-pole low-pass with unity gain at zero frequency.

   The wet low-pass, after Bit Rot, where the chain's order stands in five
   places: the engine's vector chain runs both sides as the two lanes of one
   double-precision vector (WetFilters::step, engine/chain_kernel.h); a piece
   of a few frames calls filter_2_pole_low_pass_dsp per sample
   (Engine::runSamples, engine/signal_chain.cpp); asleep nothing runs, once
   Engine::wetPathSilent (engine/sleep.cpp) has seen a step of silence through
   filter_2_pole_low_pass_dsp leave the state as it was; Refined at another
   rate runs that same chain at 44.1 kHz behind the resamplers, the dry path
   beside it at the host's rate with the chain's gains (Engine::processBridged,
   engine/resampled.cpp); and the per-sample yardstick (EngineOracle,
   yardstick/oracle.h) steps it as runSamples does. A change to the chain is
   made in all five. ChainEquivalence (tests/engine/chain_equivalence_test.cpp)
   holds them to filter_2_pole_low_pass_dsp, bit for bit. */
#ifndef TARNWELL_DSP_FILTER_2_POLE_LOW_PASS_H
#define TARNWELL_DSP_FILTER_2_POLE_LOW_PASS_H

#include "dsp/csd.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct filter_2_pole_low_pass {
    float cutoff; /* Hz */
    float resonance;
    double a1;
    double a2;
    double gain;  /* 1 - a1 + a2 */
    double decay; /* -1 / resonance, or -1000 for a resonance of 0.001 or less */
    double omega; /* cutoff in radians per sample */
    double y1;
    double y2;
    float output;
} filter_2_pole_low_pass;

/* A cutoff's settings computed ahead: what filter_2_pole_low_pass_set_attr
   sets for it, at the resonance whose decay is given and the sampling rate of
   the time. */
typedef struct filter_2_pole_low_pass_cutoff {
    float cutoff;
    double decay;
    double omega, a1, a2, gain;
} filter_2_pole_low_pass_cutoff;

CSD_EXPORT void filter_2_pole_low_pass_init(filter_2_pole_low_pass* p);
CSD_EXPORT void filter_2_pole_low_pass_free(filter_2_pole_low_pass* p);
CSD_EXPORT void filter_2_pole_low_pass_set_attr(filter_2_pole_low_pass* p, int attr, float value);
CSD_EXPORT float filter_2_pole_low_pass_get_attr(filter_2_pole_low_pass* p, int attr);
CSD_EXPORT void filter_2_pole_low_pass_clear(filter_2_pole_low_pass* p);
CSD_EXPORT float filter_2_pole_low_pass_dsp(filter_2_pole_low_pass* p, float input);
/* The settings of n cutoffs at p's resonance, computed together (four at a
   time where the processor has AVX2 and FMA): a run's changes at once. */
CSD_EXPORT void filter_2_pole_low_pass_cutoffs(const filter_2_pole_low_pass* p, const float* cutoffs, int n,
                                               filter_2_pole_low_pass_cutoff* settings);
/* Sets a cutoff from its settings computed ahead, as setting it by
   filter_2_pole_low_pass_set_attr would, where they were computed at p's
   resonance; otherwise 0, and nothing set. */
CSD_EXPORT int filter_2_pole_low_pass_set_cutoff(filter_2_pole_low_pass* p,
                                                 const filter_2_pole_low_pass_cutoff* setting);

#ifdef __cplusplus
}
#endif

#endif
