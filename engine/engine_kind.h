// The two engines: Refined, the sound as designed at every host rate, and
// Original, every constant computed for 44.1 kHz whatever the rate. A
// setting of the instance, saved with its state, and no program's.
#pragma once

#include <cstdint>

enum class EngineKind : std::uint8_t { refined, original };

inline constexpr int kNumEngineKinds = 2;
// The setting's name, and each kind's word, in the order of their values.
inline constexpr char kEngineKindName[] = "Engine";
inline constexpr char kEngineKindSymbol[] = "engine";
inline constexpr const char* kEngineKindWords[kNumEngineKinds] = {"Refined", "Original"};
// A new instance's; a state saved before the setting existed plays Original.
inline constexpr EngineKind kNewEngineKind = EngineKind::refined;
inline constexpr EngineKind kUnsavedEngineKind = EngineKind::original;

inline const char* engineKindWord(EngineKind kind)
{
    return kEngineKindWords[static_cast<int>(kind)];
}

// As a host's normalised parameter: 0 Refined, 1 Original, the nearer of the
// two for anything between; false for a value that is not a number.
inline bool engineKindOfValue(double value, EngineKind& kind)
{
    if (!(value == value))
        return false;
    kind = value >= 0.5 ? EngineKind::original : EngineKind::refined;
    return true;
}

// A kind's word, in any case; false for anything else.
bool engineKindOfWord(const char* text, EngineKind& kind);

inline double valueOfEngineKind(EngineKind kind)
{
    return static_cast<double>(kind);
}
