// The host's main thread while a plug-in's panel is open, as a CLAP host runs
// it: the plug-in's timers fire at their periods, the descriptors it
// registered are polled and reported when ready (Linux), the thread's window
// messages are dispatched (Windows), and a flush it asks for is
// made at once while the instance is inactive (an active one tells the host
// in its next process, which the test makes).
// What the plug-in pushes in those flushes is kept.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <vector>

#include "clap/abi/core.h"
#include "clap/abi/events.h"
#include "clap/abi/gui.h"
#include "hosts/clap/event_list.h"
#include "hosts/clap/test_host.h"

namespace claptest {

// A parameter event a plug-in pushed: begin, value or end of a gesture.
struct PushedEvent {
    std::uint16_t type;
    clap_id id;
    double value;  // PARAM_VALUE only
    std::uint32_t flags;
    bool operator==(const PushedEvent&) const = default;
};

// The parameter events among the pushed ones, in order.
std::vector<PushedEvent> parameterEventsOf(const OutputEvents& events);

class MainLoop {
public:
    MainLoop(TestHost& host, const clap_plugin* plugin);

    // Runs the loop on the calling thread, the host's main thread, for about
    // the given time, and on until the timers have fired at least ticks times
    // in it (10 s at most): a loaded machine slows the timers, not the test's
    // outcome.
    void runFor(int milliseconds, int ticks = 0);

    const std::vector<PushedEvent>& flushed() const { return told; }
    void forget() { told.clear(); }
    int timerCalls() const { return timerCount; }
    int fdCalls() const { return fdCount; }

private:
    // Waits up to the time given for the system's events and hands them on.
    void waitAndDispatch(const clap_plugin_posix_fd_support* fds, int milliseconds);
    void flushIfAsked();

    TestHost& host;
    const clap_plugin* plugin;
    std::map<clap_id, std::chrono::steady_clock::time_point> due;
    int flushesAsked = 0;
    OutputEvents pushed;
    std::vector<PushedEvent> told;
    int timerCount = 0;
    int fdCount = 0;
};

}  // namespace claptest
