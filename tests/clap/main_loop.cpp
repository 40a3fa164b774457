/*
 * Plays the host's main thread for the panel tests. runFor keeps a due time for each timer the
 * host has registered, waits in waitAndDispatch until the earliest one, and then calls the
 * plug-in's on_timer for each timer that is due. On POSIX, waitAndDispatch polls the registered
 * descriptors; on Windows, it drains the thread's message queue. After every callback into the
 * plug-in, flushIfAsked looks for a new params flush request from the plug-in, flushes an inactive
 * instance at once, and adds the parameter events pushed back (filtered by parameterEventsOf) to
 * told. The due map, the counters and told persist across runFor calls.
 */
#include "tests/clap/main_loop.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <poll.h>
#endif

#include <algorithm>

#include "clap/abi/gui.h"
#include "clap/abi/params.h"

namespace claptest {

// Keeps, in their order, the core-space parameter value events and gesture begin and end events.
// Events of any other space or type are skipped. Gestures have no value and are stored as 0.0.
std::vector<PushedEvent> parameterEventsOf(const OutputEvents& events)
{
    std::vector<PushedEvent> out;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const clap_event_header& header = events.at(i);
        if (header.space_id != kClapCoreEventSpaceId)
            continue;
        if (header.type == kClapEventParamValue) {
            // The header is the first member of each event structure, and its type says which
            // structure it belongs to, so the cast is taken only after the type check.
            const auto& value = reinterpret_cast<const clap_event_param_value&>(header);
            out.push_back({header.type, value.param_id, value.value, header.flags});
        } else if (header.type == kClapEventParamGestureBegin || header.type == kClapEventParamGestureEnd) {
            const auto& gesture = reinterpret_cast<const clap_event_param_gesture&>(header);
            out.push_back({header.type, gesture.param_id, 0.0, header.flags});
        }
    }
    return out;
}

MainLoop::MainLoop(TestHost& testHost, const clap_plugin* instance) : host(testHost), plugin(instance) { }

void MainLoop::runFor(int milliseconds, int ticks)
{
    using Clock = std::chrono::steady_clock;
    // Either extension may be null. Timers are then counted as due but never fired, and ready
    // descriptors are never reported.
    const auto* timers =
        static_cast<const clap_plugin_timer_support*>(plugin->get_extension(plugin, kClapExtTimerSupport));
    const auto* fds =
        static_cast<const clap_plugin_posix_fd_support*>(plugin->get_extension(plugin, kClapExtPosixFdSupport));
    const auto start = Clock::now();
    const auto end = start + std::chrono::milliseconds(milliseconds);
    const auto latest = start + std::chrono::seconds(10);
    // ticks counts only the firings made by this call, because timerCount carries over from
    // earlier calls.
    const int enough = timerCount + ticks;
    // The loop continues while time is left or too few timers have fired, but never past ten
    // seconds. For example, runFor(100, 5) with one 50 ms timer keeps going after 100 ms until the
    // fifth firing.
    for (auto now = start; (now < end || timerCount < enough) && now < latest; now = Clock::now()) {
        // Timers registered since the last round are due one period on.
        const auto registered = host.timers();
        // With no timers registered, nothing can raise the count once time is up, so the loop
        // stops even when ticks is unmet.
        if (registered.empty() && now >= end)
            break;
        // Timers the plug-in has unregistered lose their due time.
        std::erase_if(due, [&](const auto& entry) { return registered.count(entry.first) == 0; });
        // The wait never runs past end while end is ahead, and is zero once end has passed.
        auto next = std::max(end, now);
        for (const auto& [id, period] : registered) {
            // try_emplace leaves a known timer's due time alone, so only a new timer gets now plus
            // its period. A 30 ms timer seen first at t=0 is due at t=30.
            auto [at, added] = due.try_emplace(id, now + std::chrono::milliseconds(period));
            next = std::min(next, at->second);
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
        // An overdue timer gives a negative wait, which is clamped to an immediate return.
        waitAndDispatch(fds, static_cast<int>(std::max<long long>(wait, 0)));
        now = Clock::now();
        for (auto& [id, at] : due) {
            if (at > now || !timers)
                continue;
            // The next due time is counted from now, not from the missed one, so a late timer
            // fires once instead of catching up in a burst.
            at = now + std::chrono::milliseconds(registered.at(id));
            ++timerCount;
            timers->on_timer(plugin, id);
            flushIfAsked();
        }
    }
}

#if defined(_WIN32)
// Windows: the thread's messages, which carry the panel window's events and
// its timer, until the wait is over.
void MainLoop::waitAndDispatch(const clap_plugin_posix_fd_support*, int milliseconds)
{
    // Returns when input arrives or the timeout ends. The loop below then drains every queued
    // message.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(milliseconds), QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
        flushIfAsked();
    }
}
#else
// The registered descriptors, reported when ready.
void MainLoop::waitAndDispatch(const clap_plugin_posix_fd_support* fds, int milliseconds)
{
    // Each descriptor registered with the host is watched for reading, writing, or both, as its
    // flags ask.
    std::vector<pollfd> watched;
    for (const auto& [fd, flags] : host.fds())
        watched.push_back(
            {fd,
             static_cast<short>((flags & kClapPosixFdRead ? POLLIN : 0) | (flags & kClapPosixFdWrite ? POLLOUT : 0)),
             0});
    // A timeout or an error from poll reports nothing. With no descriptors registered, poll simply
    // waits for the timeout.
    if (poll(watched.data(), watched.size(), milliseconds) > 0) {
        for (const pollfd& p : watched) {
            if (p.revents == 0 || !fds)
                continue;
            std::uint32_t flags = 0;
            if (p.revents & POLLIN)
                flags |= kClapPosixFdRead;
            if (p.revents & POLLOUT)
                flags |= kClapPosixFdWrite;
            // An error or hang-up reaches the plug-in as the error flag, together with any read or
            // write flag that was also set.
            if (p.revents & (POLLERR | POLLHUP))
                flags |= kClapPosixFdError;
            ++fdCount;
            fds->on_fd(plugin, p.fd, flags);
            flushIfAsked();
        }
    }
}
#endif

void MainLoop::flushIfAsked()
{
    // Only a rise in the host's request count since the last check counts as a new request.
    const int asked = host.count(HostCall::paramsRequestFlush);
    if (asked == flushesAsked)
        return;
    flushesAsked = asked;
    // An active instance is told through process, on the audio thread.
    if (host.stage() == Stage::active)
        return;
    const auto* params = static_cast<const clap_plugin_params*>(plugin->get_extension(plugin, kClapExtParams));
    const EventList none;
    pushed.clear();
    pushed.startBlock(0);
    // Flushes with an empty input list, so the plug-in only pushes its own changes into pushed,
    // which was cleared just before.
    params->flush(plugin, none.list(), pushed.list());
    const std::vector<PushedEvent> events = parameterEventsOf(pushed);
    told.insert(told.end(), events.begin(), events.end());
}

}  // namespace claptest
