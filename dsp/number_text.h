// Numbers as the parameter displays show them: eight characters at most,
// digits cut, never rounded.
#pragma once

// Room for the longest text and its end.
inline constexpr int kNumberTextSize = 9;

// "12.34567", "-0.50000", "Huge!" beyond eight characters, "NaN".
void formatNumber(float value, char* text);

// Decibels of a gain, in double precision rounded once; -inf for a gain of 0
// or below, NaN for NaN.
float decibelsOf(float gain);
