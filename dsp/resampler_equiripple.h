// An equiripple low-pass filter (the Parks-McClellan exchange): symmetric,
// 2 m + 1 taps, its pass band rippling `weight` times as far as its stop
// band. Shorter than a windowed sinc for the same stop band where the pass
// band may ripple more.
#pragma once

#include <vector>

struct EquirippleLowPass {
    // The taps from the centre out: half[0] the centre, half[n] n taps away.
    std::vector<double> half;
    // How far the stop band ripples.
    double stopRipple = 0.0;
};

// `pass` and `stop` as fractions of the rate (below 0.5). False where the
// exchange does not settle.
bool designEquirippleLowPass(int m, double pass, double stop, double weight, EquirippleLowPass& filter);
