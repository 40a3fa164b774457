// The panel as a VST 3 view in a real X window (the test run's Xvfb): made by
// createView("editor") only, embedded in the host's window at its fixed size
// for the scale, idled from the host frame's run loop alone, and drawing the
// very pixels the VST 2 plug-in's panel draws, at 1x and 2x, also after the
// host changed values. Skips without an X server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "editor/panel_layout.h"
#include "engine/parameters.h"
#include "tests/host/loaded_plugin.h"
#include "tests/vst3/instance.h"
#include "vst3/vst3_view.h"

// Last: Xlib's macros (None, Bool, Status) clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

using namespace vst3;
using vst3test::Instance;

namespace {

using panel::kHeight;
using panel::kWidth;

// The host's frame around the view: its run loop (nothing runs by itself,
// the test ticks it) and the sizes the view asked for.
class HostFrame final : public vst3test::HostObject<HostFrame, IPlugFrame, IRunLoop> {
public:
    tresult VST3_API resizeView(IPlugView*, ViewRect* size) override
    {
        if (size)
            resizes.push_back(*size);
        return kResultOk;
    }
    tresult VST3_API registerEventHandler(IEventHandler*, FileDescriptor) override { return kResultOk; }
    tresult VST3_API unregisterEventHandler(IEventHandler*) override { return kResultOk; }
    tresult VST3_API registerTimer(ITimerHandler* handler, TimerInterval) override
    {
        timers.push_back(handler);
        return kResultOk;
    }
    tresult VST3_API unregisterTimer(ITimerHandler* handler) override
    {
        std::erase(timers, handler);
        return kResultOk;
    }
    void tick(int times)
    {
        for (int i = 0; i < times; ++i)
            for (ITimerHandler* timer : std::vector<ITimerHandler*>(timers))
                timer->onTimer();
    }

    std::vector<ITimerHandler*> timers;
    std::vector<ViewRect> resizes;
};

class Vst3View : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY: the X window tests need an X server";
        // One connection for all the tests: an X server that loses its last
        // client resets, and a connection made meanwhile is refused.
        static Display* const shared = XOpenDisplay(nullptr);
        display = shared;
        if (!display)
            GTEST_SKIP() << "cannot open the X display";
        ASSERT_TRUE(module.ok()) << module.error();
        ASSERT_TRUE(plugin.ok());
    }
    void TearDown() override
    {
        for (Window w : windows)
            XDestroyWindow(display, w);
        if (display)
            XSync(display, False);
    }

    Window hostWindow(int scale)
    {
        Window w =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, kWidth * scale, kHeight * scale, 0, 0, 0);
        XMapRaised(display, w);
        XSync(display, False);
        windows.push_back(w);
        return w;
    }
    std::vector<Window> children(Window w)
    {
        Window root, parent, *list = nullptr;
        unsigned int n = 0;
        XQueryTree(display, w, &root, &parent, &list, &n);
        std::vector<Window> out(list, list + n);
        if (list)
            XFree(list);
        return out;
    }
    // The pixels of the one window embedded in w.
    std::vector<unsigned long> panelPixels(Window w)
    {
        XSync(display, False);
        const auto embedded = children(w);
        if (embedded.size() != 1)
            return {};
        XWindowAttributes a;
        XGetWindowAttributes(display, embedded[0], &a);
        XImage* image = XGetImage(display, embedded[0], 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        std::vector<unsigned long> out;
        if (!image)
            return out;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                out.push_back(XGetPixel(image, x, y) & 0xffffff);
        XDestroyImage(image);
        return out;
    }
    IPlugView* makeView(const char* name = kEditorViewType) { return plugin.controller->createView(name); }

    Display* display = nullptr;
    std::vector<Window> windows;
    vst3test::Module module{TARNWELL_VST3_BINARY};
    Instance plugin{module};
};

TEST_F(Vst3View, OnlyTheEditorViewForX11)
{
    EXPECT_EQ(makeView(nullptr), nullptr);
    EXPECT_EQ(makeView("other"), nullptr);
    IPlugView* view = makeView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultFalse);
    EXPECT_EQ(view->isPlatformTypeSupported(nullptr), kResultFalse);
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(hostWindow(1)), kPlatformTypeHWND), kResultFalse);
    auto* scaling = vst3::queryAs<IPlugViewContentScaleSupport>(view);
    EXPECT_NE(scaling, nullptr);
    if (scaling)
        scaling->release();
    view->release();
}

// At each scale: the size, the embedding, the run loop's timer, and the
// frames of the VST 2 panel opened the same way with the same values.
TEST_F(Vst3View, DrawsTheVst2PanelsPixelsAtEachScale)
{
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        HostFrame frame;
        IPlugView* view = makeView();
        ASSERT_NE(view, nullptr);
        auto* scaling = vst3::queryAs<IPlugViewContentScaleSupport>(view);
        ASSERT_NE(scaling, nullptr);
        EXPECT_EQ(scaling->setContentScaleFactor(static_cast<float>(scale)), kResultTrue);
        ASSERT_EQ(view->setFrame(&frame), kResultOk);
        ViewRect size{};
        ASSERT_EQ(view->getSize(&size), kResultOk);
        EXPECT_EQ(size.right - size.left, kWidth * scale);
        EXPECT_EQ(size.bottom - size.top, kHeight * scale);
        EXPECT_EQ(view->canResize(), kResultFalse);
        ViewRect offered{0, 0, 100, 100};
        EXPECT_EQ(view->checkSizeConstraint(&offered), kResultOk);
        EXPECT_EQ(offered.right, size.right);

        const Window window = hostWindow(scale);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(window), kPlatformTypeX11EmbedWindowID), kResultOk);
        EXPECT_EQ(frame.timers.size(), 1u);
        ASSERT_EQ(children(window).size(), 1u);
        // Values the host sets reach the panel on the run loop's ticks.
        plugin.controller->setParamNormalized(kBitRotSw, 1.0);
        plugin.controller->setParamNormalized(kRoomSize, 0.3);
        frame.tick(5);
        const auto pixels = panelPixels(window);
        EXPECT_EQ(pixels.size(), static_cast<std::size_t>(kWidth * kHeight * scale * scale));

        testhost::LoadedPlugin vst(TARNWELL_VST_PATH);
        ASSERT_TRUE(vst.ok()) << vst.error();
        vst.dispatch(effVendorSpecific, vstFourCC('P', 'r', 'e', 'S'), vstFourCC('A', 'e', 'C', 's'), nullptr,
                     static_cast<float>(scale));
        const Window vstWindow = hostWindow(scale);
        vst.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(vstWindow));
        vst.setParameter(kBitRotSw, 1.0f);
        vst.setParameter(kRoomSize, 0.3f);
        for (int i = 0; i < 5; ++i)
            vst.dispatch(effEditIdle);
        const auto reference = panelPixels(vstWindow);
        vst.dispatch(effEditClose);
        EXPECT_FALSE(reference.empty());
        EXPECT_TRUE(pixels == reference) << "the panels differ";

        EXPECT_EQ(view->removed(), kResultOk);
        EXPECT_TRUE(frame.timers.empty());
        XSync(display, False);
        EXPECT_TRUE(children(window).empty());
        scaling->release();
        view->release();
    }
}

// A click on the bit-rot switch is one gesture for the host: begin, the new
// value, end; and the controller holds the value.
TEST_F(Vst3View, AClickIsOneGestureForTheHost)
{
    int a, b, c, d;
    if (!XTestQueryExtension(display, &a, &b, &c, &d))
        GTEST_SKIP() << "the X server has no XTEST";
    HostFrame frame;
    IPlugView* view = makeView();
    ASSERT_NE(view, nullptr);
    auto* scaling = vst3::queryAs<IPlugViewContentScaleSupport>(view);
    ASSERT_NE(scaling, nullptr);
    scaling->setContentScaleFactor(1.0f);
    view->setFrame(&frame);
    const Window window = hostWindow(1);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(window), kPlatformTypeX11EmbedWindowID), kResultOk);
    frame.tick(3);
    plugin.handler.calls.clear();

    int x, y;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 330, 95, &x, &y, &child);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    frame.tick(3);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    frame.tick(3);

    using Call = vst3test::RecordingHandler::Call;
    ASSERT_EQ(plugin.handler.calls.size(), 3u);
    EXPECT_EQ(plugin.handler.calls[0].kind, Call::begin);
    EXPECT_EQ(plugin.handler.calls[1].kind, Call::perform);
    EXPECT_EQ(plugin.handler.calls[1].value, 1.0);
    EXPECT_EQ(plugin.handler.calls[2].kind, Call::end);
    for (const Call& call : plugin.handler.calls)
        EXPECT_EQ(call.id, static_cast<ParamID>(kBitRotSw));
    EXPECT_EQ(plugin.controller->getParamNormalized(kBitRotSw), 1.0);
    view->removed();
    scaling->release();
    view->release();
}

TEST_F(Vst3View, ANewScaleWhileOpenAsksTheHostForTheNewSize)
{
    HostFrame frame;
    IPlugView* view = makeView();
    ASSERT_NE(view, nullptr);
    auto* scaling = vst3::queryAs<IPlugViewContentScaleSupport>(view);
    ASSERT_NE(scaling, nullptr);
    scaling->setContentScaleFactor(1.0f);
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(hostWindow(2)), kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_EQ(scaling->setContentScaleFactor(2.0f), kResultTrue);
    ASSERT_EQ(frame.resizes.size(), 1u);
    EXPECT_EQ(frame.resizes[0].right - frame.resizes[0].left, 2 * kWidth);
    EXPECT_EQ(frame.resizes[0].bottom - frame.resizes[0].top, 2 * kHeight);
    // Any scale sizes the panel (below 1.5 drawn from the 1x artwork).
    EXPECT_EQ(scaling->setContentScaleFactor(1.25f), kResultTrue);
    ViewRect size{};
    view->getSize(&size);
    EXPECT_EQ(size.right - size.left, 755);
    EXPECT_EQ(frame.resizes.size(), 2u);
    view->removed();
    scaling->release();
    view->release();
}

}  // namespace
