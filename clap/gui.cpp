// clap.gui, clap.timer-support and clap.posix-fd-support: the panel embedded
// in the host's window (X11 on Linux, Win32 on Windows) at a fixed size,
// 604 x 215 times the scale.
#include <cstdint>
#include <cstring>
#include <new>

#if !defined(_WIN32)
#include <X11/Xlib.h>
#endif

#include "clap/clap_panel.h"
#include "clap/plugin.h"
#include "clap/thread_check.h"

namespace {

#if defined(_WIN32)
constexpr const char* kWindowApi = kClapWindowApiWin32;

void* parentOf(const clap_window& window)
{
    return window.win32;
}

// Every Windows session has its desktop; the panel's window carries its own
// timer, so no host timer is needed either.
bool canShow(const TarnwellClap&)
{
    return true;
}
#else
constexpr const char* kWindowApi = kClapWindowApiX11;

void* parentOf(const clap_window& window)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window.x11));
}

// The panel idles on the host's timer: a host without timers cannot have it.
// The display is checked when the panel is created, so that a host without
// one hears so at once rather than when it hands over its window.
bool canShow(const TarnwellClap& self)
{
    if (!self.hostTimers)
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}
#endif

bool isOurApi(const char* api)
{
    return api && std::strcmp(api, kWindowApi) == 0;
}

ClapPanel* panelOf(const clap_plugin* plugin)
{
    return TarnwellClap::of(plugin).panel.get();
}

bool isApiSupported(const clap_plugin*, const char* api, bool floating)
{
    return isOurApi(api) && !floating;
}

bool preferredApi(const clap_plugin*, const char** api, bool* floating)
{
    if (!api || !floating)
        return false;
    *api = kWindowApi;
    *floating = false;
    return true;
}

bool create(const clap_plugin* plugin, const char* api, bool floating)
{
    TarnwellClap& self = TarnwellClap::of(plugin);
    if (!isApiSupported(plugin, api, floating) || self.panel || !canShow(self))
        return false;
    self.panel.reset(new (std::nothrow) ClapPanel(self));
    return self.panel != nullptr;
}

void destroy(const clap_plugin* plugin)
{
    TarnwellClap::of(plugin).panel.reset();
}

bool setScale(const clap_plugin* plugin, double scale)
{
    ClapPanel* panel = panelOf(plugin);
    return panel && panel->setScale(scale);
}

bool getSize(const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height)
{
    ClapPanel* panel = panelOf(plugin);
    if (!panel || !width || !height)
        return false;
    panel->size(*width, *height);
    return true;
}

bool canResize(const clap_plugin*)
{
    return false;
}

bool resizeHints(const clap_plugin*, clap_gui_resize_hints*)
{
    return false;
}

// Any size asked for becomes the panel's own.
bool adjustSize(const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height)
{
    return getSize(plugin, width, height);
}

bool setSize(const clap_plugin* plugin, std::uint32_t width, std::uint32_t height)
{
    std::uint32_t ownWidth, ownHeight;
    return getSize(plugin, &ownWidth, &ownHeight) && width == ownWidth && height == ownHeight;
}

bool setParent(const clap_plugin* plugin, const clap_window* window)
{
    ClapPanel* panel = panelOf(plugin);
    return panel && window && isOurApi(window->api) && panel->open(parentOf(*window));
}

// Floating windows only, which the panel is not.
bool setTransient(const clap_plugin*, const clap_window*)
{
    return false;
}

void suggestTitle(const clap_plugin*, const char*) { }

// The panel's window is shown and hidden with the host's window it lies in.
bool showOrHide(const clap_plugin* plugin)
{
    return panelOf(plugin) != nullptr;
}

void onTimer(const clap_plugin* plugin, clap_id id)
{
    if (ClapPanel* panel = panelOf(plugin))
        panel->onTimer(id);
}

void onFd(const clap_plugin* plugin, int fd, std::uint32_t)
{
    if (ClapPanel* panel = panelOf(plugin))
        panel->onFd(fd);
}

const clap_plugin_gui kGui = {onThread<ClapThread::main, isApiSupported>, onThread<ClapThread::main, preferredApi>,
                              onThread<ClapThread::main, create>,         onThread<ClapThread::main, destroy>,
                              onThread<ClapThread::main, setScale>,       onThread<ClapThread::main, getSize>,
                              onThread<ClapThread::main, canResize>,      onThread<ClapThread::main, resizeHints>,
                              onThread<ClapThread::main, adjustSize>,     onThread<ClapThread::main, setSize>,
                              onThread<ClapThread::main, setParent>,      onThread<ClapThread::main, setTransient>,
                              onThread<ClapThread::main, suggestTitle>,   onThread<ClapThread::main, showOrHide>,
                              onThread<ClapThread::main, showOrHide>};

const clap_plugin_timer_support kTimer = {onThread<ClapThread::main, onTimer>};

const clap_plugin_posix_fd_support kFd = {onThread<ClapThread::main, onFd>};

struct Extension {
    const char* id;
    const void* vtable;
};

const Extension kPanelExtensions[] = {
    {kClapExtGui, &kGui},
    {kClapExtTimerSupport, &kTimer},
    {kClapExtPosixFdSupport, &kFd},
};

}  // namespace

const void* panelExtension(const char* id)
{
    for (const Extension& extension : kPanelExtensions)
        if (std::strcmp(extension.id, id) == 0)
            return extension.vtable;
    return nullptr;
}

void ClapPanelDeleter::operator()(ClapPanel* panel) const
{
    delete panel;
}
