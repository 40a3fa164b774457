// The panel in a real X window, as a host opens it: the plug-in loaded from
// its .so, the editor opened in a top-level window of the test, idled at about
// 30 Hz, and worked with synthetic mouse events from XTest; at scale 1 and 2,
// with the scale from the host, the environment, the X resources or the
// screen's resolution. Skips without an X server (scripts/test runs one).
#include <cairo.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editor/panel_layout.h"
#include "engine/parameters.h"
#include "tests/host/test_host.h"
#include "tests/toolkit/scoped_variable.h"
#include "toolkit/cbitmap.h"

// Last: Xlib's macros (None, Bool, Status) clash with names above.
#include <X11/Xatom.h>

#include "tests/toolkit/x11_screen.h"

namespace {

using x11test::HostWindow;

// An X server of the test's own at 192 dpi, for as long as the object lives.
// Xvfb picks a free display and writes its number and a newline to a pipe,
// which stays open meanwhile: a closed pipe is fatal to the server.
class ServerAt192Dpi {
public:
    ServerAt192Dpi()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-dpi", "192", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        pipeEnd = fds[0];
        std::string number;
        pollfd p{pipeEnd, POLLIN, 0};
        char c = 0;
        while (pid > 0 && poll(&p, 1, 10000) == 1 && read(pipeEnd, &c, 1) == 1 && c != '\n')
            number += c;
        if (c == '\n' && !number.empty())
            name = ":" + number;
    }
    ~ServerAt192Dpi()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (pipeEnd >= 0)
            close(pipeEnd);
    }
    std::string name;  // empty when it did not start

private:
    pid_t pid = -1;
    int pipeEnd = -1;
};

// Xft.dpi in the X server's resources for as long as the object lives, as
// xrdb would set it.
class XftDpiResource {
public:
    XftDpiResource(Display* d, const char* dpi) : display(d)
    {
        const char* old = XResourceManagerString(display);
        had = old != nullptr;
        if (had)
            saved = old;
        const std::string resources = saved + "Xft.dpi:\t" + dpi + "\n";
        set(resources);
    }
    ~XftDpiResource()
    {
        if (had)
            set(saved);
        else
            XDeleteProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER);
        XSync(display, False);
    }

private:
    void set(const std::string& resources)
    {
        XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources.c_str()), static_cast<int>(resources.size()));
        XSync(display, False);
    }
    Display* display;
    std::string saved;
    bool had = false;
};

class X11Panel : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY: the X window tests need an X server";
        display = open(nullptr);
        if (!display)
            GTEST_SKIP() << "cannot open the X display with XTEST";
        ASSERT_TRUE(plugin.isLoaded()) << plugin.error();
    }
    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
    }
    static Display* open(const char* name) { return x11test::openWithXTest(name); }

    AEffect* instantiate()
    {
        AEffect* e = plugin.instantiate(host.callback());
        if (e)
            testhost::dispatch(e, effOpen);
        return e;
    }
    // Runs every open editor's idle at about 30 Hz for the given time.
    void idleFor(std::vector<AEffect*> effects, int milliseconds)
    {
        for (int t = 0; t < milliseconds; t += 33) {
            for (AEffect* e : effects)
                testhost::dispatch(e, effEditIdle);
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
        }
    }
    void moveTo(const HostWindow& w, int x, int y) { x11test::movePointer(display, w.window, x, y); }
    void button(bool down) { x11test::pressButton(display, down); }
    void click(AEffect* effect, const HostWindow& w, int x, int y)
    {
        moveTo(w, x, y);
        button(true);
        idleFor({effect}, 100);
        button(false);
        idleFor({effect}, 100);
    }
    std::vector<testhost::HostCall> gestures() const
    {
        std::vector<testhost::HostCall> out;
        for (const auto& c : host.calls())
            if (c.opcode == audioMasterBeginEdit || c.opcode == audioMasterAutomate || c.opcode == audioMasterEndEdit)
                out.push_back(c);
        return out;
    }
    // The size the editor asks for, as effEditGetRect gives it.
    static std::pair<int, int> editorSize(AEffect* effect)
    {
        ERect* r = nullptr;
        testhost::dispatch(effect, effEditGetRect, 0, 0, &r);
        return r ? std::make_pair(r->right - r->left, r->bottom - r->top) : std::make_pair(0, 0);
    }
    std::pair<int, int> windowSize(Window window) const { return x11test::windowSize(display, window); }
    // Opens the panel at the size it asks for, clicks the bit-rot switch at
    // its place at scale, and closes it again.
    void opensAtScaleAndTakesAClick(AEffect* effect, int scale, const char* what)
    {
        const auto size = editorSize(effect);
        EXPECT_EQ(size, std::make_pair(panel::kWidth * scale, panel::kHeight * scale)) << what;
        HostWindow w(display, 20, 20, size.first, size.second);
        testhost::dispatch(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(w.window));
        idleFor({effect}, 300);
        const auto children = w.children();
        ASSERT_EQ(children.size(), 1u) << what;
        EXPECT_EQ(windowSize(children[0]), size) << what;
        click(effect, w, 330 * scale, 95 * scale);
        EXPECT_EQ(effect->getParameter(effect, kBitRotSw), 1.0f) << what;
        testhost::dispatch(effect, effEditClose);
    }

    // The desktop's scale comes from the X server unless these say otherwise.
    ScopedVariable noForcedScale{"TARNWELL_UI_SCALE", nullptr};
    ScopedVariable noGdkScale{"GDK_SCALE", nullptr};
    Display* display = nullptr;
    testhost::RecordingHost host;
    testhost::PluginLibrary plugin{TARNWELL_PLUGIN_PATH};
};

// Sets the panel's scale as hosts that scale plug-in windows do.
void setHostScale(AEffect* effect, float scale)
{
    testhost::dispatch(effect, effVendorSpecific, vstFourCC('P', 'r', 'e', 'S'), vstFourCC('A', 'e', 'C', 's'), nullptr,
                       scale);
}

// The host sees one gesture on the control tagged tag: begin, automation, end.
void expectGesture(const std::vector<testhost::HostCall>& calls, VstInt32 tag, const char* what)
{
    ASSERT_GE(calls.size(), 3u) << what;
    EXPECT_EQ(calls.front().opcode, audioMasterBeginEdit) << what;
    EXPECT_EQ(calls.back().opcode, audioMasterEndEdit) << what;
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].index, tag) << what;
        if (i > 0 && i + 1 < calls.size()) {
            EXPECT_EQ(calls[i].opcode, audioMasterAutomate) << what;
        }
    }
}

// The panel at the scale of the test's parameter, which the host sets.
class X11PanelAtScale : public X11Panel, public ::testing::WithParamInterface<int> {
protected:
    int scale() const { return GetParam(); }
};

TEST_P(X11PanelAtScale, OpensAChildWindowThatTakesTheMouse)
{
    const int s = scale();
    AEffect* effect = instantiate();
    ASSERT_NE(effect, nullptr);
    setHostScale(effect, static_cast<float>(s));
    EXPECT_EQ(editorSize(effect), std::make_pair(panel::kWidth * s, panel::kHeight * s));
    HostWindow w(display, 20, 20, panel::kWidth * s, panel::kHeight * s);
    testhost::dispatch(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(w.window));
    idleFor({effect}, 300);

    const auto children = w.children();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(windowSize(children[0]), std::make_pair(panel::kWidth * s, panel::kHeight * s));
    XWindowAttributes a;
    XGetWindowAttributes(display, children[0], &a);
    EXPECT_EQ(a.map_state, IsViewable);

    // Bit-rot switch: one click.
    host.clear();
    click(effect, w, 330 * s, 95 * s);
    expectGesture(gestures(), kBitRotSw, "switch");
    EXPECT_EQ(effect->getParameter(effect, kBitRotSw), 1.0f);

    // Pre-delay knob: a drag 40 panel pixels up.
    host.clear();
    const float knobBefore = effect->getParameter(effect, kPreDelay);
    moveTo(w, 130 * s, 60 * s);
    button(true);
    idleFor({effect}, 100);
    for (int y = 55; y >= 20; y -= 5) {
        moveTo(w, 130 * s, y * s);
        idleFor({effect}, 33);
    }
    button(false);
    idleFor({effect}, 100);
    expectGesture(gestures(), kPreDelay, "knob");
    EXPECT_NEAR(effect->getParameter(effect, kPreDelay), knobBefore + 0.2f, 1e-5f);

    // High-pass slider: press, then drag the handle to the middle.
    host.clear();
    moveTo(w, 270 * s, 140 * s);
    button(true);
    idleFor({effect}, 100);
    moveTo(w, (255 + 6 + 48) * s, 140 * s);
    idleFor({effect}, 100);
    button(false);
    idleFor({effect}, 100);
    expectGesture(gestures(), kHPFilter, "slider");
    EXPECT_NEAR(effect->getParameter(effect, kHPFilter), 0.5f, 1e-6f);

    // A screenshot of the panel, compared loosely with the background image:
    // same size, and the plain panel below the name shows the artwork as drawn
    // at this scale.
    idleFor({effect}, 100);
    const int width = panel::kWidth * s, height = panel::kHeight * s;
    const std::vector<std::uint32_t> shot = x11test::capture(display, children[0], width, height);
    ASSERT_EQ(shot.size(), static_cast<std::size_t>(width) * height);
    cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    unsigned char* data = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<uint32_t*>(data + y * stride)[x] = shot[y * width + x];
    cairo_surface_mark_dirty(png);
    EXPECT_EQ(cairo_surface_write_to_png(png, s == 1 ? PANEL_SCREENSHOT : PANEL_SCREENSHOT_2X), CAIRO_STATUS_SUCCESS);
    CBitmap* background = new CBitmap(10001);
    const ImageView bg = background->getPicture(s);
    int same = 0, total = 0;
    for (int y = 130 * s; y < height; ++y)
        for (int x = 0; x < 95 * s; ++x) {
            const uint32_t want = bg.pixels[y * bg.width + x] & 0xffffff;
            same += shot[y * width + x] == want;
            ++total;
        }
    EXPECT_GT(same, total * 99 / 100);
    background->forget();
    cairo_surface_destroy(png);

    // Close and reopen: one fresh child again.
    testhost::dispatch(effect, effEditClose);
    XSync(display, False);
    EXPECT_TRUE(w.children().empty());
    testhost::dispatch(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(w.window));
    idleFor({effect}, 100);
    EXPECT_EQ(w.children().size(), 1u);
    testhost::dispatch(effect, effEditClose);
    testhost::closeEffect(effect);
}

INSTANTIATE_TEST_SUITE_P(Scales, X11PanelAtScale, ::testing::Values(1, 2));

TEST_F(X11Panel, TheDesktopsScaleSizesThePanel)
{
    {
        const ScopedVariable forced("TARNWELL_UI_SCALE", "2");
        AEffect* effect = instantiate();
        ASSERT_NE(effect, nullptr);
        opensAtScaleAndTakesAClick(effect, 2, "TARNWELL_UI_SCALE=2");
        testhost::closeEffect(effect);
    }
    {
        const XftDpiResource dpi(display, "192");
        AEffect* effect = instantiate();
        ASSERT_NE(effect, nullptr);
        opensAtScaleAndTakesAClick(effect, 2, "Xft.dpi: 192");
        testhost::closeEffect(effect);
    }
    {
        const ServerAt192Dpi server;
        ASSERT_FALSE(server.name.empty()) << "Xvfb -dpi 192 did not start";
        Display* shared = display;
        display = open(server.name.c_str());
        ASSERT_NE(display, nullptr);
        {
            const ScopedVariable onServer("DISPLAY", server.name.c_str());
            AEffect* effect = instantiate();
            ASSERT_NE(effect, nullptr);
            opensAtScaleAndTakesAClick(effect, 2, "Xvfb -dpi 192");
            testhost::closeEffect(effect);
        }
        XCloseDisplay(display);
        display = shared;
    }
}

TEST_F(X11Panel, AHostScaleChangeWhileOpenResizesThePanelOnce)
{
    AEffect* effect = instantiate();
    ASSERT_NE(effect, nullptr);
    setHostScale(effect, 1.0f);
    HostWindow w(display, 20, 20, panel::kWidth, panel::kHeight);
    testhost::dispatch(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(w.window));
    idleFor({effect}, 200);
    host.clear();
    setHostScale(effect, 2.0f);
    setHostScale(effect, 2.0f);
    ASSERT_EQ(host.count(audioMasterSizeWindow), 1u);
    EXPECT_EQ(host.calls().back().index, 2 * panel::kWidth);
    EXPECT_EQ(host.calls().back().value, 2 * panel::kHeight);
    XResizeWindow(display, w.window, 2 * panel::kWidth, 2 * panel::kHeight);  // as the host does when asked
    idleFor({effect}, 200);
    const auto children = w.children();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(windowSize(children[0]), std::make_pair(2 * panel::kWidth, 2 * panel::kHeight));
    EXPECT_EQ(editorSize(effect), std::make_pair(2 * panel::kWidth, 2 * panel::kHeight));
    click(effect, w, 425 * 2, 45 * 2);  // MIDI hold
    EXPECT_EQ(effect->getParameter(effect, kMHoldSw), 1.0f);
    testhost::dispatch(effect, effEditClose);
    testhost::closeEffect(effect);
}

TEST_F(X11Panel, TwoInstancesOpenAtOnceEachTakeTheirOwnClicks)
{
    AEffect* first = instantiate();
    AEffect* second = instantiate();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    setHostScale(first, 1.0f);
    setHostScale(second, 1.0f);
    HostWindow a(display, 10, 10, panel::kWidth, panel::kHeight);
    HostWindow b(display, 10, 300, panel::kWidth, panel::kHeight);
    testhost::dispatch(first, effEditOpen, 0, 0, reinterpret_cast<void*>(a.window));
    testhost::dispatch(second, effEditOpen, 0, 0, reinterpret_cast<void*>(b.window));
    idleFor({first, second}, 300);
    EXPECT_EQ(a.children().size(), 1u);
    EXPECT_EQ(b.children().size(), 1u);

    moveTo(b, 425, 45);  // MIDI hold of the second panel
    button(true);
    idleFor({first, second}, 100);
    button(false);
    idleFor({first, second}, 100);
    EXPECT_EQ(second->getParameter(second, kMHoldSw), 1.0f);
    EXPECT_EQ(first->getParameter(first, kMHoldSw), 0.0f);
    for (const auto& c : gestures())
        EXPECT_EQ(c.effect, second);

    testhost::dispatch(first, effEditClose);
    idleFor({second}, 100);
    EXPECT_EQ(b.children().size(), 1u);
    testhost::dispatch(second, effEditClose);
    testhost::closeEffect(first);
    testhost::closeEffect(second);
}

// A host's own X error handler: it counts the errors of the host's connection.
std::atomic<int> hostErrors{0};
int countHostError(Display*, XErrorEvent*)
{
    ++hostErrors;
    return 0;
}

// The host destroys its window, and with it the panel's, before it closes the
// panel: the panel's requests then fail, and Xlib's default handler would end
// the host (and this test, with "BadWindow" or "BadDrawable" in its output).
// The panel goes on without its window, closes cleanly, and leaves the host's
// handler in place, Xlib's own or one the host installed; another panel on
// another thread goes on as before.
TEST_F(X11Panel, AHostThatDestroysItsWindowFirstKeepsRunningAndItsErrorHandler)
{
    for (const XErrorHandler hostHandler : {XErrorHandler{nullptr}, XErrorHandler{countHostError}}) {
        const char* what = hostHandler ? "the host's handler" : "Xlib's handler";
        const XErrorHandler before = XSetErrorHandler(hostHandler);
        const XErrorHandler installed = XSetErrorHandler(hostHandler);  // Xlib's own for null
        hostErrors = 0;
        AEffect* orphan = instantiate();
        AEffect* other = instantiate();
        ASSERT_NE(orphan, nullptr);
        ASSERT_NE(other, nullptr);
        setHostScale(orphan, 1.0f);
        setHostScale(other, 1.0f);
        auto doomed = std::make_unique<HostWindow>(display, 10, 10, panel::kWidth, panel::kHeight);
        HostWindow kept(display, 10, 300, panel::kWidth, panel::kHeight);
        testhost::dispatch(orphan, effEditOpen, 0, 0, reinterpret_cast<void*>(doomed->window));
        testhost::dispatch(other, effEditOpen, 0, 0, reinterpret_cast<void*>(kept.window));
        idleFor({orphan, other}, 200);
        const Window destroyed = doomed->window;
        doomed.reset();

        // Changes the orphan must draw, and a scale change it must resize
        // for, while the other panel idles on a thread of its own.
        orphan->setParameter(orphan, kRoomSize, 0.9f);
        orphan->setParameter(orphan, kBitRotSw, 1.0f);
        std::atomic<bool> stop{false};
        std::thread otherIdle([&] {
            while (!stop) {
                testhost::dispatch(other, effEditIdle);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        for (int i = 0; i < 10; ++i) {
            testhost::dispatch(orphan, effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        setHostScale(orphan, 2.0f);
        testhost::dispatch(orphan, effEditIdle);
        testhost::dispatch(orphan, effEditClose);
        // Opening on the window that is gone gives no panel, and no end either.
        testhost::dispatch(orphan, effEditOpen, 0, 0, reinterpret_cast<void*>(destroyed));
        testhost::dispatch(orphan, effEditIdle);
        testhost::dispatch(orphan, effEditClose);
        stop = true;
        otherIdle.join();
        EXPECT_EQ(hostErrors, 0) << what << ": the panel's errors reached it";

        // The other panel still takes clicks.
        click(other, kept, 425, 45);  // MIDI hold
        EXPECT_EQ(other->getParameter(other, kMHoldSw), 1.0f) << what;
        if (hostHandler) {
            // And the host's handler still gets the host's own errors.
            XMapWindow(display, destroyed);
            XSync(display, False);
            EXPECT_EQ(hostErrors, 1) << what;
        }
        EXPECT_EQ(XSetErrorHandler(before), installed) << what;
        testhost::dispatch(other, effEditClose);
        testhost::closeEffect(orphan);
        testhost::closeEffect(other);
    }
}

}  // namespace
