// The panel in a CLAP host: the effect's editor embedded in the host's window.
// On Linux it is idled by the host's timer, its X connection watched through
// the host's posix-fd-support; on Windows its window carries the timer. So it
// needs no thread of its own. It is the editor's panel host: values come from
// the engine, the user's changes go to the engine at once and to the host as
// events of the next process or flush. The main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "clap/abi/core.h"
#include "editor/panel_host.h"
#include "editor/tarnwell_editor.h"

class TarnwellClap;
class WindowTimer;

class ClapPanel final : private PanelHost {
public:
    explicit ClapPanel(TarnwellClap& plugin);
    ~ClapPanel();
    ClapPanel(const ClapPanel&) = delete;
    ClapPanel& operator=(const ClapPanel&) = delete;

    // The host's scale; false for one that is not a positive number.
    bool setScale(double scale);
    void size(std::uint32_t& width, std::uint32_t& height);
    // Opens the panel in the host's window (an X11 Window id or an HWND);
    // false, and closed, where it cannot show or cannot be idled (no timer).
    bool open(void* parentWindow);
    void onTimer(clap_id id);
    void onFd(int fd);

private:
    float getParameter(int index) override;
    void setParameter(int index, float value) override;
    void beginEdit(int index) override;
    void endEdit(int index) override;
    Readout readout() override;

    void close();
    bool startIdle();
    void stopIdle();
    void idle();

    TarnwellClap& plugin;
    TarnwellEditor editor;
    clap_id timer = kClapInvalidId;
    int fd = -1;
#if defined(_WIN32)
    std::unique_ptr<WindowTimer> windowTimer;
#endif
};
