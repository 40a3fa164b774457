// The panel of Tarnwell.dll in a host's window under wine: opened at scale 1
// and 2 inside a window of this test's own, captured from that window's
// device context (wine's PrintWindow leaves child windows out), it shows the
// very pixels of the Linux panel's frame; a click and a drag reach the
// controls through the window procedure as on Linux.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/parameters.h"
#include "tests/host/loaded_plugin.h"
#include "tests/windows/panel_window.h"

namespace {

using testhost::LoadedPlugin;
using namespace wintest;

class PanelWindow : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plugin.ok()) << plugin.error();
        host = createHostWindow();
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override
    {
        if (host)
            DestroyWindow(host);
    }

    // The window messages, and the host's idle between them.
    void idleFor(int milliseconds)
    {
        deliverMessagesFor(milliseconds, [this] { plugin.dispatch(effEditIdle); });
    }

    LoadedPlugin plugin{TARNWELL_DLL};
    HWND host = nullptr;
};

TEST_P(PanelWindow, ShowsTheLinuxFrameAndTakesAClickAndADrag)
{
    const int s = GetParam();
    const int width = kPanelWidth * s, height = kPanelHeight * s;
    const std::vector<std::uint32_t> linux = linuxFrame(s);
    ASSERT_EQ(linux.size(), static_cast<std::size_t>(width) * height) << "no Linux frame to compare with";

    plugin.dispatch(effVendorSpecific, vstFourCC('P', 'r', 'e', 'S'), vstFourCC('A', 'e', 'C', 's'), nullptr,
                    static_cast<float>(s));
    ASSERT_EQ(plugin.dispatch(effEditOpen, 0, 0, host), 1);
    idleFor(500);
    HWND panel = panelIn(host);
    ASSERT_NE(panel, nullptr);
    expectLinuxFrame(panel, host, linux, s);

    // A click on the bit-rot switch turns it on; a drag of the high-pass
    // handle to the middle of its travel sets one half, as on Linux.
    SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, at(330 * s, 95 * s));
    SendMessageW(panel, WM_LBUTTONUP, 0, at(330 * s, 95 * s));
    idleFor(100);
    EXPECT_EQ(plugin.getParameter(kBitRotSw), 1.0f);
    SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, at(270 * s, 140 * s));
    SendMessageW(panel, WM_MOUSEMOVE, MK_LBUTTON, at(290 * s, 140 * s));
    SendMessageW(panel, WM_MOUSEMOVE, MK_LBUTTON, at((255 + 6 + 48) * s, 140 * s));
    SendMessageW(panel, WM_LBUTTONUP, 0, at((255 + 6 + 48) * s, 140 * s));
    idleFor(100);
    EXPECT_NEAR(plugin.getParameter(kHPFilter), 0.5f, 1e-6f);

    plugin.dispatch(effEditClose);
    EXPECT_EQ(panelIn(host), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Scales, PanelWindow, ::testing::Values(1, 2));

}  // namespace
