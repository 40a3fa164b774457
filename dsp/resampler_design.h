// The resampler's filters: windowed sincs, the Kaiser window's shape and
// length for a stop band's attenuation and a transition's width.
#pragma once

#include <cmath>

#include "dsp/portable_maths.h"

// The zeroth-order modified Bessel function of the first kind, by its series.
inline double besselI0(double x)
{
    double sum = 1.0, term = 1.0;
    const double quarter = x * x / 4.0;
    for (int k = 1; term > sum * 1e-17; ++k) {
        term *= quarter / (static_cast<double>(k) * k);
        sum += term;
    }
    return sum;
}

inline double kaiserSinc(double x)
{
    constexpr double kPi = 3.14159265358979323846;
    return x == 0.0 ? 1.0 : portable_sin(kPi * x) / (kPi * x);
}

struct KaiserDesign {
    // `attenuation` in decibels (above 50); `transition` in cycles per input
    // frame.
    KaiserDesign(double attenuation, double transition)
        : width((attenuation - 7.95) / (2.285 * 2.0 * 3.14159265358979323846)),
          taps(static_cast<int>(std::ceil(width / transition)) + 1), beta(0.1102 * (attenuation - 8.7)),
          i0Beta(besselI0(beta))
    {
    }
    // The transition's width times the filter's length less one.
    double width;
    // The taps the transition needs.
    int taps;
    double beta, i0Beta;
    // At `edge` from the centre to the end of the window, -1 to 1.
    double window(double edge) const
    {
        return std::abs(edge) >= 1.0 ? 0.0 : besselI0(beta * std::sqrt(1.0 - edge * edge)) / i0Beta;
    }
};
