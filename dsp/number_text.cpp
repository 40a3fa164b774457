/*
 * Formats a float into at most eight characters plus its end. The integer part is written right to
 * left into a scratch buffer and copied out, then the rest of the budget is filled with fraction
 * digits that are cut, not rounded. decibelsOf converts a gain to decibels. The text buffer needs
 * room for kNumberTextSize bytes.
 */
#include "dsp/number_text.h"

#include <cmath>
#include <cstring>

#include "dsp/portable_maths.h"

namespace {
// Eight characters before the terminating zero.
constexpr int kBudget = kNumberTextSize - 1;

void copyText(char* text, const char* source)
{
    std::memcpy(text, source, std::strlen(source) + 1);
}
}  // namespace

void formatNumber(float value, char* text)
{
    double v = value;
    if (std::isnan(v)) {
        copyText(text, "NaN");
        return;
    }
    const bool negative = v < 0;
    int count = 0;
    if (negative) {
        v = -v;
        count = 1;
    }
    // An integer part longer than the budget would lose its leading digits.
    if (v >= (negative ? 1000000.0 : 10000000.0)) {
        // A sign, six digits and the point fill all eight characters; without a sign, seven digits
        // fit. Infinities also land here.
        copyText(text, "Huge!");
        return;
    }

    // Integer part, right to left, ending in the point.
    char integer[kBudget + 1];
    int pos = kBudget;
    integer[pos] = 0;
    integer[--pos] = '.';
    ++count;
    const double whole = std::floor(v);
    integer[--pos] = static_cast<char>('0' + static_cast<int>(std::fmod(whole, 10.0)));
    ++count;
    // Each division by ten exposes the next digit to the left; count stops the loop before the
    // budget runs out.
    for (double q = whole / 10.0; q >= 1.0 && count < kBudget; q /= 10.0) {
        integer[--pos] = static_cast<char>('0' + static_cast<int>(std::fmod(q, 10.0)));
        ++count;
    }
    if (negative)
        integer[--pos] = '-';
    const int integerLength = kBudget - pos;
    std::memcpy(text, integer + pos, integerLength + 1);

    // Fraction, right to left, filling the budget.
    const int n = kBudget - count;
    char* fraction = text + integerLength;
    double m = std::fmod(v, 1.0) * portable_pow(10.0, n);
    for (int i = n - 1; i >= 0; --i) {
        // The int cast truncates fmod(m, 10), taking m's last whole digit; dividing by ten brings
        // the next digit down.
        fraction[i] = m <= 0 ? '0' : static_cast<char>('0' + static_cast<int>(std::fmod(m, 10.0)));
        m = m / 10.0;
    }
    fraction[n] = 0;
}

float decibelsOf(float gain)
{
    // A NaN gain fails the comparison and reaches log10.
    return gain <= 0.0f ? -INFINITY : static_cast<float>(20.0 * portable_log10(static_cast<double>(gain)));
}
