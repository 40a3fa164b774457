// The pre-delays' time, the shape of their rings, and Refined's crossfade of
// their settings (engine/pre_delay_fade.h).
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/engine.h"

void Engine::applyPreDelayTime()
{
    const float ms = preDelayMs(parameterValues[kPreDelay]);
    // A run's schedule sets the time at the change's frame, from the delays
    // as they stood: here only the mark that it was set.
    if (schedulingRun) {
        preDelayL.time_ms = ms;
        return;
    }
    setPreDelayTime(preDelayL, ms);
    setPreDelayTime(preDelayR, ms);
}

void Engine::setPreDelayTime(delay& d, float ms) const
{
    float* const written = d.write_ptr;
    delay_set_attr(&d, DELAY_ATTR_TIME_MS, ms);
    if (!wideRings || !d.buffer)
        return;
    // The whole ring stays: the read position moves, the write position not.
    const std::ptrdiff_t size = static_cast<std::ptrdiff_t>(d.max_length) + 1;
    const std::ptrdiff_t at = (written - d.buffer) - static_cast<std::ptrdiff_t>(d.length);
    d.write_ptr = written;
    d.end_ptr = d.buffer + d.max_length;
    d.read_ptr = d.buffer + (at < 0 ? at + size : at);
}

// The history a ring holds, the delay's length of samples from its read
// position on, moves to its start, so that it reads on the same in either shape.
void Engine::shapeRings(bool wide)
{
    wideRings = wide;
    for (delay* d : {&preDelayL, &preDelayR}) {
        if (!d->buffer)
            continue;
        std::rotate(d->buffer, d->read_ptr, d->end_ptr + 1);
        d->read_ptr = d->buffer;
        d->write_ptr = d->buffer + d->length;
        d->end_ptr = d->buffer + (wide ? d->max_length : d->length);
    }
}

int Engine::preDelayLength(float value) const
{
    delay probe = preDelayL;  // the time's arithmetic, on a copy
    delay_set_attr(&probe, DELAY_ATTR_TIME_MS, preDelayMs(value));
    return static_cast<int>(probe.length);
}

void Engine::clearPreDelays()
{
    preDelayClears = false;
    for (delay* d : {&preDelayL, &preDelayR})
        if (d->buffer)
            std::memset(d->buffer, 0, (d->max_length + 1) * sizeof(float));
}

// A crossfade starts from the settings in force; the values its lines end on
// come at its first frame, one event for each.
void Engine::aimPreDelay(int index, float value)
{
    wake();
    PreDelayFade& f = preDelayFade;
    if (!preDelayBlending) {
        f.fromDelayed = f.toDelayed = parameterValues[kPreDelaySw] != 0.0f;
        f.fromLength = f.toLength = preDelayLength(parameterValues[kPreDelay]);
        preDelayBlending = true;
        preDelayBlend = 0.0f;
    }
    if (index == kPreDelay)
        f.toLength = preDelayLength(value);
    else
        f.toDelayed = value != 0.0f;
    preDelayClears = !f.fromDelayed && f.toDelayed;
}
