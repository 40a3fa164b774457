// How much of a signal lies away from a tone: the measure of zipper noise and
// clicks. Written here, not taken from an FFT library: Debian has none for
// the Windows build these tests also run in.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

// The spectrum of `size` frames (a power of two) from `start`, Hann windowed.
inline std::vector<std::complex<double>> spectrumOf(const std::vector<float>& signal, std::size_t start,
                                                    std::size_t size)
{
    std::vector<std::complex<double>> x(size);
    for (std::size_t i = 0; i < size; ++i)
        x[i] = signal[start + i] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / size));
    for (std::size_t i = 1, j = 0; i < size; ++i) {  // bit-reversed order
        std::size_t bit = size >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    for (std::size_t length = 2; length <= size; length <<= 1) {
        const std::complex<double> turn = std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(length));
        for (std::size_t block = 0; block < size; block += length) {
            std::complex<double> w = 1.0;
            for (std::size_t k = 0; k < length / 2; ++k, w *= turn) {
                const std::complex<double> a = x[block + k], b = x[block + k + length / 2] * w;
                x[block + k] = a + b;
                x[block + k + length / 2] = a - b;
            }
        }
    }
    return x;
}

// The energy more than `apart` Hz from the tone against the energy within,
// in dB, over `size` frames from `start`.
inline double decibelsAwayFromTone(const std::vector<float>& signal, std::size_t start, std::size_t size, double rate,
                                   double tone, double apart = 50.0)
{
    const std::vector<std::complex<double>> x = spectrumOf(signal, start, size);
    double near = 0.0, away = 0.0;
    for (std::size_t bin = 1; bin < size / 2; ++bin) {
        const double hz = static_cast<double>(bin) * rate / static_cast<double>(size);
        (std::abs(hz - tone) <= apart ? near : away) += std::norm(x[bin]);
    }
    return 10.0 * std::log10(away / near);
}
