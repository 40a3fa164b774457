/*
 * Implements the helpers the Windows panel tests share. A test makes a host window with
 * createHostWindow, lets the panel paint by pumping messages with deliverMessagesFor, then reads
 * the host's pixels with capture. It compares them, with differingPixels, against the frame
 * linuxFrame loads from the reference file. expectLinuxFrame runs that comparison and checks the
 * panel's client size; panelIn finds the panel's child window.
 */
#include "tests/windows/panel_window.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace wintest {

// Each call registers the class again; a repeat registration fails, but the class from the first
// stays registered, so the window is still made.
HWND createHostWindow()
{
    WNDCLASSW c{};
    c.lpfnWndProc = DefWindowProcW;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = L"TarnwellTestHost";
    RegisterClassW(&c);
    return CreateWindowExW(0, L"TarnwellTestHost", L"host", WS_POPUP | WS_VISIBLE, 0, 0, kPanelWidth * 2,
                           kPanelHeight * 2, nullptr, nullptr, c.hInstance, nullptr);
}

void deliverMessagesFor(int milliseconds, const std::function<void()>& each)
{
    // The signed difference stays right across the tick counter's wrap: end 10 and now 0xFFFFFFF0
    // give 26.
    const DWORD end = GetTickCount() + milliseconds;
    while (static_cast<int>(end - GetTickCount()) > 0) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        if (each)
            each();
        Sleep(10);
    }
}

std::vector<std::uint32_t> capture(HWND window, int width, int height)
{
    HDC source = GetDC(window);
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height gives a top-down bitmap, so row 0 is the top row, as in the Linux frame.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    // GDI may batch drawing, so flush before reading the bits.
    GdiFlush();
    std::vector<std::uint32_t> pixels(static_cast<const std::uint32_t*>(bits),
                                      static_cast<const std::uint32_t*>(bits) +
                                          static_cast<std::size_t>(width) * height);
    // The top byte carries no colour, so it is cleared.
    for (std::uint32_t& p : pixels)
        p &= 0xffffff;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, source);
    return pixels;
}

// The file: "width height\n", then the pixels as 32-bit little-endian words.
std::vector<std::uint32_t> linuxFrame(int scale)
{
    std::vector<std::uint32_t> pixels;
    const std::string path = std::string(PANEL_REFERENCE) + std::to_string(scale) + ".raw";
    FILE* in = std::fopen(path.c_str(), "rb");
    int width = 0, height = 0;
    // The single newline is checked so the pixel words start right after it.
    if (!in || std::fscanf(in, "%d %d", &width, &height) != 2 || std::fgetc(in) != '\n' ||
        width != kPanelWidth * scale || height != kPanelHeight * scale) {
        if (in)
            std::fclose(in);
        return pixels;
    }
    pixels.resize(static_cast<std::size_t>(width) * height);
    // A short file yields fewer pixels, which the caller's size assertion rejects.
    pixels.resize(std::fread(pixels.data(), 4, pixels.size(), in));
    std::fclose(in);
    return pixels;
}

int differingPixels(const std::vector<std::uint32_t>& shown, const std::vector<std::uint32_t>& expected)
{
    int differ = 0;
    // Only the overlap is compared; a length difference adds nothing.
    for (std::size_t i = 0; i < shown.size() && i < expected.size(); ++i)
        differ += (shown[i] & 0xffffff) != (expected[i] & 0xffffff);
    return differ;
}

HWND panelIn(HWND host)
{
    return FindWindowExW(host, nullptr, kPanelClass, nullptr);
}

void expectLinuxFrame(HWND panel, HWND host, const std::vector<std::uint32_t>& linux, int scale)
{
    const int width = kPanelWidth * scale, height = kPanelHeight * scale;
    RECT r;
    GetClientRect(panel, &r);
    EXPECT_EQ(r.right, width);
    EXPECT_EQ(r.bottom, height);
    EXPECT_EQ(differingPixels(capture(host, width, height), linux), 0)
        << "pixels unlike the Linux frame at scale " << scale;
}

}  // namespace wintest
