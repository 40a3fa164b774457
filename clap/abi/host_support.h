// What a CLAP host offers its plug-ins beyond the core: thread-check and log.
#pragma once

#include <cstddef>
#include <cstdint>

#include "clap/abi/core.h"

extern "C" {

struct clap_host_thread_check {
    // [any]
    bool (*is_main_thread)(const clap_host* host);
    // [any]
    bool (*is_audio_thread)(const clap_host* host);
};

struct clap_host_log {
    // [any]
    void (*log)(const clap_host* host, std::int32_t severity, const char* msg);
};

}  // extern "C"

inline constexpr const char* kClapExtThreadCheck = "clap.thread-check";
inline constexpr const char* kClapExtLog = "clap.log";

enum : std::int32_t {
    kClapLogDebug = 0,
    kClapLogInfo = 1,
    kClapLogWarning = 2,
    kClapLogError = 3,
    kClapLogFatal = 4,
    kClapLogHostMisbehaving = 5,
    kClapLogPluginMisbehaving = 6,
};

static_assert(sizeof(clap_host_thread_check) == 16 && offsetof(clap_host_thread_check, is_audio_thread) == 8);
static_assert(sizeof(clap_host_log) == 8);
