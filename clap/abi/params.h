// CLAP's params extension.
#pragma once

#include <cstddef>
#include <cstdint>

#include "clap/abi/core.h"
#include "clap/abi/events.h"

extern "C" {

// Filled by the plug-in in get_info for one parameter. The asserts pin its layout: name starts at
// 16 and module at 272, so names take 256 bytes; min_value at 1296 gives module 1024 bytes, and
// three doubles end at 1320.
struct clap_param_info {
    clap_id id;
    std::uint32_t flags;
    // An opaque pointer the plug-in chooses; nothing in this struct reads it.
    void* cookie;
    char name[kClapNameSize];
    char module[kClapPathSize];
    double min_value;
    double max_value;
    double default_value;
};

// get_info walks parameters by index from 0 to count() - 1, while get_value and the text calls
// address a parameter by its id, so a host learns the ids through get_info first.
struct clap_plugin_params {
    // [main]
    std::uint32_t (*count)(const clap_plugin* plugin);
    // [main]
    bool (*get_info)(const clap_plugin* plugin, std::uint32_t param_index, clap_param_info* param_info);
    // [main]
    bool (*get_value)(const clap_plugin* plugin, clap_id param_id, double* out_value);
    // [main]
    bool (*value_to_text)(const clap_plugin* plugin, clap_id param_id, double value, char* out_buffer,
                          std::uint32_t out_buffer_capacity);
    // [main]
    bool (*text_to_value)(const clap_plugin* plugin, clap_id param_id, const char* param_value_text, double* out_value);
    // [audio] while active, else [main]; never beside process
    void (*flush)(const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out);
};

// rescan takes the kClapParamRescan bits and clear the kClapParamClear bits below; request_flush
// asks the host for a flush when no process call is running.
struct clap_host_params {
    // [main]
    void (*rescan)(const clap_host* host, std::uint32_t flags);
    // [main]
    void (*clear)(const clap_host* host, clap_id param_id, std::uint32_t flags);
    // [any] but audio
    void (*request_flush)(const clap_host* host);
};

}  // extern "C"

inline constexpr const char* kClapExtParams = "clap.params";

// Bits for clap_param_info::flags, combined with OR; a stepped enum that can be automated is 1 |
// 32 | 65536 = 65569.
enum : std::uint32_t {
    kClapParamIsStepped = 1,
    kClapParamIsPeriodic = 2,
    kClapParamIsHidden = 4,
    kClapParamIsReadonly = 8,
    kClapParamIsBypass = 16,
    kClapParamIsAutomatable = 32,
    kClapParamIsModulatable = 1024,
    kClapParamRequiresProcess = 32768,
    kClapParamIsEnum = 65536,
};

enum : std::uint32_t {
    kClapParamRescanValues = 1,
    kClapParamRescanText = 2,
    kClapParamRescanInfo = 4,
    kClapParamRescanAll = 8,
};

enum : std::uint32_t {
    kClapParamClearAll = 1,
    kClapParamClearAutomations = 2,
    kClapParamClearModulations = 4,
};

// Each assert fails the build if the compiler lays a struct out other than at the byte offsets a
// separately built host expects.
static_assert(sizeof(clap_param_info) == 1320);
static_assert(offsetof(clap_param_info, flags) == 4);
static_assert(offsetof(clap_param_info, cookie) == 8);
static_assert(offsetof(clap_param_info, name) == 16);
static_assert(offsetof(clap_param_info, module) == 272);
static_assert(offsetof(clap_param_info, min_value) == 1296);
static_assert(offsetof(clap_param_info, max_value) == 1304);
static_assert(offsetof(clap_param_info, default_value) == 1312);
// Six function pointers of 8 bytes each.
static_assert(sizeof(clap_plugin_params) == 48);
static_assert(offsetof(clap_plugin_params, get_info) == 8);
static_assert(offsetof(clap_plugin_params, get_value) == 16);
static_assert(offsetof(clap_plugin_params, value_to_text) == 24);
static_assert(offsetof(clap_plugin_params, text_to_value) == 32);
static_assert(offsetof(clap_plugin_params, flush) == 40);
static_assert(sizeof(clap_host_params) == 24);
static_assert(offsetof(clap_host_params, clear) == 8);
static_assert(offsetof(clap_host_params, request_flush) == 16);
