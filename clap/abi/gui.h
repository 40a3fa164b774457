// CLAP's gui extension and the host's timer-support and posix-fd-support, on
// which an embedded panel runs without a thread of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "clap/abi/core.h"

extern "C" {

// CLAP's gui extension, plus the host's timer and file-descriptor services, declared as C function
// tables. A host gets each table by calling get_extension with one of the string ids below. The
// plug-in's tables hold the callbacks it answers, and the host's tables hold the requests it
// accepts, such as registering a timer or an fd whose events come back through on_timer or on_fd.
// clap_window names its windowing api as a string, which tells the reader which union member holds
// the handle. The static_asserts fix every layout: each table is a run of 8-byte function
// pointers, so its size is eight times its entry count.
struct clap_window {
    const char* api;
    // The union is as wide as its pointer members, eight bytes, so it sits at offset 8 and the
    // record is 16 bytes.
    union {
        unsigned long x11;
        void* win32;
        void* cocoa;
        void* uikit;
        void* ptr;
    };
};

// The three one-byte bools fill offsets 0 to 2, which relies on sizeof(bool) being asserted as 1
// in core.h. One pad byte aligns aspect_ratio_width to 4, and the record ends at 12.
struct clap_gui_resize_hints {
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    std::uint32_t aspect_ratio_width;
    std::uint32_t aspect_ratio_height;
};

struct clap_plugin_gui {
    // [main]
    bool (*is_api_supported)(const clap_plugin* plugin, const char* api, bool is_floating);
    // [main]
    bool (*get_preferred_api)(const clap_plugin* plugin, const char** api, bool* is_floating);
    // [main]
    bool (*create)(const clap_plugin* plugin, const char* api, bool is_floating);
    // [main]
    void (*destroy)(const clap_plugin* plugin);
    // [main]
    bool (*set_scale)(const clap_plugin* plugin, double scale);
    // [main]
    bool (*get_size)(const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    // [main]
    bool (*can_resize)(const clap_plugin* plugin);
    // [main]
    bool (*get_resize_hints)(const clap_plugin* plugin, clap_gui_resize_hints* hints);
    // [main]
    bool (*adjust_size)(const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    // [main]
    bool (*set_size)(const clap_plugin* plugin, std::uint32_t width, std::uint32_t height);
    // [main]
    bool (*set_parent)(const clap_plugin* plugin, const clap_window* window);
    // [main]
    bool (*set_transient)(const clap_plugin* plugin, const clap_window* window);
    // [main]
    void (*suggest_title)(const clap_plugin* plugin, const char* title);
    // [main]
    bool (*show)(const clap_plugin* plugin);
    // [main]
    bool (*hide)(const clap_plugin* plugin);
};

struct clap_host_gui {
    // [any]
    void (*resize_hints_changed)(const clap_host* host);
    // [any]
    bool (*request_resize)(const clap_host* host, std::uint32_t width, std::uint32_t height);
    // [any]
    bool (*request_show)(const clap_host* host);
    // [any]
    bool (*request_hide)(const clap_host* host);
    // [any]
    void (*closed)(const clap_host* host, bool was_destroyed);
};

// The host calls on_timer with the id that register_timer wrote to its out-parameter.
struct clap_plugin_timer_support {
    // [main]
    void (*on_timer)(const clap_plugin* plugin, clap_id timer_id);
};

struct clap_host_timer_support {
    // [main]
    bool (*register_timer)(const clap_host* host, std::uint32_t period_ms, clap_id* timer_id);
    // [main]
    bool (*unregister_timer)(const clap_host* host, clap_id timer_id);
};

// on_fd is called for a descriptor registered through register_fd, with flags built from the
// kClapPosixFd bits.
struct clap_plugin_posix_fd_support {
    // [main]
    void (*on_fd)(const clap_plugin* plugin, int fd, std::uint32_t flags);
};

struct clap_host_posix_fd_support {
    // [main]
    bool (*register_fd)(const clap_host* host, int fd, std::uint32_t flags);
    // [main]
    bool (*modify_fd)(const clap_host* host, int fd, std::uint32_t flags);
    // [main]
    bool (*unregister_fd)(const clap_host* host, int fd);
};

}  // extern "C"

// These are the ids passed to either side's get_extension to ask for the tables above.
inline constexpr const char* kClapExtGui = "clap.gui";
inline constexpr const char* kClapExtTimerSupport = "clap.timer-support";
inline constexpr const char* kClapExtPosixFdSupport = "clap.posix-fd-support";
// These are values for clap_window::api and for the api argument of the gui functions.
inline constexpr const char* kClapWindowApiX11 = "x11";
inline constexpr const char* kClapWindowApiWin32 = "win32";

// Each value is a separate bit, so read, write and error interest can be combined in one flags
// value.
enum : std::uint32_t {
    kClapPosixFdRead = 1,
    kClapPosixFdWrite = 2,
    kClapPosixFdError = 4,
};

static_assert(sizeof(clap_window) == 16 && offsetof(clap_window, x11) == 8);
static_assert(sizeof(clap_gui_resize_hints) == 12 && alignof(clap_gui_resize_hints) == 4);
static_assert(offsetof(clap_gui_resize_hints, can_resize_vertically) == 1);
static_assert(offsetof(clap_gui_resize_hints, preserve_aspect_ratio) == 2);
static_assert(offsetof(clap_gui_resize_hints, aspect_ratio_width) == 4);
static_assert(offsetof(clap_gui_resize_hints, aspect_ratio_height) == 8);
// There are 15 entries of 8 bytes, making 120; each later offset steps by 8 from is_api_supported
// at 0.
static_assert(sizeof(clap_plugin_gui) == 120);
static_assert(offsetof(clap_plugin_gui, get_preferred_api) == 8);
static_assert(offsetof(clap_plugin_gui, create) == 16);
static_assert(offsetof(clap_plugin_gui, destroy) == 24);
static_assert(offsetof(clap_plugin_gui, set_scale) == 32);
static_assert(offsetof(clap_plugin_gui, get_size) == 40);
static_assert(offsetof(clap_plugin_gui, can_resize) == 48);
static_assert(offsetof(clap_plugin_gui, get_resize_hints) == 56);
static_assert(offsetof(clap_plugin_gui, adjust_size) == 64);
static_assert(offsetof(clap_plugin_gui, set_size) == 72);
static_assert(offsetof(clap_plugin_gui, set_parent) == 80);
static_assert(offsetof(clap_plugin_gui, set_transient) == 88);
static_assert(offsetof(clap_plugin_gui, suggest_title) == 96);
static_assert(offsetof(clap_plugin_gui, show) == 104);
static_assert(offsetof(clap_plugin_gui, hide) == 112);
// There are five entries, making 40.
static_assert(sizeof(clap_host_gui) == 40);
static_assert(offsetof(clap_host_gui, request_resize) == 8);
static_assert(offsetof(clap_host_gui, request_show) == 16);
static_assert(offsetof(clap_host_gui, request_hide) == 24);
static_assert(offsetof(clap_host_gui, closed) == 32);
static_assert(sizeof(clap_plugin_timer_support) == 8);
// The two entries make 16; the one-entry plug-in table above makes 8.
static_assert(sizeof(clap_host_timer_support) == 16 && offsetof(clap_host_timer_support, unregister_timer) == 8);
static_assert(sizeof(clap_plugin_posix_fd_support) == 8);
// The three entries make 24.
static_assert(sizeof(clap_host_posix_fd_support) == 24);
static_assert(offsetof(clap_host_posix_fd_support, modify_fd) == 8);
static_assert(offsetof(clap_host_posix_fd_support, unregister_fd) == 16);
