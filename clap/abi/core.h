// The CLAP 1.x core: version, entry, plug-in factory, descriptor, the plug-in
// and host records. Our own declarations of the published layouts; every size
// and offset is checked below.
//
// Above each function of these declarations stands the thread the format has
// it called on: [main] the host's main thread, one for the instance's life;
// [audio] the audio thread, never two calls at once, realtime; [any] any
// thread, also at once; with the state it needs where the format names one.
// The plug-in's own functions check theirs in debug builds (clap/thread_check.h).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct clap_version {
    std::uint32_t major;
    std::uint32_t minor;
    std::uint32_t revision;
};

inline constexpr clap_version kClapVersion = {1, 2, 10};

inline constexpr bool clapVersionIsCompatible(const clap_version& v)
{
    return v.major >= 1;
}

typedef std::uint32_t clap_id;
inline constexpr clap_id kClapInvalidId = UINT32_MAX;
inline constexpr std::size_t kClapNameSize = 256;
inline constexpr std::size_t kClapPathSize = 1024;

struct clap_plugin_entry {
    clap_version version;
    // [any] never concurrent with any other call
    bool (*init)(const char* plugin_path);
    // [any] never concurrent with any other call
    void (*deinit)();
    // [any]
    const void* (*get_factory)(const char* factory_id);
};

struct clap_plugin_descriptor {
    clap_version version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version_text;  // "version" in the format's own text
    const char* description;
    const char* const* features;
};

struct clap_host;
struct clap_process;

struct clap_plugin {
    const clap_plugin_descriptor* desc;
    void* plugin_data;
    // [main]
    bool (*init)(const clap_plugin* plugin);
    // [main] inactive
    void (*destroy)(const clap_plugin* plugin);
    // [main] inactive
    bool (*activate)(const clap_plugin* plugin, double sample_rate, std::uint32_t min_frames_count,
                     std::uint32_t max_frames_count);
    // [main] active
    void (*deactivate)(const clap_plugin* plugin);
    // [audio] active, not processing
    bool (*start_processing)(const clap_plugin* plugin);
    // [audio] processing
    void (*stop_processing)(const clap_plugin* plugin);
    // [audio] active
    void (*reset)(const clap_plugin* plugin);
    // [audio] processing
    std::int32_t (*process)(const clap_plugin* plugin, const clap_process* process);
    // [any]
    const void* (*get_extension)(const clap_plugin* plugin, const char* id);
    // [main]
    void (*on_main_thread)(const clap_plugin* plugin);
};

struct clap_host {
    clap_version version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version_text;
    // [any]
    const void* (*get_extension)(const clap_host* host, const char* extension_id);
    // [any]
    void (*request_restart)(const clap_host* host);
    // [any]
    void (*request_process)(const clap_host* host);
    // [any]
    void (*request_callback)(const clap_host* host);
};

struct clap_plugin_factory {
    // [any]
    std::uint32_t (*get_plugin_count)(const clap_plugin_factory* factory);
    // [any]
    const clap_plugin_descriptor* (*get_plugin_descriptor)(const clap_plugin_factory* factory, std::uint32_t index);
    // [any]
    const clap_plugin* (*create_plugin)(const clap_plugin_factory* factory, const clap_host* host,
                                        const char* plugin_id);
};

}  // extern "C"

inline constexpr const char* kClapPluginFactoryId = "clap.plugin-factory";

// clap_process_status
enum : std::int32_t {
    kClapProcessError = 0,
    kClapProcessContinue = 1,
    kClapProcessContinueIfNotQuiet = 2,
    kClapProcessTail = 3,
    kClapProcessSleep = 4,
};

static_assert(sizeof(bool) == 1);
static_assert(sizeof(clap_version) == 12 && alignof(clap_version) == 4);
static_assert(sizeof(clap_plugin_entry) == 40);
static_assert(offsetof(clap_plugin_entry, init) == 16);
static_assert(offsetof(clap_plugin_entry, deinit) == 24);
static_assert(offsetof(clap_plugin_entry, get_factory) == 32);
static_assert(sizeof(clap_plugin_factory) == 24);
static_assert(offsetof(clap_plugin_factory, get_plugin_descriptor) == 8);
static_assert(offsetof(clap_plugin_factory, create_plugin) == 16);
static_assert(sizeof(clap_plugin_descriptor) == 88);
static_assert(offsetof(clap_plugin_descriptor, id) == 16);
static_assert(offsetof(clap_plugin_descriptor, name) == 24);
static_assert(offsetof(clap_plugin_descriptor, vendor) == 32);
static_assert(offsetof(clap_plugin_descriptor, url) == 40);
static_assert(offsetof(clap_plugin_descriptor, manual_url) == 48);
static_assert(offsetof(clap_plugin_descriptor, support_url) == 56);
static_assert(offsetof(clap_plugin_descriptor, version_text) == 64);
static_assert(offsetof(clap_plugin_descriptor, description) == 72);
static_assert(offsetof(clap_plugin_descriptor, features) == 80);
static_assert(sizeof(clap_plugin) == 96);
static_assert(offsetof(clap_plugin, plugin_data) == 8);
static_assert(offsetof(clap_plugin, init) == 16);
static_assert(offsetof(clap_plugin, destroy) == 24);
static_assert(offsetof(clap_plugin, activate) == 32);
static_assert(offsetof(clap_plugin, deactivate) == 40);
static_assert(offsetof(clap_plugin, start_processing) == 48);
static_assert(offsetof(clap_plugin, stop_processing) == 56);
static_assert(offsetof(clap_plugin, reset) == 64);
static_assert(offsetof(clap_plugin, process) == 72);
static_assert(offsetof(clap_plugin, get_extension) == 80);
static_assert(offsetof(clap_plugin, on_main_thread) == 88);
static_assert(sizeof(clap_host) == 88);
static_assert(offsetof(clap_host, host_data) == 16);
static_assert(offsetof(clap_host, name) == 24);
static_assert(offsetof(clap_host, vendor) == 32);
static_assert(offsetof(clap_host, url) == 40);
static_assert(offsetof(clap_host, version_text) == 48);
static_assert(offsetof(clap_host, get_extension) == 56);
static_assert(offsetof(clap_host, request_restart) == 64);
static_assert(offsetof(clap_host, request_process) == 72);
static_assert(offsetof(clap_host, request_callback) == 80);
