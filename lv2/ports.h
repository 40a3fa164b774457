// The LV2 plug-in's ports, shared by the plug-in, its panel and the generator
// of its description: the parameters first, at their own indices, then audio,
// MIDI, the read-outs the panel shows and the engine setting.
#pragma once

#include <cstdint>

#include "engine/engine_kind.h"
#include "engine/parameters.h"
#include "tarnwell_identity.h"

enum PortIndex : std::uint32_t {
    kAudioInL = static_cast<std::uint32_t>(kNumParams),
    kAudioInR,
    kAudioOutL,
    kAudioOutR,
    kMidiIn,
    kInputPeakL,
    kInputPeakR,
    kDryPeakL,
    kDryPeakR,
    kWetPeakL,
    kWetPeakR,
    kMidiActivity,
    kEngineKindPort,  // 0 Refined, 1 Original
    kNumPorts
};
inline constexpr std::uint32_t kNumReadouts = kEngineKindPort - kInputPeakL;

// The ports after the parameters, in index order. Symbols stay as they are:
// hosts save connections and values by them.
struct OtherPort {
    const char* symbol;
    const char* name;
};

inline constexpr OtherPort kOtherPorts[kNumPorts - kAudioInL] = {
    {"in_l", "In L"},
    {"in_r", "In R"},
    {"out_l", "Out L"},
    {"out_r", "Out R"},
    {"midi_in", "MIDI In"},
    {"input_peak_l", "Input Peak L"},
    {"input_peak_r", "Input Peak R"},
    {"dry_peak_l", "Dry Peak L"},
    {"dry_peak_r", "Dry Peak R"},
    {"wet_peak_l", "Wet Peak L"},
    {"wet_peak_r", "Wet Peak R"},
    {"midi_activity", "MIDI Activity"},
    {kEngineKindSymbol, kEngineKindName},
};

inline constexpr const char* kPluginUri = TARNWELL_LV2_URI;
inline constexpr const char* kUiUri = TARNWELL_LV2_URI "#ui";
