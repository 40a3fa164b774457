// In the Refined engine a change of the pre-delay's time or switch while
// playing is a crossfade: the signal through the old setting fades out while
// the signal through the new one fades in. Its rings then keep their whole
// capacity of history (Engine::setPreDelayTime), so that any time reads what
// the delay was given that long ago.
#pragma once

#include <cstddef>

#include "dsp/delay.h"

struct PreDelayFade {
    bool fromDelayed = false, toDelayed = false;  // through the delay, or past it
    int fromLength = 0, toLength = 0;             // in samples
};

// One sample `share` of the way from one setting to the other. A ring the
// signal went past starts from silence (Engine::preDelayClears) and is fed the
// signal at its share, so that the delayed signal rises as the plain one
// falls.
inline float preDelayFadeStep(delay& d, const PreDelayFade& f, float share, float x)
{
    const std::ptrdiff_t size = d.end_ptr - d.buffer + 1, written = d.write_ptr - d.buffer;
    const auto tap = [&](int length) {
        const std::ptrdiff_t at = written - length;
        return d.buffer[at < 0 ? at + size : at];
    };
    *d.write_ptr = f.fromDelayed ? x : x * share;
    const float from = f.fromDelayed ? tap(f.fromLength) : x;
    const float to = !f.toDelayed ? x * share : f.fromDelayed ? tap(f.toLength) * share : tap(f.toLength);
    if (++d.write_ptr > d.end_ptr)
        d.write_ptr = d.buffer;
    if (++d.read_ptr > d.end_ptr)
        d.read_ptr = d.buffer;
    return from * (1.0f - share) + to;
}
