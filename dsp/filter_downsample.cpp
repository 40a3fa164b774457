/*
 * A sample-and-hold: each sample adds ratio to the phase, and when the phase reaches 1 the input
 * is captured and 1 is taken off. Between captures the held value repeats. With a ratio of 0.5,
 * the phase goes 0.5, then 1.0 (capture, back to 0), so every second input is kept.
 */
#include "dsp/filter_downsample.h"

void filter_downsample_init(filter_downsample* d)
{
    d->ratio = 1.0f;
    d->phase = 0.0f;
    d->held = 0.0f;
}

void filter_downsample_free(filter_downsample*) { }

void filter_downsample_set_attr(filter_downsample* d, int attr, float value)
{
    if (attr != FILTER_ATTR_DOWNSAMPLE_RATIO)
        return;
    d->ratio = value;
    // Resetting the phase means the next capture comes a full 1 / ratio samples later.
    d->phase = 0.0f;  // the held sample stays until the phase reaches 1 again
}

float filter_downsample_get_attr(filter_downsample* d, int attr)
{
    return attr == FILTER_ATTR_DOWNSAMPLE_RATIO ? d->ratio : 0.0f;
}

float filter_downsample_dsp(filter_downsample* d, float input)
{
    d->phase = d->phase + d->ratio;
    if (d->phase >= 1.0f) {
        d->held = input;
        d->phase = d->phase - 1.0f;
    }
    return d->held;
}

float filter_downsample_get_output(filter_downsample* d)
{
    return d->held;
}
