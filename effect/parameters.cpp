/*
 * Gives each parameter its name, its unit label, how getParameterDisplay shows its value and its
 * symbol for other plug-in formats. getParameterName, getParameterLabel and getParameterDisplay
 * read the table directly by parameter index.
 */
#include "effect/parameters.h"

// Rows must follow the index enum's order, kPreDelay to kMLevelSw. A null label leaves
// getParameterLabel's buffer untouched.
const ParameterInfo kParameters[kNumParams] = {
    {"PreDelay", "ms", DisplayKind::milliseconds, "predelay"},
    {"PrDly Sw", nullptr, DisplayKind::onOff, "predelay_sw"},
    {"RoomSize", "size", DisplayKind::roomSize, "room_size"},
    {"Mode", "mode", DisplayKind::tankMode, "mode"},
    {"LPFilter", "Hz", DisplayKind::lowPassCutoff, "lp_filter"},
    {"HPFilter", "Hz", DisplayKind::highPassCutoff, "hp_filter"},
    {"HP Reson", nullptr, DisplayKind::plain, "hp_reson"},
    {"Bit Rot", "rate", DisplayKind::bitRotRatio, "bit_rot"},
    {"BitRotSw", nullptr, DisplayKind::onOff, "bit_rot_sw"},
    {"InLevel", "dB", DisplayKind::level, "in_level"},
    {"Input Sw", nullptr, DisplayKind::onOff, "input_sw"},
    {"WetLevel", "dB", DisplayKind::level, "wet_level"},
    {"Wet Sw", nullptr, DisplayKind::onOff, "wet_sw"},
    {"DryLevel", "dB", DisplayKind::level, "dry_level"},
    {"Dry Sw", nullptr, DisplayKind::onOff, "dry_sw"},
    {"MHold Sw", nullptr, DisplayKind::onOff, "midi_hold_sw"},
    {"MSize Sw", nullptr, DisplayKind::onOff, "midi_size_sw"},
    {"MLevelSw", nullptr, DisplayKind::onOff, "midi_level_sw"},
};
