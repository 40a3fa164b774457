// The panel of the Windows Tarnwell.clap in a host's window under wine, as a
// Windows host opens it: the win32 window API, the host's scale, the host's
// main loop dispatching window messages. At scale 1 and 2 it shows the very
// pixels of the Linux panel's frame, idled by its own window's timer (it asks
// the host for none); the host's values reach the controls, and a click
// reaches the host as one gesture.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "clap/abi/gui.h"
#include "clap/abi/params.h"
#include "engine/parameters.h"
#include "hosts/clap/instance.h"
#include "tests/clap/main_loop.h"
#include "tests/windows/panel_window.h"

namespace claptest {
namespace {

using namespace wintest;

class ClapPanelWindow : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(library.ok()) << library.error();
        ASSERT_TRUE(instance.ok());
        gui = instance.extension<clap_plugin_gui>(kClapExtGui);
        ASSERT_NE(gui, nullptr);
        host = createHostWindow();
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override
    {
        if (created)
            gui->destroy(instance.plugin());
        if (host)
            DestroyWindow(host);
        EXPECT_EQ(testHost.violations(), std::vector<std::string>{});
    }
    // Values from the host, as a flush while the instance is inactive.
    void hostSets(clap_id id, double value)
    {
        OutputEvents out;
        EventList in;
        in.paramValue(0, id, value);
        instance.extension<clap_plugin_params>(kClapExtParams)->flush(instance.plugin(), in.list(), out.list());
    }

    ClapLibrary library{TARNWELL_CLAP_PATH};
    TestHost testHost;
    Instance instance{library, testHost};
    MainLoop loop{testHost, instance.plugin()};
    const clap_plugin_gui* gui = nullptr;
    HWND host = nullptr;
    bool created = false;
};

TEST_P(ClapPanelWindow, ShowsTheLinuxFrameFollowsTheHostAndTellsItOfAClick)
{
    const int s = GetParam();
    const clap_plugin* plugin = instance.plugin();
    const int width = kPanelWidth * s, height = kPanelHeight * s;
    const std::vector<std::uint32_t> linux = linuxFrame(s);
    ASSERT_EQ(linux.size(), static_cast<std::size_t>(width) * height) << "no Linux frame to compare with";

    EXPECT_TRUE(gui->is_api_supported(plugin, kClapWindowApiWin32, false));
    EXPECT_FALSE(gui->is_api_supported(plugin, kClapWindowApiX11, false));
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE(gui->get_preferred_api(plugin, &api, &floating));
    EXPECT_STREQ(api, kClapWindowApiWin32);
    EXPECT_FALSE(floating);

    ASSERT_TRUE(created = gui->create(plugin, kClapWindowApiWin32, false));
    ASSERT_TRUE(gui->set_scale(plugin, s));
    std::uint32_t w = 0, h = 0;
    ASSERT_TRUE(gui->get_size(plugin, &w, &h));
    EXPECT_EQ(w, static_cast<std::uint32_t>(width));
    EXPECT_EQ(h, static_cast<std::uint32_t>(height));
    clap_window parent{};
    parent.api = kClapWindowApiWin32;
    parent.win32 = host;
    ASSERT_TRUE(gui->set_parent(plugin, &parent));
    ASSERT_TRUE(gui->show(plugin));
    loop.runFor(500);
    EXPECT_TRUE(testHost.timers().empty()) << "the panel asked the host for a timer";
    HWND panel = panelIn(host);
    ASSERT_NE(panel, nullptr);
    expectLinuxFrame(panel, host, linux, s);

    // The host's value reaches the switch on the panel's own timer, and going
    // back leaves the Linux frame again.
    hostSets(kBitRotSw, 1.0);
    loop.runFor(200);
    EXPECT_GT(differingPixels(capture(host, width, height), linux), 0) << "the host's value did not show";
    hostSets(kBitRotSw, 0.0);
    loop.runFor(200);
    EXPECT_EQ(differingPixels(capture(host, width, height), linux), 0);

    // A click on the bit-rot switch: begin, the new value, end, in the flush
    // the panel asks for.
    loop.forget();
    SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, at(330 * s, 95 * s));
    SendMessageW(panel, WM_LBUTTONUP, 0, at(330 * s, 95 * s));
    loop.runFor(100);
    EXPECT_EQ(loop.flushed(),
              (std::vector<PushedEvent>{{kClapEventParamGestureBegin, kBitRotSw, 0.0, kClapEventIsLive},
                                        {kClapEventParamValue, kBitRotSw, 1.0, kClapEventIsLive},
                                        {kClapEventParamGestureEnd, kBitRotSw, 0.0, kClapEventIsLive}}));

    gui->destroy(plugin);
    created = false;
    EXPECT_EQ(panelIn(host), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Scales, ClapPanelWindow, ::testing::Values(1, 2));

}  // namespace
}  // namespace claptest
