#include "clap/clap_panel.h"

#include <cmath>
#include <cstdint>
#include <new>

#include "clap/plugin.h"
#include "toolkit/cframe.h"
#include "toolkit/platform_window.h"
#if defined(_WIN32)
#include "toolkit/window_timer.h"
#endif

namespace {

// About 30 Hz, as VST 2 hosts idle their editors.
constexpr std::uint32_t kIdlePeriodMs = 33;

}  // namespace

ClapPanel::ClapPanel(TarnwellClap& owner) : plugin(owner), editor(*this) { }

ClapPanel::~ClapPanel()
{
    close();
}

bool ClapPanel::setScale(double scale)
{
    if (!std::isfinite(scale) || scale <= 0.0)
        return false;
    std::uint32_t width, height;
    size(width, height);
    editor.setScaleFactor(static_cast<float>(scale));
    std::uint32_t newWidth, newHeight;
    size(newWidth, newHeight);
    // An open panel has taken the new size; the host's window must follow.
    if (editor.isOpen() && plugin.hostGui && (newWidth != width || newHeight != height))
        plugin.hostGui->request_resize(plugin.host, newWidth, newHeight);
    return true;
}

void ClapPanel::size(std::uint32_t& width, std::uint32_t& height)
{
    const CRect rect = editor.getRect();
    width = static_cast<std::uint32_t>(rect.width());
    height = static_cast<std::uint32_t>(rect.height());
}

bool ClapPanel::open(void* parentWindow)
{
    close();
    // Opening reads every value afresh.
    plugin.panelStale.clear();
    editor.open(parentWindow);
    if (!startIdle()) {
        close();
        return false;
    }
    return true;
}

void ClapPanel::close()
{
    stopIdle();
    if (editor.isOpen())
        editor.close();
}

#if defined(_WIN32)
bool ClapPanel::startIdle()
{
    const PlatformWindow* window = editor.getFrame() ? editor.getFrame()->getPlatformWindow() : nullptr;
    if (!window)
        return false;
    windowTimer.reset(new (std::nothrow) WindowTimer(
        window->nativeHandle(), kIdlePeriodMs, [](void* panel) { static_cast<ClapPanel*>(panel)->idle(); }, this));
    return windowTimer && windowTimer->running();
}

// Before the window goes, which the timer lives on.
void ClapPanel::stopIdle()
{
    windowTimer.reset();
}
#else
bool ClapPanel::startIdle()
{
    const PlatformWindow* window = editor.getFrame() ? editor.getFrame()->getPlatformWindow() : nullptr;
    if (!window || !plugin.hostTimers || !plugin.hostTimers->register_timer(plugin.host, kIdlePeriodMs, &timer)) {
        timer = kClapInvalidId;
        return false;
    }
    // Without the host watching the connection, the timer's idle reads the events.
    const int descriptor = window->eventDescriptor();
    if (plugin.hostFds && descriptor >= 0 && plugin.hostFds->register_fd(plugin.host, descriptor, kClapPosixFdRead))
        fd = descriptor;
    return true;
}

void ClapPanel::stopIdle()
{
    if (fd >= 0)
        plugin.hostFds->unregister_fd(plugin.host, fd);
    fd = -1;
    if (timer != kClapInvalidId)
        plugin.hostTimers->unregister_timer(plugin.host, timer);
    timer = kClapInvalidId;
}
#endif

void ClapPanel::onTimer(clap_id id)
{
    if (id != timer || timer == kClapInvalidId)
        return;
    idle();
}

// The host's changes move the controls, then the editor idles as in any host.
void ClapPanel::idle()
{
    plugin.panelStale.take([&](int index) { editor.setParameter(index, plugin.engine.getParameter(index)); });
    editor.idle();
}

// Events wait on the X connection: the frame takes them and redraws what they
// changed. The meters and the host's changes wait for the timer.
void ClapPanel::onFd(int descriptor)
{
    if (descriptor == fd && fd >= 0 && editor.getFrame())
        editor.getFrame()->idle();
}

float ClapPanel::getParameter(int index)
{
    return plugin.engine.getParameter(index);
}

// The engine takes the value at once; the editor shows it (the room display
// follows Room Size); the host hears of it on the next process or flush.
void ClapPanel::setParameter(int index, float value)
{
    if (!plugin.engine.setParameter(index, value))
        return;
    editor.setParameter(index, value);
    plugin.tailMayChange.store(true);
    plugin.panelEdits.changed(index);
    plugin.requestFlush();
}

void ClapPanel::beginEdit(int index)
{
    plugin.panelEdits.begin(index);
    plugin.requestFlush();
}

void ClapPanel::endEdit(int index)
{
    plugin.panelEdits.end(index);
    plugin.requestFlush();
}

Readout ClapPanel::readout()
{
    return plugin.engine.readout();
}
