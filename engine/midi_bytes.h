// The MIDI messages the engine acts on, as bytes: the status of each kind on
// channel 1 (the low four bits are the channel) and the controllers it knows.
// The faces that turn their format's events into MIDI spell them from here.
#pragma once

#include <cstdint>

namespace midi {

inline constexpr std::uint8_t kNoteOff = 0x80;
inline constexpr std::uint8_t kNoteOn = 0x90;
inline constexpr std::uint8_t kControlChange = 0xB0;
inline constexpr std::uint8_t kKindMask = 0xF0;     // a status byte's kind
inline constexpr std::uint8_t kChannelMask = 0x0F;  // and its channel

inline constexpr std::uint8_t kModWheel = 1;
inline constexpr std::uint8_t kAllNotesOff = 123;
inline constexpr std::uint8_t kMonoModeOn = 126;

}  // namespace midi
