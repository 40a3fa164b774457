/* Whole-sample delay line on a ring of fixed capacity.

   The pre-delays, after the filters, where the chain's order stands in five
   places: the engine's vector chain moves them a stretch of the ring at a time
   (ChainRun::preDelays and delayRun, engine/chain_kernel.h); a piece of a few
   frames steps delay_dsp per sample (Engine::runSamples,
   engine/signal_chain.cpp); asleep, Engine::wake (engine/sleep.cpp) moves the
   read and write positions on by the frames slept, after wetPathSilent found
   the ring holding the filters' output for silence; Refined at another rate
   runs that same chain at 44.1 kHz behind the resamplers, the dry path beside
   it at the host's rate with the chain's gains (Engine::processBridged,
   engine/resampled.cpp); and the per-sample yardstick (EngineOracle,
   yardstick/oracle.h) steps it as runSamples does. A change to the chain is
   made in all five. ChainEquivalence
   (tests/engine/chain_equivalence_test.cpp), ShortPreDelays and
   AsleepInSilenceAndAwakeAgain above all, holds them to delay_dsp, bit for
   bit. */
#ifndef TARNWELL_DSP_DELAY_H
#define TARNWELL_DSP_DELAY_H

#include <stdint.h>

#include "dsp/csd.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct delay {
    float time_ms;       /* whole milliseconds, as last accepted */
    uint32_t length;     /* delay in samples, as last accepted */
    uint32_t max_length; /* capacity in samples */
    float* buffer;       /* max_length + 1 samples */
    float* write_ptr;
    float* read_ptr;
    float* end_ptr; /* last position of the active ring: buffer + length */
} delay;

CSD_EXPORT void delay_init(delay* d, int max_length);
CSD_EXPORT void delay_free(delay* d);
CSD_EXPORT void delay_set_attr(delay* d, int attr, float value);
CSD_EXPORT float delay_get_attr(delay* d, int attr);
CSD_EXPORT float delay_dsp(delay* d, float input);
/* delay_dsp's step, inline for callers that run it sample after sample. */
static inline float delay_step(delay* d, float input)
{
    *d->write_ptr++ = input;
    const float output = *d->read_ptr++;
    if (d->write_ptr > d->end_ptr)
        d->write_ptr = d->buffer;
    if (d->read_ptr > d->end_ptr)
        d->read_ptr = d->buffer;
    return output;
}
CSD_EXPORT float delay_get_output(delay* d);

#ifdef __cplusplus
}
#endif

#endif
