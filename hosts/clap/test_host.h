// A strict CLAP host for tests: the clap_host record and the host halves of
// the extensions a plug-in may ask for. Every call is counted and checked
// against the format's rules for its thread and the instance's stage; a
// broken rule is kept as a violation, which the tests expect to be none.
//
// The main thread is the one that made the host; the audio threads are those
// of the instances on it (addAudioThread), as a host has one for each. Calls
// the plug-in may make on an audio thread only touch atomics, so that counting
// them allocates nothing there.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "clap/abi/core.h"

namespace claptest {

enum class HostCall {
    getExtension,
    requestRestart,
    requestProcess,
    requestCallback,
    paramsRescan,
    paramsClear,
    paramsRequestFlush,
    stateMarkDirty,
    latencyChanged,
    tailChanged,
    log,
    presetLoaded,
    presetError,
    guiResizeHintsChanged,
    guiRequestResize,
    guiRequestShow,
    guiRequestHide,
    guiClosed,
    registerTimer,
    unregisterTimer,
    registerFd,
    modifyFd,
    unregisterFd,
    count
};

// Where the instance is in its life, as the host drives it.
enum class Stage { none, creating, created, initialised, activating, active, destroyed };

class TestHost {
public:
    TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    const clap_host* host() const { return &record; }

    // An instance's audio thread, from its creation to its destruction; a few
    // instances at a time.
    void addAudioThread(std::thread::id id);
    void removeAudioThread(std::thread::id id);
    void setStage(Stage stage) { currentStage.store(stage); }
    Stage stage() const { return currentStage.load(); }
    void setProcessing(bool processing) { isProcessing.store(processing); }

    // Leave an extension out, as a host without it does.
    void withhold(const std::string& extensionId) { withheld.push_back(extensionId); }

    int count(HostCall call) const { return calls[static_cast<int>(call)].load(); }
    std::uint32_t lastParamsRescan() const { return lastRescanFlags.load(); }
    std::vector<std::string> violations() const;
    std::vector<std::string> logs() const;
    std::vector<std::string> presetsLoaded() const;
    // The registered timers (id -> period) and file descriptors (fd -> flags).
    std::map<clap_id, std::uint32_t> timers() const;
    std::map<int, std::uint32_t> fds() const;

    bool onMainThread() const { return std::this_thread::get_id() == mainThread; }
    // On one of the audio threads.
    bool onAudioThread() const;

    // Used by the host halves of the extensions.
    void called(HostCall call) { calls[static_cast<int>(call)].fetch_add(1); }
    void violation(const std::string& what);
    void requireMain(const char* call);
    void requireNotAudio(const char* call);
    void requireInitialised(const char* call);
    void noteRescan(std::uint32_t flags) { lastRescanFlags.store(flags); }
    void noteLog(const std::string& message);
    void notePresetLoaded(const std::string& key);
    bool addTimer(std::uint32_t period, clap_id* id);
    bool removeTimer(clap_id id);
    bool addFd(int fd, std::uint32_t flags, bool modify);
    bool removeFd(int fd);
    bool offers(const char* extensionId) const;

private:
    clap_host record;
    const std::thread::id mainThread;
    static constexpr int kMostInstances = 4;
    std::atomic<std::thread::id> audioThreads[kMostInstances];
    std::atomic<Stage> currentStage{Stage::none};
    std::atomic<bool> isProcessing{false};
    std::atomic<int> calls[static_cast<int>(HostCall::count)] = {};
    std::atomic<std::uint32_t> lastRescanFlags{0};
    std::vector<std::string> withheld;

    mutable std::mutex mutex;  // guards what follows
    std::vector<std::string> broken;
    std::vector<std::string> logged;
    std::vector<std::string> loadedPresets;
    std::map<clap_id, std::uint32_t> timerPeriods;
    std::map<int, std::uint32_t> fdFlags;
    clap_id nextTimer = 1;
};

}  // namespace claptest
