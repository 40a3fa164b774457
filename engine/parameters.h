// The parameters: one table of what each one means (name, label, stable
// symbol, how it shows, its default, a curve's range in real units), and the
// ways between a 0-to-1 value, its real units and its text. Every plug-in
// format, the panel and the tools read it; nothing else holds a parameter's
// meaning.
#pragma once

#include <cstdint>

struct ShownParameter;

// A parameter's id is its index here and in every format (VST 2 and CLAP
// indices, VST 3 ids, LV2 port indices, saved states): append a new one
// before kNumParams and a row at the end of kParameters; never reorder.
enum : int {
    kPreDelay = 0,
    kPreDelaySw,
    kRoomSize,
    kMode,
    kLPFilter,
    kHPFilter,
    kHPReson,
    kBitRot,
    kBitRotSw,
    kInLevel,
    kInputSw,
    kWetLevel,
    kWetSw,
    kDryLevel,
    kDrySw,
    kMHoldSw,
    kMSizeSw,
    kMLevelSw,
    kNumParams
};

enum : int { kNumPrograms = 10 };

// Room for a display text: eight characters, a UTF-8 "-∞" among them, and the end.
inline constexpr int kDisplayTextSize = 12;

// How a value becomes its real units and its text.
enum class DisplayKind {
    milliseconds,  // pre-delay time, shown in whole milliseconds
    roomSize,      // the tank's room-size factor
    tankMode,      // "Hold" or "Normal"
    lowPassCutoff,
    highPassCutoff,
    plain,        // the value itself
    bitRotRatio,  // the down-sampler's ratio
    level,        // decibels of the level curve
    onOff,        // switches
};

// A curve's ends in real units: a cutoff's in hertz.
struct UnitsRange {
    float low, high;
};

struct ParameterInfo {
    const char* name;    // at most 8 characters
    const char* label;   // the units shown after the value; null: none
    const char* symbol;  // lower case, never changed once shipped: saved sessions name it
    DisplayKind display;
    float defaultValue;    // a new instance's value, and a factory program's unless it sets one
    UnitsRange range{};    // the exponential curve's ends; filters only
    int levelSwitch = -1;  // a level's on-off switch: the gain is the level's times the switch's value
};

inline constexpr ParameterInfo kParameters[kNumParams] = {
    {"PreDelay", "ms", "predelay", DisplayKind::milliseconds, 0.0f},
    {"PrDly Sw", nullptr, "predelay_sw", DisplayKind::onOff, 0.0f},
    {"RoomSize", "size", "room_size", DisplayKind::roomSize, 0.25f},
    {"Mode", "mode", "mode", DisplayKind::tankMode, 0.0f},
    {"LPFilter", "Hz", "lp_filter", DisplayKind::lowPassCutoff, 0.5f, {500.0f, 5000.0f}},
    {"HPFilter", "Hz", "hp_filter", DisplayKind::highPassCutoff, 0.2f, {100.0f, 2000.0f}},
    {"HP Reson", nullptr, "hp_reson", DisplayKind::plain, 0.0f},
    {"Bit Rot", "rate", "bit_rot", DisplayKind::bitRotRatio, 0.0f},
    {"BitRotSw", nullptr, "bit_rot_sw", DisplayKind::onOff, 0.0f},
    {"InLevel", "dB", "in_level", DisplayKind::level, 1.0f, {}, kInputSw},
    {"Input Sw", nullptr, "input_sw", DisplayKind::onOff, 1.0f},
    {"WetLevel", "dB", "wet_level", DisplayKind::level, 1.0f, {}, kWetSw},
    {"Wet Sw", nullptr, "wet_sw", DisplayKind::onOff, 1.0f},
    {"DryLevel", "dB", "dry_level", DisplayKind::level, 1.0f, {}, kDrySw},
    {"Dry Sw", nullptr, "dry_sw", DisplayKind::onOff, 1.0f},
    {"MHold Sw", nullptr, "midi_hold_sw", DisplayKind::onOff, 0.0f},
    {"MSize Sw", nullptr, "midi_size_sw", DisplayKind::onOff, 0.0f},
    {"MLevelSw", nullptr, "midi_level_sw", DisplayKind::onOff, 0.0f},
};

// Every level names a switch, and only levels do.
consteval bool levelsNameTheirSwitches()
{
    for (const ParameterInfo& p : kParameters) {
        const bool level = p.display == DisplayKind::level;
        const bool named = p.levelSwitch >= 0 && p.levelSwitch < kNumParams;
        if (level != named || (named && kParameters[p.levelSwitch].display != DisplayKind::onOff))
            return false;
    }
    return true;
}
static_assert(levelsNameTheirSwitches());

inline bool isParameter(int index)
{
    return index >= 0 && index < kNumParams;
}

// A new instance's value; 0 for no parameter.
float defaultValue(int index);

// What a kind of display is as a control in real units (LV2's ports).
struct UnitsKind {
    const char* unit;  // LV2 unit name, or null
    bool plain;        // the units are the value itself
    bool logarithmic;
    bool toggled;
    bool enumeration;
    int steps;  // discrete steps over the range; 0: continuous
};

const UnitsKind& unitsKindOf(int index);

// A value in real units: milliseconds, the room-size factor, hertz, the ratio,
// decibels (a level's floor of -60 dB standing for silence), or the value.
float unitsOf(int index, float value);
// The value of a real-units value, in constant time: a value whose units are
// exactly these (the one written with the fewest decimals), or, for units no
// value has, the nearest value; units beyond the range give its ends.
float valueOfUnits(int index, float units);
float lowestUnits(int index);
float highestUnits(int index);

// A silent level's text: "-∞" in UTF-8, and as VST 2 hosts show it and saved
// texts have it, minus and the infinity sign of the Mac OS Roman set.
inline constexpr char kMinusInfinity[] = "-\xE2\x88\x9E";
inline constexpr char kVstMinusInfinity[] = "\x2D\xB0";

// The text a value shows, in UTF-8 ("-∞" for a silent level).
void displayTextOf(int index, float value, char (&text)[kDisplayTextSize]);
// The room-size and mode texts of what the tank is doing (MIDI sets it too).
void roomSizeText(float factor, char (&text)[kDisplayTextSize]);
const char* tankModeText(float mode);
// The parameter as the reading of typed values sees it (words/param_value.h):
// its name, its label and the texts it shows, silence as VST 2 shows it, which
// that reading prints.
ShownParameter shownParameter(int index);
// The value of a text typed into a host's field for the parameter, read as
// words/param_value.h reads it: a number as the display shows it, with or
// without its label, "-∞" or "-inf" for silence, a switch's or the mode's word.
// False, and value untouched, for a text that is none of these.
bool valueOfText(int index, const char* text, float& value);

// The curves and ranges behind the units, shared by the chain's settings and
// the texts.
inline constexpr float kPreDelayRangeMs = 400.0f;
inline constexpr float kRoomScale = 0.28f;
inline constexpr float kRoomOffset = 0.7f;
inline constexpr float kHoldThreshold = 0.5f;
inline constexpr int kMidiActivityHold = 8820;  // samples the MIDI light stays lit: 0.2 s at 44.1 kHz

inline float preDelayMs(float value)
{
    return value * kPreDelayRangeMs;
}

inline float roomSizeFactor(float value)
{
    return value * kRoomScale + kRoomOffset;
}

inline float roomSizeOfFactor(float factor)
{
    return (factor - kRoomOffset) / kRoomScale;
}

// The high-pass resonance, 0 to 9.8, formed in double precision.
inline float resonanceOf(float value)
{
    return static_cast<float>(static_cast<double>(value) * 9.8);
}

// The down-sampler's ratio, 1 down to 0.05, formed in double precision.
inline float bitRotRatio(float value)
{
    return static_cast<float>(1.0 - static_cast<double>(value) * 0.95);
}

// The level, low-pass and high-pass curves, filled once for the process.
float levelOf(float value);
float lowPassCutoffOf(float value);
float highPassCutoffOf(float value);
