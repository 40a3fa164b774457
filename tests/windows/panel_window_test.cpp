// The panel of Tarnwell.dll in a host's window under wine: opened at scale 1
// and 2 inside a window of this test's own, captured from that window's
// device context (wine's PrintWindow leaves child windows out), it shows the
// very pixels of the Linux panel's frame; a click and a drag reach the
// controls through the window procedure as on Linux.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/parameters.h"
#include "tests/host/loaded_plugin.h"

namespace {

using testhost::LoadedPlugin;

// Delivers the window messages and the host's idle for a while.
void idleFor(LoadedPlugin& plugin, int milliseconds)
{
    const DWORD end = GetTickCount() + milliseconds;
    while (static_cast<int>(end - GetTickCount()) > 0) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        plugin.dispatch(effEditIdle);
        Sleep(10);
    }
}

std::vector<std::uint32_t> readReference(const std::string& path, int& width, int& height)
{
    std::vector<std::uint32_t> pixels;
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in || std::fscanf(in, "%d %d", &width, &height) != 2 || std::fgetc(in) != '\n') {
        if (in)
            std::fclose(in);
        return pixels;
    }
    pixels.resize(static_cast<std::size_t>(width) * height);
    pixels.resize(std::fread(pixels.data(), 4, pixels.size(), in));
    std::fclose(in);
    return pixels;
}

// The host window's pixels, as 0x00RRGGBB words.
std::vector<std::uint32_t> capture(HWND window, int width, int height)
{
    HDC source = GetDC(window);
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    GdiFlush();
    std::vector<std::uint32_t> pixels(static_cast<const std::uint32_t*>(bits),
                                      static_cast<const std::uint32_t*>(bits) +
                                          static_cast<std::size_t>(width) * height);
    for (std::uint32_t& p : pixels)
        p &= 0xffffff;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, source);
    return pixels;
}

LPARAM at(int x, int y)
{
    return MAKELPARAM(x, y);
}

class PanelWindow : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plugin.ok()) << plugin.error();
        WNDCLASSW c{};
        c.lpfnWndProc = DefWindowProcW;
        c.hInstance = GetModuleHandleW(nullptr);
        c.lpszClassName = L"TarnwellTestHost";
        RegisterClassW(&c);
        host = CreateWindowExW(0, L"TarnwellTestHost", L"host", WS_POPUP | WS_VISIBLE, 0, 0, 604 * 2, 215 * 2, nullptr,
                               nullptr, c.hInstance, nullptr);
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override
    {
        if (host)
            DestroyWindow(host);
    }

    LoadedPlugin plugin{TARNWELL_DLL};
    HWND host = nullptr;
};

TEST_P(PanelWindow, ShowsTheLinuxFrameAndTakesAClickAndADrag)
{
    const int s = GetParam();
    int width = 0, height = 0;
    const std::vector<std::uint32_t> linux =
        readReference(std::string(PANEL_REFERENCE) + std::to_string(s) + ".raw", width, height);
    ASSERT_EQ(linux.size(), static_cast<std::size_t>(604 * s) * (215 * s)) << "no Linux frame to compare with";

    plugin.dispatch(effVendorSpecific, vstFourCC('P', 'r', 'e', 'S'), vstFourCC('A', 'e', 'C', 's'), nullptr,
                    static_cast<float>(s));
    ASSERT_EQ(plugin.dispatch(effEditOpen, 0, 0, host), 1);
    idleFor(plugin, 500);
    HWND panel = FindWindowExW(host, nullptr, L"TarnwellPanel", nullptr);
    ASSERT_NE(panel, nullptr);
    RECT r;
    GetClientRect(panel, &r);
    EXPECT_EQ(r.right, 604 * s);
    EXPECT_EQ(r.bottom, 215 * s);

    const std::vector<std::uint32_t> shown = capture(host, width, height);
    int differ = 0;
    for (std::size_t i = 0; i < shown.size(); ++i)
        differ += shown[i] != (linux[i] & 0xffffff);
    EXPECT_EQ(differ, 0) << "pixels unlike the Linux frame at scale " << s;

    // A click on the bit-rot switch turns it on; a drag of the high-pass
    // handle to the middle of its travel sets one half, as on Linux.
    SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, at(330 * s, 95 * s));
    SendMessageW(panel, WM_LBUTTONUP, 0, at(330 * s, 95 * s));
    idleFor(plugin, 100);
    EXPECT_EQ(plugin.getParameter(kBitRotSw), 1.0f);
    SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, at(270 * s, 140 * s));
    SendMessageW(panel, WM_MOUSEMOVE, MK_LBUTTON, at(290 * s, 140 * s));
    SendMessageW(panel, WM_MOUSEMOVE, MK_LBUTTON, at((255 + 6 + 48) * s, 140 * s));
    SendMessageW(panel, WM_LBUTTONUP, 0, at((255 + 6 + 48) * s, 140 * s));
    idleFor(plugin, 100);
    EXPECT_NEAR(plugin.getParameter(kHPFilter), 0.5f, 1e-6f);

    plugin.dispatch(effEditClose);
    EXPECT_EQ(FindWindowExW(host, nullptr, L"TarnwellPanel", nullptr), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Scales, PanelWindow, ::testing::Values(1, 2));

}  // namespace
