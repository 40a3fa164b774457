/*
 * A CLAP host for tests that records what a plug-in does rather than serving it for real. Each
 * host callback finds the TestHost through host_data, counts the call and checks its thread and
 * the lifecycle stage the Instance set, adding any broken rule to a list under the mutex. Log
 * lines, loaded presets, timers and fds are kept the same way for the test to read back.
 * Extensions come from a fixed table unless the test withheld their id, and audio threads sit in
 * atomic slots so thread checks take no lock.
 */
#include "hosts/clap/test_host.h"

#include <cstring>

#include "clap/abi/gui.h"
#include "clap/abi/host_support.h"
#include "clap/abi/params.h"
#include "clap/abi/ports.h"
#include "clap/abi/presets.h"
#include "clap/abi/state.h"

namespace claptest {

namespace {

TestHost& of(const clap_host* host)
{
    // The constructor sets host_data to this, so the TestHost must outlive every plug-in given its
    // record.
    return *static_cast<TestHost*>(host->host_data);
}

// The host half of each extension: counts the call and checks its thread.
const clap_host_thread_check kThreadCheck = {
    [](const clap_host* host) { return of(host).onMainThread(); },
    [](const clap_host* host) { return of(host).onAudioThread(); },
};

const clap_host_log kLog = {
    [](const clap_host* host, std::int32_t severity, const char* message) {
        of(host).called(HostCall::log);
        of(host).requireInitialised("log");
        // The severity becomes its number as text, and a null message shows as "(null)".
        of(host).noteLog(std::to_string(severity) + ": " + (message ? message : "(null)"));
    },
};

const clap_host_params kParams = {
    [](const clap_host* host, std::uint32_t flags) {
        TestHost& h = of(host);
        h.called(HostCall::paramsRescan);
        h.requireMain("params.rescan");
        // Only a rescan with the all flag is refused, and only while active; other flags pass in
        // any stage.
        if ((flags & kClapParamRescanAll) && h.stage() == Stage::active)
            h.violation("params.rescan(ALL) while active");
        h.noteRescan(flags);
    },
    [](const clap_host* host, clap_id, std::uint32_t) {
        of(host).called(HostCall::paramsClear);
        of(host).requireMain("params.clear");
    },
    [](const clap_host* host) {
        of(host).called(HostCall::paramsRequestFlush);
        of(host).requireNotAudio("params.request_flush");
    },
};

const clap_host_state kState = {
    [](const clap_host* host) {
        of(host).called(HostCall::stateMarkDirty);
        of(host).requireMain("state.mark_dirty");
    },
};

const clap_host_latency kLatency = {
    [](const clap_host* host) {
        of(host).called(HostCall::latencyChanged);
        of(host).requireMain("latency.changed");
        // Accepted only while activate runs, the stage Instance sets around the plug-in's
        // activate.
        if (of(host).stage() != Stage::activating)
            of(host).violation("latency.changed outside activate");
    },
};

const clap_host_tail kTail = {
    [](const clap_host* host) {
        of(host).called(HostCall::tailChanged);
        // tail.changed alone must come from an audio thread, and it has no stage check.
        if (!of(host).onAudioThread())
            of(host).violation("tail.changed off the audio thread");
    },
};

// Every config query is refused and any rescan is a violation, since the test host's ports are
// fixed.
const clap_host_audio_ports kAudioPorts = {
    [](const clap_host*, std::uint32_t) { return false; },
    [](const clap_host* host, std::uint32_t) { of(host).violation("audio-ports.rescan: the ports never change"); },
};

// Both note dialects are supported.
const clap_host_note_ports kNotePorts = {
    [](const clap_host*) { return kClapNoteDialectClap | kClapNoteDialectMidi; },
    [](const clap_host* host, std::uint32_t) { of(host).violation("note-ports.rescan: the ports never change"); },
};

const clap_host_preset_load kPresetLoad = {
    [](const clap_host* host, std::uint32_t, const char*, const char* key, std::int32_t, const char* message) {
        of(host).called(HostCall::presetError);
        of(host).requireMain("preset-load.on_error");
        of(host).noteLog(std::string("preset error ") + (key ? key : "(null)") + ": " + (message ? message : ""));
    },
    [](const clap_host* host, std::uint32_t, const char*, const char* key) {
        of(host).called(HostCall::presetLoaded);
        of(host).requireMain("preset-load.loaded");
        of(host).notePresetLoaded(key ? key : "(null)");
    },
};

// GUI calls are counted with no thread or stage checks, and each request is refused.
const clap_host_gui kGui = {
    [](const clap_host* host) { of(host).called(HostCall::guiResizeHintsChanged); },
    [](const clap_host* host, std::uint32_t, std::uint32_t) {
        of(host).called(HostCall::guiRequestResize);
        return false;
    },
    [](const clap_host* host) {
        of(host).called(HostCall::guiRequestShow);
        return false;
    },
    [](const clap_host* host) {
        of(host).called(HostCall::guiRequestHide);
        return false;
    },
    [](const clap_host* host, bool) { of(host).called(HostCall::guiClosed); },
};

const clap_host_timer_support kTimers = {
    [](const clap_host* host, std::uint32_t period, clap_id* id) {
        of(host).called(HostCall::registerTimer);
        of(host).requireMain("timer-support.register_timer");
        return of(host).addTimer(period, id);
    },
    [](const clap_host* host, clap_id id) {
        of(host).called(HostCall::unregisterTimer);
        of(host).requireMain("timer-support.unregister_timer");
        return of(host).removeTimer(id);
    },
};

const clap_host_posix_fd_support kFds = {
    [](const clap_host* host, int fd, std::uint32_t flags) {
        of(host).called(HostCall::registerFd);
        of(host).requireMain("posix-fd-support.register_fd");
        // register and modify share addFd; the flag says whether the fd must already be known.
        return of(host).addFd(fd, flags, false);
    },
    [](const clap_host* host, int fd, std::uint32_t flags) {
        of(host).called(HostCall::modifyFd);
        of(host).requireMain("posix-fd-support.modify_fd");
        return of(host).addFd(fd, flags, true);
    },
    [](const clap_host* host, int fd) {
        of(host).called(HostCall::unregisterFd);
        of(host).requireMain("posix-fd-support.unregister_fd");
        return of(host).removeFd(fd);
    },
};

struct Extension {
    const char* id;
    const void* vtable;
};

// get_extension compares the id with each entry here; an id not listed gets null.
const Extension kExtensions[] = {
    {kClapExtThreadCheck, &kThreadCheck}, {kClapExtLog, &kLog},
    {kClapExtParams, &kParams},           {kClapExtState, &kState},
    {kClapExtLatency, &kLatency},         {kClapExtTail, &kTail},
    {kClapExtAudioPorts, &kAudioPorts},   {kClapExtNotePorts, &kNotePorts},
    {kClapExtPresetLoad, &kPresetLoad},   {kClapExtGui, &kGui},
    {kClapExtTimerSupport, &kTimers},     {kClapExtPosixFdSupport, &kFds},
};

const void* hostExtension(const clap_host* host, const char* id)
{
    TestHost& h = of(host);
    h.called(HostCall::getExtension);
    // The call is counted and its stage checked before the null test, so a null id before init
    // records two violations.
    h.requireInitialised("get_extension");
    if (!id) {
        h.violation("get_extension(null)");
        return nullptr;
    }
    // A withheld id gets null before the table is searched, so tests can see how the plug-in copes
    // without that extension.
    if (!h.offers(id))
        return nullptr;
    for (const Extension& extension : kExtensions)
        if (std::strcmp(extension.id, id) == 0)
            return extension.vtable;
    return nullptr;
}

}  // namespace

// The constructing thread becomes the main thread for every main-thread check.
TestHost::TestHost() : mainThread(std::this_thread::get_id())
{
    // The requests are only counted and stage-checked; nothing is restarted, processed or called
    // back.
    record = clap_host{kClapVersion,
                       this,
                       "Tarnwell test host",
                       "Quillmoor, Inc.",
                       "",
                       "1.0",
                       hostExtension,
                       [](const clap_host* host) {
                           of(host).called(HostCall::requestRestart);
                           of(host).requireInitialised("request_restart");
                       },
                       [](const clap_host* host) {
                           of(host).called(HostCall::requestProcess);
                           of(host).requireInitialised("request_process");
                       },
                       [](const clap_host* host) {
                           of(host).called(HostCall::requestCallback);
                           of(host).requireInitialised("request_callback");
                       }};
}

void TestHost::addAudioThread(std::thread::id id)
{
    // Each slot is claimed by compare-exchange from the empty id, so instances can register
    // without the mutex. With no empty slot the thread stays unregistered and a violation is
    // recorded.
    for (std::atomic<std::thread::id>& slot : audioThreads) {
        std::thread::id none;
        if (slot.compare_exchange_strong(none, id))
            return;
    }
    violation("more instances at once than the test host has room for");
}

void TestHost::removeAudioThread(std::thread::id id)
{
    for (std::atomic<std::thread::id>& slot : audioThreads) {
        std::thread::id expected = id;
        // Only a slot holding this id is cleared; an unknown id changes nothing.
        slot.compare_exchange_strong(expected, std::thread::id());
    }
}

bool TestHost::onAudioThread() const
{
    const std::thread::id self = std::this_thread::get_id();
    // Atomic loads only, so this check takes no lock on any thread.
    for (const std::atomic<std::thread::id>& slot : audioThreads)
        if (slot.load() == self)
            return true;
    return false;
}

// Violations may come from any thread, so appends take the mutex.
void TestHost::violation(const std::string& what)
{
    std::lock_guard<std::mutex> lock(mutex);
    broken.push_back(what);
}

void TestHost::requireMain(const char* call)
{
    // The stage is checked first, so a call off the main thread before init records two
    // violations.
    requireInitialised(call);
    if (!onMainThread())
        violation(std::string(call) + " off the main thread");
}

void TestHost::requireNotAudio(const char* call)
{
    requireInitialised(call);
    if (onAudioThread())
        violation(std::string(call) + " on the audio thread");
}

void TestHost::requireInitialised(const char* call)
{
    const Stage now = stage();
    // Any other stage passes, from initialised through active.
    if (now == Stage::none || now == Stage::creating || now == Stage::created || now == Stage::destroyed)
        violation(std::string(call) + " before init or after destroy");
}

bool TestHost::offers(const char* extensionId) const
{
    // A linear search of the withheld ids, each compared by value with the C string.
    for (const std::string& id : withheld)
        if (id == extensionId)
            return false;
    return true;
}

std::vector<std::string> TestHost::violations() const
{
    std::lock_guard<std::mutex> lock(mutex);
    // Returns a copy made under the lock, so the test can read while callbacks still append.
    return broken;
}

std::vector<std::string> TestHost::logs() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return logged;
}

std::vector<std::string> TestHost::presetsLoaded() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return loadedPresets;
}

std::map<clap_id, std::uint32_t> TestHost::timers() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return timerPeriods;
}

std::map<int, std::uint32_t> TestHost::fds() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return fdFlags;
}

void TestHost::noteLog(const std::string& message)
{
    std::lock_guard<std::mutex> lock(mutex);
    logged.push_back(message);
}

void TestHost::notePresetLoaded(const std::string& key)
{
    std::lock_guard<std::mutex> lock(mutex);
    loadedPresets.push_back(key);
}

bool TestHost::addTimer(std::uint32_t period, clap_id* id)
{
    // A null id pointer is a violation and nothing is registered.
    if (!id) {
        violation("register_timer without an id");
        return false;
    }
    // Ids come from the nextTimer counter and are not reused, so removeTimer gives false for an id
    // never given or already removed.
    std::lock_guard<std::mutex> lock(mutex);
    *id = nextTimer++;
    timerPeriods[*id] = period;
    return true;
}

bool TestHost::removeTimer(clap_id id)
{
    std::lock_guard<std::mutex> lock(mutex);
    return timerPeriods.erase(id) == 1;
}

bool TestHost::addFd(int fd, std::uint32_t flags, bool modify)
{
    std::lock_guard<std::mutex> lock(mutex);
    // register needs an unknown fd and modify a known one; otherwise it gives false and changes
    // nothing, so registering fd 5 twice fails the second time.
    if (modify != (fdFlags.count(fd) == 1))
        return false;
    fdFlags[fd] = flags;
    return true;
}

bool TestHost::removeFd(int fd)
{
    std::lock_guard<std::mutex> lock(mutex);
    // erase gives 1 only when the fd was registered, so a second unregister gives false.
    return fdFlags.erase(fd) == 1;
}

}  // namespace claptest
