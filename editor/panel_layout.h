// Where each part of the panel sits and how large its images are, in panel
// pixels: the panel places its controls by it and the artwork program
// (tools/artwork) draws the background's print and the images by it,
// so that a control and its print cannot drift apart.
#pragma once

#include "engine/parameters.h"
#include "toolkit/crect.h"

namespace panel {

// The images, by the number in their file name (resources/bmpNNNNN.png).
enum Picture : int {
    kBackground = 10001,
    kKnobStrip,
    kSwitchStrip,
    kMidiLed,
    kSliderHandle,
    kSplashPicture,
    kMeterUnlit,
    kMeterLit,
    kRoomStrip,
    kHighPassBack,
    kLowPassBack,
};

inline constexpr int kWidth = 604, kHeight = 215;

struct Placed {
    int tag;  // the parameter
    CRect rect;
};

inline constexpr Placed kKnobs[] = {
    {kPreDelay, {110, 40, 150, 78}},   {kRoomSize, {173, 40, 213, 78}},  {kHPReson, {246, 40, 286, 78}},
    {kBitRot, {309, 40, 349, 78}},     {kInLevel, {450, 131, 490, 169}}, {kWetLevel, {496, 131, 536, 169}},
    {kDryLevel, {541, 131, 581, 169}},
};

inline constexpr Placed kSwitches[] = {
    {kPreDelaySw, {118, 82, 143, 112}}, {kBitRotSw, {318, 82, 343, 112}}, {kMHoldSw, {413, 29, 438, 59}},
    {kMLevelSw, {413, 60, 438, 90}},    {kMSizeSw, {413, 90, 438, 120}},  {kMode, {413, 175, 438, 205}},
    {kInputSw, {458, 175, 483, 205}},   {kWetSw, {504, 175, 529, 205}},   {kDrySw, {550, 175, 575, 205}},
};

// Input left and right, wet left and right, dry left and right.
inline constexpr CRect kMeters[] = {
    {461, 40, 465, 101}, {475, 40, 479, 101}, {506, 40, 510, 101},
    {520, 40, 524, 101}, {551, 40, 555, 101}, {565, 40, 569, 101},
};

inline constexpr CRect kRoomDisplayRect(128, 132, 193, 192);
inline constexpr CRect kMidiRect(416, 7, 433, 20);
inline constexpr CRect kHighPassRect(255, 122, 364, 159);
inline constexpr CRect kLowPassRect(255, 162, 364, 199);
inline constexpr CRect kSplashRect(0, 85, 90, 125);
inline constexpr CRect kSplashShown(90, 0, kWidth, kHeight);

// The strips: images of a control's states one above the other.
inline constexpr int kKnobImages = 41, kKnobImageHeight = 38;
inline constexpr int kRoomImages = 37, kRoomImageHeight = 60;
inline constexpr int kSwitchImageHeight = 30;
inline constexpr int kMidiImages = 2, kMidiImageHeight = 13;
inline constexpr int kHandleWidth = 13;

// A control's place by its parameter.
constexpr CRect placeOf(int tag)
{
    for (const Placed& placed : kKnobs)
        if (placed.tag == tag)
            return placed.rect;
    for (const Placed& placed : kSwitches)
        if (placed.tag == tag)
            return placed.rect;
    return {};
}

}  // namespace panel
