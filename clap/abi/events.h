// CLAP processing: the process record, audio buffers, events and event lists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "clap/abi/core.h"

extern "C" {

// CLAP's per-block processing records, declared as C layouts. The process record gives the plug-in
// a frame count, arrays of audio buffers with their counts, and one input and one output event
// list. Every event begins with this common header, and the header's space_id and type choose
// which concrete record follows it. Each list record pairs an opaque ctx with function pointers
// that take the list itself. The static_asserts at the end pin every size and offset, so a wrong
// field type or order fails the build instead of misreading host memory at run time.
struct clap_event_header {
    std::uint32_t size;  // the whole event's size, padding included
    std::uint32_t time;  // frame in the block
    std::uint16_t space_id;
    std::uint16_t type;
    std::uint32_t flags;
};

// key ends at byte 26, so six bytes of padding bring velocity to 8-byte alignment at offset 32,
// and the record is 40 bytes.
struct clap_event_note {
    clap_event_header header;
    std::int32_t note_id;
    std::int16_t port_index;
    std::int16_t channel;
    std::int16_t key;
    double velocity;
};

// param_id ends at byte 20, so four bytes of padding put the cookie pointer at 24; key ends at 42,
// and value starts at 48, which makes the record 56 bytes.
struct clap_event_param_value {
    clap_event_header header;
    clap_id param_id;
    void* cookie;
    std::int32_t note_id;
    std::int16_t port_index;
    std::int16_t channel;
    std::int16_t key;
    double value;
};

// The record is the header plus one id, 20 bytes with 4-byte alignment and no tail padding.
struct clap_event_param_gesture {
    clap_event_header header;
    clap_id param_id;
};

// The three data bytes end at byte 21, and the record's 4-byte alignment rounds it up to 24.
struct clap_event_midi {
    clap_event_header header;
    std::uint16_t port_index;
    std::uint8_t data[3];
};

// The sysex bytes are not stored in the event; buffer points at them. Padding after port_index
// puts that pointer at 24, and the tail rounds the record up to 40.
struct clap_event_midi_sysex {
    clap_event_header header;
    std::uint16_t port_index;
    const std::uint8_t* buffer;
    std::uint32_t size;
};

// Both functions take the list itself, so the implementation can reach its own state through
// list->ctx.
struct clap_input_events {
    void* ctx;
    // [the caller's: process or flush]
    std::uint32_t (*size)(const clap_input_events* list);
    // [the caller's: process or flush]
    const clap_event_header* (*get)(const clap_input_events* list, std::uint32_t index);
};

struct clap_output_events {
    void* ctx;
    // [the caller's: process or flush]
    bool (*try_push)(const clap_output_events* list, const clap_event_header* event);
};

// Two arrays of channel pointers, one for each sample width, each indexed by channel below
// channel_count.
struct clap_audio_buffer {
    float** data32;
    double** data64;
    std::uint32_t channel_count;
    std::uint32_t latency;
    std::uint64_t constant_mask;
};

struct clap_event_transport;

// frames_count at 8 leaves four bytes of padding before transport at 16. The two counts share the
// 8-byte slot at 40, so the record ends at 64 with no tail padding.
struct clap_process {
    std::int64_t steady_time;
    std::uint32_t frames_count;
    const clap_event_transport* transport;
    const clap_audio_buffer* audio_inputs;
    clap_audio_buffer* audio_outputs;
    std::uint32_t audio_inputs_count;
    std::uint32_t audio_outputs_count;
    const clap_input_events* in_events;
    const clap_output_events* out_events;
};

}  // extern "C"

inline constexpr std::uint16_t kClapCoreEventSpaceId = 0;

// These type numbers apply to headers whose space_id is kClapCoreEventSpaceId.
enum : std::uint16_t {
    kClapEventNoteOn = 0,
    kClapEventNoteOff = 1,
    kClapEventNoteChoke = 2,
    kClapEventNoteEnd = 3,
    kClapEventNoteExpression = 4,
    kClapEventParamValue = 5,
    kClapEventParamMod = 6,
    kClapEventParamGestureBegin = 7,
    kClapEventParamGestureEnd = 8,
    kClapEventTransport = 9,
    kClapEventMidi = 10,
    kClapEventMidiSysex = 11,
    kClapEventMidi2 = 12,
};

// Each value is a separate bit, so both can be set together in a header's flags.
enum : std::uint32_t {
    kClapEventIsLive = 1,
    kClapEventDontRecord = 2,
};

static_assert(sizeof(clap_event_header) == 16 && alignof(clap_event_header) == 4);
static_assert(offsetof(clap_event_header, time) == 4);
static_assert(offsetof(clap_event_header, space_id) == 8);
static_assert(offsetof(clap_event_header, type) == 10);
static_assert(offsetof(clap_event_header, flags) == 12);
static_assert(sizeof(clap_event_note) == 40 && alignof(clap_event_note) == 8);
static_assert(offsetof(clap_event_note, note_id) == 16);
static_assert(offsetof(clap_event_note, port_index) == 20);
static_assert(offsetof(clap_event_note, channel) == 22);
static_assert(offsetof(clap_event_note, key) == 24);
static_assert(offsetof(clap_event_note, velocity) == 32);
static_assert(sizeof(clap_event_param_value) == 56 && alignof(clap_event_param_value) == 8);
static_assert(offsetof(clap_event_param_value, param_id) == 16);
static_assert(offsetof(clap_event_param_value, cookie) == 24);
static_assert(offsetof(clap_event_param_value, note_id) == 32);
static_assert(offsetof(clap_event_param_value, port_index) == 36);
static_assert(offsetof(clap_event_param_value, channel) == 38);
static_assert(offsetof(clap_event_param_value, key) == 40);
static_assert(offsetof(clap_event_param_value, value) == 48);
static_assert(sizeof(clap_event_param_gesture) == 20 && alignof(clap_event_param_gesture) == 4);
static_assert(offsetof(clap_event_param_gesture, param_id) == 16);
static_assert(sizeof(clap_event_midi) == 24 && alignof(clap_event_midi) == 4);
static_assert(offsetof(clap_event_midi, port_index) == 16);
static_assert(offsetof(clap_event_midi, data) == 18);
static_assert(sizeof(clap_event_midi_sysex) == 40 && alignof(clap_event_midi_sysex) == 8);
static_assert(offsetof(clap_event_midi_sysex, port_index) == 16);
static_assert(offsetof(clap_event_midi_sysex, buffer) == 24);
static_assert(offsetof(clap_event_midi_sysex, size) == 32);
static_assert(sizeof(clap_input_events) == 24);
static_assert(offsetof(clap_input_events, size) == 8);
static_assert(offsetof(clap_input_events, get) == 16);
static_assert(sizeof(clap_output_events) == 16);
static_assert(offsetof(clap_output_events, try_push) == 8);
static_assert(sizeof(clap_audio_buffer) == 32);
static_assert(offsetof(clap_audio_buffer, data64) == 8);
static_assert(offsetof(clap_audio_buffer, channel_count) == 16);
static_assert(offsetof(clap_audio_buffer, latency) == 20);
static_assert(offsetof(clap_audio_buffer, constant_mask) == 24);
static_assert(sizeof(clap_process) == 64);
static_assert(offsetof(clap_process, frames_count) == 8);
static_assert(offsetof(clap_process, transport) == 16);
static_assert(offsetof(clap_process, audio_inputs) == 24);
static_assert(offsetof(clap_process, audio_outputs) == 32);
static_assert(offsetof(clap_process, audio_inputs_count) == 40);
static_assert(offsetof(clap_process, audio_outputs_count) == 44);
static_assert(offsetof(clap_process, in_events) == 48);
static_assert(offsetof(clap_process, out_events) == 56);
