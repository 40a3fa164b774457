// What the Windows panel tests share: a host window of the test's own, the
// thread's messages delivered for a while, the window's pixels read back from
// its device context (wine's PrintWindow leaves child windows out), and the
// Linux panel's frame to compare them with.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/panel_layout.h"

namespace wintest {

// The panel's size at scale 1.
constexpr int kPanelWidth = panel::kWidth;
constexpr int kPanelHeight = panel::kHeight;
// The panel's window class, as the toolkit registers it.
inline const wchar_t kPanelClass[] = L"TarnwellPanel";

// A visible top-level window, large enough for the panel at scale 2.
HWND createHostWindow();

// The thread's window messages for about the given time; `each` runs between
// rounds (a host's idle call, where it makes one).
void deliverMessagesFor(int milliseconds, const std::function<void()>& each = nullptr);

// The window's pixels from its top left, as 0x00RRGGBB words.
std::vector<std::uint32_t> capture(HWND window, int width, int height);

// The Linux panel's frame at a scale, as tarnwell-panel-reference wrote it
// (PANEL_REFERENCE + scale + ".raw"); empty where there is none.
std::vector<std::uint32_t> linuxFrame(int scale);

// The pixels of `shown` that differ from `expected` in their colour.
int differingPixels(const std::vector<std::uint32_t>& shown, const std::vector<std::uint32_t>& expected);

// The panel's window inside the host's, or null.
HWND panelIn(HWND host);

// The panel's window has the panel's size at the scale, and the host's window
// shows the Linux frame there.
void expectLinuxFrame(HWND panel, HWND host, const std::vector<std::uint32_t>& linux, int scale);

// Mouse coordinates in a message's lParam.
inline LPARAM at(int x, int y)
{
    return MAKELPARAM(x, y);
}

}  // namespace wintest
