#include "toolkit/x11_error_trap.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex trapLock;
// The trapping display, and the handler the trap found. Atomic: another
// thread's error may reach the handler while a trap is set.
std::atomic<Display*> trapped{nullptr};
std::atomic<XErrorHandler> previous{nullptr};
std::atomic<bool> failed{false};

int onError(Display* display, XErrorEvent* error)
{
    if (display == trapped.load()) {
        failed.store(true);
        return 0;
    }
    // Another connection's error (the host's), handled as if no trap were set.
    const XErrorHandler next = previous.load();
    return next ? next(display, error) : 0;
}

}  // namespace

namespace x11 {

void beginErrorTrap(Display* display)
{
    trapLock.lock();
    failed.store(false);
    trapped.store(display);
    // Ours already, if a host put back the handler it found during a trap.
    const XErrorHandler found = XSetErrorHandler(onError);
    if (found != onError)
        previous.store(found);
}

bool endErrorTrap(Display* display)
{
    XSync(display, False);
    const bool any = failed.load();
    // A handler another thread installed meanwhile stays.
    const XErrorHandler current = XSetErrorHandler(previous.load());
    if (current != onError)
        XSetErrorHandler(current);
    trapped.store(nullptr);
    trapLock.unlock();
    return any;
}

}  // namespace x11
