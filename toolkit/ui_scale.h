// The panel's scale: how many window pixels one panel pixel takes on each side.
#pragma once

// First match wins: the host's scale (0 when it gave none), the
// TARNWELL_UI_SCALE environment variable, the desktop's scale, else 1. Kept
// within kMinScale to kMaxScale.
double chooseScale(double hostScale);

// A plain number above 0 ("2", "1.5", "192"); 0 for anything else: a missing
// or empty text, other characters, infinity, zero and below.
double parsePositive(const char* text);

constexpr double kMinScale = 1.0;
// Far beyond any screen, and small enough that the window's size still fits
// the host's 16-bit rectangle and a 32-bit image in memory.
constexpr double kMaxScale = 4.0;
