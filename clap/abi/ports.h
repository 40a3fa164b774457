// CLAP's audio-ports and note-ports extensions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "clap/abi/core.h"

extern "C" {

// Layout per the asserts: a 256-byte name from 4, flags and channel_count at 260 and 264, four
// bytes of padding to bring port_type to 272 for pointer alignment, and in_place_pair at 280,
// padded out to 288.
struct clap_audio_port_info {
    clap_id id;
    char name[kClapNameSize];
    std::uint32_t flags;
    std::uint32_t channel_count;
    // Points to a port-type string such as kClapPortStereo or kClapPortMono.
    const char* port_type;
    clap_id in_place_pair;
};

// The host asks for inputs and outputs separately by is_input, indexing each side from 0 to count
// - 1; get fills the caller's struct and returns false where it cannot.
struct clap_plugin_audio_ports {
    // [main]
    std::uint32_t (*count)(const clap_plugin* plugin, bool is_input);
    // [main]
    bool (*get)(const clap_plugin* plugin, std::uint32_t index, bool is_input, clap_audio_port_info* info);
};

struct clap_host_audio_ports {
    // [main]
    bool (*is_rescan_flag_supported)(const clap_host* host, std::uint32_t flag);
    // [main]
    void (*rescan)(const clap_host* host, std::uint32_t flags);
};

struct clap_note_port_info {
    clap_id id;
    std::uint32_t supported_dialects;
    std::uint32_t preferred_dialect;
    char name[kClapNameSize];
};

struct clap_plugin_note_ports {
    // [main]
    std::uint32_t (*count)(const clap_plugin* plugin, bool is_input);
    // [main]
    bool (*get)(const clap_plugin* plugin, std::uint32_t index, bool is_input, clap_note_port_info* info);
};

struct clap_host_note_ports {
    // [main]
    std::uint32_t (*supported_dialects)(const clap_host* host);
    // [main]
    void (*rescan)(const clap_host* host, std::uint32_t flags);
};

}  // extern "C"

inline constexpr const char* kClapExtAudioPorts = "clap.audio-ports";
inline constexpr const char* kClapExtNotePorts = "clap.note-ports";
inline constexpr const char* kClapPortStereo = "stereo";
inline constexpr const char* kClapPortMono = "mono";

// Bits of clap_audio_port_info::flags.
enum : std::uint32_t {
    kClapAudioPortIsMain = 1,
    kClapAudioPortSupports64Bits = 2,
    kClapAudioPortPrefers64Bits = 4,
    kClapAudioPortRequiresCommonSampleSize = 8,
};

// Bits for a note port's supported_dialects; an input taking both CLAP notes and MIDI has 1 | 2 =
// 3.
enum : std::uint32_t {
    kClapNoteDialectClap = 1,
    kClapNoteDialectMidi = 2,
    kClapNoteDialectMidiMpe = 4,
    kClapNoteDialectMidi2 = 8,
};

static_assert(sizeof(clap_audio_port_info) == 288);
static_assert(offsetof(clap_audio_port_info, name) == 4);
static_assert(offsetof(clap_audio_port_info, flags) == 260);
static_assert(offsetof(clap_audio_port_info, channel_count) == 264);
static_assert(offsetof(clap_audio_port_info, port_type) == 272);
static_assert(offsetof(clap_audio_port_info, in_place_pair) == 280);
static_assert(sizeof(clap_plugin_audio_ports) == 16 && offsetof(clap_plugin_audio_ports, get) == 8);
static_assert(sizeof(clap_host_audio_ports) == 16 && offsetof(clap_host_audio_ports, rescan) == 8);
// Every field is 4 bytes wide, so there is no padding: 12 bytes and then a 256-byte name make 268.
static_assert(sizeof(clap_note_port_info) == 268 && alignof(clap_note_port_info) == 4);
static_assert(offsetof(clap_note_port_info, supported_dialects) == 4);
static_assert(offsetof(clap_note_port_info, preferred_dialect) == 8);
static_assert(offsetof(clap_note_port_info, name) == 12);
static_assert(sizeof(clap_plugin_note_ports) == 16 && offsetof(clap_plugin_note_ports, get) == 8);
static_assert(sizeof(clap_host_note_ports) == 16 && offsetof(clap_host_note_ports, rescan) == 8);
