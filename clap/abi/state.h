// CLAP's state, latency and tail extensions: what a host saves and how long
// the plug-in's output lags and rings.
#pragma once

#include <cstddef>
#include <cstdint>

#include "clap/abi/core.h"

extern "C" {

struct clap_istream {
    void* ctx;
    // > 0: bytes read; 0: the end; -1: an error.
    // [the caller's: state load]
    std::int64_t (*read)(const clap_istream* stream, void* buffer, std::uint64_t size);
};

struct clap_ostream {
    void* ctx;
    // Bytes written, or -1 on an error.
    // [the caller's: state save]
    std::int64_t (*write)(const clap_ostream* stream, const void* buffer, std::uint64_t size);
};

struct clap_plugin_state {
    // [main]
    bool (*save)(const clap_plugin* plugin, const clap_ostream* stream);
    // [main]
    bool (*load)(const clap_plugin* plugin, const clap_istream* stream);
};

struct clap_host_state {
    // [main]
    void (*mark_dirty)(const clap_host* host);
};

struct clap_plugin_latency {
    // [main] being activated or active
    std::uint32_t (*get)(const clap_plugin* plugin);
};

struct clap_host_latency {
    // [main] being activated
    void (*changed)(const clap_host* host);
};

struct clap_plugin_tail {
    // [main] or [audio]
    std::uint32_t (*get)(const clap_plugin* plugin);
};

struct clap_host_tail {
    // [audio]
    void (*changed)(const clap_host* host);
};

}  // extern "C"

inline constexpr const char* kClapExtState = "clap.state";
inline constexpr const char* kClapExtLatency = "clap.latency";
inline constexpr const char* kClapExtTail = "clap.tail";
// A tail this long or longer is infinite.
inline constexpr std::uint32_t kClapTailInfinite = INT32_MAX;

static_assert(sizeof(clap_istream) == 16 && offsetof(clap_istream, read) == 8);
static_assert(sizeof(clap_ostream) == 16 && offsetof(clap_ostream, write) == 8);
static_assert(sizeof(clap_plugin_state) == 16 && offsetof(clap_plugin_state, load) == 8);
static_assert(sizeof(clap_host_state) == 8);
static_assert(sizeof(clap_plugin_latency) == 8 && sizeof(clap_host_latency) == 8);
static_assert(sizeof(clap_plugin_tail) == 8 && sizeof(clap_host_tail) == 8);
