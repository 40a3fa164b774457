// The view of the Windows Tarnwell.vst3 in a host's window under wine, as a
// Windows host opens it: an HWND, a frame with no run loop, the host's content
// scale. At scale 1 and 2 it shows the very pixels of the Linux panel's frame,
// its own timer brings the host's values to the controls, and a click reaches
// the host as one gesture.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/parameters.h"
#include "tests/vst3/instance.h"
#include "tests/windows/panel_window.h"
#include "vst3/vst3_view.h"

namespace {

using namespace vst3;
using namespace wintest;
using Call = vst3test::RecordingHandler::Call;

// A Windows host's frame: resizes only, no run loop.
class HostFrame final : public vst3test::HostObject<HostFrame, IPlugFrame> {
public:
    tresult VST3_API resizeView(IPlugView*, ViewRect*) override { return kResultOk; }
};

class Vst3PanelWindow : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(module.ok()) << module.error();
        ASSERT_TRUE(plugin.ok());
        host = createHostWindow();
        ASSERT_NE(host, nullptr);
        view = plugin.controller->createView(kEditorViewType);
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        if (view)
            view->release();
        if (host)
            DestroyWindow(host);
    }

    vst3test::Module module{TARNWELL_VST3_BINARY};
    vst3test::Instance plugin{module};
    HostFrame frame;
    HWND host = nullptr;
    IPlugView* view = nullptr;
};

TEST_P(Vst3PanelWindow, ShowsTheLinuxFrameFollowsTheHostAndTellsItOfAClick)
{
    const int s = GetParam();
    const int width = kPanelWidth * s, height = kPanelHeight * s;
    const std::vector<std::uint32_t> linux = linuxFrame(s);
    ASSERT_EQ(linux.size(), static_cast<std::size_t>(width) * height) << "no Linux frame to compare with";

    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultFalse);
    auto* scaling = queryAs<IPlugViewContentScaleSupport>(view);
    ASSERT_NE(scaling, nullptr);
    EXPECT_EQ(scaling->setContentScaleFactor(static_cast<float>(s)), kResultTrue);
    scaling->release();
    view->setFrame(&frame);
    ViewRect size{};
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.right - size.left, width);
    EXPECT_EQ(size.bottom - size.top, height);
    ASSERT_EQ(view->attached(host, kPlatformTypeHWND), kResultOk);
    deliverMessagesFor(500);
    HWND panel = panelIn(host);
    ASSERT_NE(panel, nullptr);
    expectLinuxFrame(panel, host, linux, s);

    // The host's value reaches the switch on the view's own timer, and going
    // back leaves the Linux frame again.
    plugin.controller->setParamNormalized(kBitRotSw, 1.0);
    deliverMessagesFor(200);
    EXPECT_GT(differingPixels(capture(host, width, height), linux), 0) << "the host's value did not show";
    plugin.controller->setParamNormalized(kBitRotSw, 0.0);
    deliverMessagesFor(200);
    EXPECT_EQ(differingPixels(capture(host, width, height), linux), 0);

    // A click on the bit-rot switch: begin, the new value, end.
    plugin.handler.calls.clear();
    SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, at(330 * s, 95 * s));
    SendMessageW(panel, WM_LBUTTONUP, 0, at(330 * s, 95 * s));
    deliverMessagesFor(100);
    ASSERT_EQ(plugin.handler.calls.size(), 3u);
    EXPECT_EQ(plugin.handler.calls[0].kind, Call::begin);
    EXPECT_EQ(plugin.handler.calls[1].kind, Call::perform);
    EXPECT_EQ(plugin.handler.calls[1].value, 1.0);
    EXPECT_EQ(plugin.handler.calls[2].kind, Call::end);
    for (const Call& call : plugin.handler.calls)
        EXPECT_EQ(call.id, static_cast<ParamID>(kBitRotSw));
    EXPECT_EQ(plugin.controller->getParamNormalized(kBitRotSw), 1.0);

    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(panelIn(host), nullptr);
    view->setFrame(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Scales, Vst3PanelWindow, ::testing::Values(1, 2));

}  // namespace
