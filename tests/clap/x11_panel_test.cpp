// The panel of Tarnwell.clap embedded as a CLAP host embeds it: created,
// scaled, given the host's X11 window, idled by the host's timers and its
// descriptors, worked with XTest's pointer. Its pixels are the VST 2 panel's,
// byte for byte; a drag reaches the host as a gesture; the host's changes move
// the controls. Skips without an X server (scripts/test runs one).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "clap/abi/gui.h"
#include "clap/abi/params.h"
#include "clap/abi/presets.h"
#include "editor/panel_layout.h"
#include "engine/parameters.h"
#include "hosts/clap/instance.h"
#include "tests/clap/main_loop.h"
#include "tests/clap/vst_reference.h"
#include "tests/host/loaded_plugin.h"
#include "tests/toolkit/scoped_variable.h"
// Last: Xlib's macros clash with names above.
#include "tests/toolkit/x11_screen.h"

namespace claptest {
namespace {

using x11test::HostWindow;
using Pixels = std::vector<std::uint32_t>;

// The threads of this process now.
std::size_t threadCount()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// Where two frames of the given width differ: nothing when they are the same.
std::string differences(const Pixels& a, const Pixels& b, int width)
{
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    std::size_t count = 0, first = 0;
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i]) {
            ++count;
            first = i;
        }
    if (count == 0)
        return "";
    return std::to_string(count) + " pixels differ, the first at (" + std::to_string(first % width) + ", " +
           std::to_string(first / width) + ")";
}

// What a change to the VST 2 panel's effect is: a program, or parameter values.
struct VstPanelSettings {
    int program = 0;
    std::vector<std::pair<int, float>> parameters;
};

// The VST 2 panel of the same build at the host's scale, shown in a host
// window of its own, idled at about 30 Hz, read back.
Pixels vstPanel(Display* display, float scale, const VstPanelSettings& settings, std::pair<int, int>& size)
{
    testhost::LoadedPlugin vst(TARNWELL_VST_PATH);
    if (!vst.ok())
        return {};
    vst.dispatch(effVendorSpecific, vstFourCC('P', 'r', 'e', 'S'), vstFourCC('A', 'e', 'C', 's'), nullptr, scale);
    ERect* rect = nullptr;
    vst.dispatch(effEditGetRect, 0, 0, &rect);
    size = {rect->right - rect->left, rect->bottom - rect->top};
    HostWindow window(display, 0, 0, size.first, size.second);
    const auto idleFor = [&](int milliseconds) {
        for (int t = 0; t < milliseconds; t += 33) {
            vst.dispatch(effEditIdle);
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
        }
    };
    // Changed while open, as the CLAP panel is: at a scale between whole
    // numbers the parts redrawn show at the edges what a whole redraw would not.
    vst.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window.window));
    idleFor(200);
    vst.dispatch(effSetProgram, 0, settings.program);
    for (auto [index, value] : settings.parameters)
        vst.setParameter(index, value);
    idleFor(200);
    const auto children = window.children();
    Pixels shown = children.size() == 1 ? x11test::capture(display, children[0], size.first, size.second) : Pixels();
    vst.dispatch(effEditClose);
    return shown;
}

class ClapPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(library.ok()) << library.error();
        ASSERT_TRUE(instance.ok());
        gui = instance.extension<clap_plugin_gui>(kClapExtGui);
        ASSERT_NE(gui, nullptr);
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY: the panel's tests need an X server";
        display = x11test::openWithXTest(nullptr);
        if (!display)
            GTEST_SKIP() << "cannot open the X display with XTEST";
    }
    // The panel goes before the host's window it lies in, as hosts close it.
    void TearDown() override
    {
        if (created)
            gui->destroy(plugin());
        window.reset();
        EXPECT_TRUE(host.timers().empty()) << "a timer outlived the panel";
        EXPECT_TRUE(host.fds().empty()) << "a descriptor outlived the panel";
        EXPECT_EQ(host.violations(), std::vector<std::string>{});
        if (display)
            XCloseDisplay(display);
    }
    const clap_plugin* plugin() const { return instance.plugin(); }

    // In a host window of the given size, in the host's order: create,
    // scale, size, parent, show.
    void open(std::pair<int, int> windowSize, double scale)
    {
        window = std::make_unique<HostWindow>(display, 0, 0, windowSize.first, windowSize.second);
        ASSERT_TRUE(gui->is_api_supported(plugin(), kClapWindowApiX11, false));
        ASSERT_TRUE(created = gui->create(plugin(), kClapWindowApiX11, false));
        ASSERT_TRUE(gui->set_scale(plugin(), scale));
        EXPECT_FALSE(gui->can_resize(plugin()));
        const clap_window parent{kClapWindowApiX11, {window->window}};
        ASSERT_TRUE(gui->set_parent(plugin(), &parent));
        ASSERT_TRUE(gui->show(plugin()));
    }
    std::pair<int, int> size() const
    {
        std::uint32_t width = 0, height = 0;
        EXPECT_TRUE(gui->get_size(plugin(), &width, &height));
        return {static_cast<int>(width), static_cast<int>(height)};
    }
    Pixels shown()
    {
        XSync(display, False);
        const auto children = window->children();
        EXPECT_EQ(children.size(), 1u);
        const auto [width, height] = size();
        return children.size() == 1 ? x11test::capture(display, children[0], width, height) : Pixels();
    }
    void moveTo(int x, int y) { x11test::movePointer(display, window->window, x, y); }
    void button(bool down) { x11test::pressButton(display, down); }
    // The Pre-Delay knob dragged 40 pixels up at a user's pace, the loop running.
    void dragPreDelayUp()
    {
        moveTo(130, 60);
        button(true);
        loop.runFor(100, 3);
        for (int y = 55; y >= 20; y -= 5) {
            moveTo(130, y);
            loop.runFor(33);
        }
        button(false);
        loop.runFor(100, 3);
    }
    double value(int index) const
    {
        double v = -1.0;
        instance.extension<clap_plugin_params>(kClapExtParams)->get_value(plugin(), index, &v);
        return v;
    }

    ScopedVariable noForcedScale{"TARNWELL_UI_SCALE", nullptr};
    ClapLibrary library{pluginPath()};
    TestHost host;
    Instance instance{library, host};
    MainLoop loop{host, instance.plugin()};
    const clap_plugin_gui* gui = nullptr;
    Display* display = nullptr;
    std::unique_ptr<HostWindow> window;
    bool created = false;
};

TEST_F(ClapPanel, EmbeddedOnlyInX11AtAFixedSize)
{
    const clap_plugin* p = plugin();
    EXPECT_FALSE(gui->is_api_supported(p, kClapWindowApiX11, true));
    EXPECT_FALSE(gui->is_api_supported(p, kClapWindowApiWin32, false));
    EXPECT_FALSE(gui->is_api_supported(p, "wayland", true));
    EXPECT_FALSE(gui->is_api_supported(p, nullptr, false));
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE(gui->get_preferred_api(p, &api, &floating));
    EXPECT_STREQ(api, "x11");
    EXPECT_FALSE(floating);

    // Nothing before create, and no floating window.
    std::uint32_t width = 0, height = 0;
    EXPECT_FALSE(gui->get_size(p, &width, &height));
    EXPECT_FALSE(gui->set_scale(p, 2.0));
    EXPECT_FALSE(gui->create(p, kClapWindowApiX11, true));
    EXPECT_FALSE(gui->create(p, "cocoa", false));

    ASSERT_TRUE(created = gui->create(p, kClapWindowApiX11, false));
    EXPECT_FALSE(gui->create(p, kClapWindowApiX11, false)) << "a second create";
    for (double scale : {0.0, -1.0, std::nan("")})
        EXPECT_FALSE(gui->set_scale(p, scale)) << scale;
    ASSERT_TRUE(gui->set_scale(p, 1.0));
    EXPECT_EQ(size(), std::make_pair(panel::kWidth, panel::kHeight));
    EXPECT_FALSE(gui->can_resize(p));
    clap_gui_resize_hints hints;
    EXPECT_FALSE(gui->get_resize_hints(p, &hints));
    width = 800, height = 100;
    ASSERT_TRUE(gui->adjust_size(p, &width, &height));
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(604u, 215u));
    EXPECT_FALSE(gui->set_size(p, 800, 100));
    EXPECT_TRUE(gui->set_size(p, panel::kWidth, panel::kHeight));
    EXPECT_FALSE(gui->set_transient(p, nullptr));

    // A parent the panel cannot embed in.
    EXPECT_FALSE(gui->set_parent(p, nullptr));
    const clap_window win32{kClapWindowApiWin32, {0}};
    EXPECT_FALSE(gui->set_parent(p, &win32));
    EXPECT_TRUE(host.timers().empty());

    gui->destroy(p);
    ASSERT_TRUE(created = gui->create(p, kClapWindowApiX11, false)) << "create after destroy";
}

TEST_F(ClapPanel, CreateFailsCleanlyWithoutADisplayOrTimers)
{
    {
        const ScopedVariable noDisplay("DISPLAY", nullptr);
        EXPECT_FALSE(gui->create(plugin(), kClapWindowApiX11, false));
    }
    {
        const ScopedVariable noServer("DISPLAY", ":65000");
        EXPECT_FALSE(gui->create(plugin(), kClapWindowApiX11, false));
    }
    TestHost timerless;
    timerless.withhold(kClapExtTimerSupport);
    Instance other(library, timerless);
    ASSERT_TRUE(other.ok());
    const auto* otherGui = other.extension<clap_plugin_gui>(kClapExtGui);
    EXPECT_FALSE(otherGui->create(other.plugin(), kClapWindowApiX11, false));
    EXPECT_EQ(timerless.violations(), std::vector<std::string>{});
    EXPECT_EQ(host.count(HostCall::registerTimer), 0);
}

struct ScaleCase {
    double scale;
    std::pair<int, int> size;
};

void PrintTo(const ScaleCase& c, std::ostream* os)
{
    *os << c.scale << "x";
}

class ClapPanelAtScale : public ClapPanel, public ::testing::WithParamInterface<ScaleCase> { };

// Opened, then given program 6 by the host's preset browser: the controls
// move on the next idles, and the window shows what the VST 2 panel shows.
TEST_P(ClapPanelAtScale, ShowsTheVst2PanelsPixels)
{
    const ScaleCase c = GetParam();
    open(c.size, c.scale);
    EXPECT_EQ(size(), c.size);
    loop.runFor(200, 6);
    const auto children = window->children();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(x11test::windowSize(display, children[0]), c.size);
    // Its idle is the host's: a timer at about 30 Hz and the X connection.
    ASSERT_EQ(host.timers().size(), 1u);
    EXPECT_EQ(host.timers().begin()->second, 33u);
    ASSERT_EQ(host.fds().size(), 1u);
    EXPECT_EQ(host.fds().begin()->second, kClapPosixFdRead);
    EXPECT_GT(loop.timerCalls(), 3);

    const auto* presets = instance.extension<clap_plugin_preset_load>(kClapExtPresetLoad);
    ASSERT_TRUE(presets->from_location(plugin(), kClapPresetLocationPlugin, nullptr, "6"));
    loop.runFor(200, 6);
    const Pixels clap = shown();
    gui->destroy(plugin());
    created = false;
    window.reset();

    std::pair<int, int> vstSize;
    const Pixels vst = vstPanel(display, static_cast<float>(c.scale), {6, {}}, vstSize);
    EXPECT_EQ(vstSize, c.size);
    ASSERT_EQ(vst.size(), static_cast<std::size_t>(c.size.first) * c.size.second);
    EXPECT_EQ(differences(clap, vst, c.size.first), "") << "the CLAP panel against the VST 2 panel";
}

// From 1.5 on the panel draws the twice-as-large artwork.
INSTANTIATE_TEST_SUITE_P(Scales, ClapPanelAtScale,
                         ::testing::Values(ScaleCase{1.0, {panel::kWidth, panel::kHeight}}, ScaleCase{1.5, {906, 323}},
                                           ScaleCase{2.0, {2 * panel::kWidth, 2 * panel::kHeight}}));

// The host's changes arrive as events, in a flush while inactive and in
// process while active; the panel shows them as the VST 2 panel shows the
// same values.
TEST_F(ClapPanel, TheHostsChangesMoveTheControls)
{
    open({panel::kWidth, panel::kHeight}, 1.0);
    loop.runFor(100, 3);
    const auto* params = instance.extension<clap_plugin_params>(kClapExtParams);
    OutputEvents out;
    EventList flushed;
    flushed.paramValue(0, kBitRotSw, 1.0).paramValue(0, kRoomSize, 0.9).paramValue(0, kPreDelay, 0.75);
    params->flush(plugin(), flushed.list(), out.list());
    ASSERT_TRUE(instance.activate(44100.0, 1, 512));
    Stereo silence(256);
    instance.render(silence, {256}, {{0, EventList().paramValue(10, kHPFilter, 0.5).paramValue(20, kMode, 1.0)}});
    loop.runFor(200, 6);
    const Pixels clap = shown();

    std::pair<int, int> vstSize;
    const Pixels vst = vstPanel(
        display, 1.0f,
        {0, {{kBitRotSw, 1.0f}, {kRoomSize, 0.9f}, {kPreDelay, 0.75f}, {kHPFilter, 0.5f}, {kMode, 1.0f}}}, vstSize);
    ASSERT_EQ(vst.size(), clap.size());
    EXPECT_EQ(differences(clap, vst, panel::kWidth), "") << "the controls do not show the host's values";
    EXPECT_EQ(out.size(), 0u) << "the panel told the host of the host's own changes";
}

// A knob dragged and a switch clicked: the engine has the values at once, the
// host hears each as a gesture with its values in the next flush, and no
// thread was started for any of it.
TEST_F(ClapPanel, TheUsersGesturesReachTheHost)
{
    const std::size_t threadsBefore = threadCount();
    open({panel::kWidth, panel::kHeight}, 1.0);
    loop.runFor(200, 6);
    EXPECT_EQ(threadCount(), threadsBefore) << "the panel started a thread";

    const double knobBefore = value(kPreDelay);
    dragPreDelayUp();
    EXPECT_NEAR(value(kPreDelay), knobBefore + 0.2, 1e-5);
    EXPECT_GT(loop.fdCalls(), 0) << "the X connection was never reported";

    std::vector<PushedEvent> told = loop.flushed();
    ASSERT_GE(told.size(), 3u);
    EXPECT_EQ(told.front(), (PushedEvent{kClapEventParamGestureBegin, kPreDelay, 0.0, kClapEventIsLive}));
    EXPECT_EQ(told.back(), (PushedEvent{kClapEventParamGestureEnd, kPreDelay, 0.0, kClapEventIsLive}));
    for (std::size_t i = 1; i + 1 < told.size(); ++i) {
        EXPECT_EQ(told[i].type, kClapEventParamValue) << i;
        EXPECT_EQ(told[i].id, kPreDelay) << i;
        if (i > 1) {
            EXPECT_GE(told[i].value, told[i - 1].value) << i;
        }
    }
    EXPECT_EQ(told[told.size() - 2].value, value(kPreDelay));

    // While active, the next process tells the host.
    ASSERT_TRUE(instance.activate(44100.0, 1, 512));
    ASSERT_TRUE(instance.startProcessing());
    loop.forget();
    const int flushesAsked = host.count(HostCall::paramsRequestFlush);
    moveTo(330, 95);  // Bit Rot's switch
    button(true);
    loop.runFor(100, 3);
    button(false);
    loop.runFor(100, 3);
    EXPECT_GT(host.count(HostCall::paramsRequestFlush), flushesAsked);
    EXPECT_EQ(value(kBitRotSw), 1.0);
    Stereo audio(64);
    const float* in[2] = {audio.left.data(), audio.right.data()};
    float* outs[2] = {audio.left.data(), audio.right.data()};
    OutputEvents pushed;
    instance.process(in, outs, 64, EventList(), &pushed);
    EXPECT_EQ(parameterEventsOf(pushed), (std::vector<PushedEvent>{
                                             {kClapEventParamGestureBegin, kBitRotSw, 0.0, kClapEventIsLive},
                                             {kClapEventParamValue, kBitRotSw, 1.0, kClapEventIsLive},
                                             {kClapEventParamGestureEnd, kBitRotSw, 0.0, kClapEventIsLive},
                                         }));
    EXPECT_EQ(pushed.problems(), std::vector<std::string>{});
    pushed.clear();
    instance.process(in, outs, 64, EventList(), &pushed);
    EXPECT_EQ(pushed.size(), 0u) << "told twice";
    EXPECT_EQ(threadCount(), threadsBefore);
}

// The panel worked on the main thread while the audio thread processes with
// the host's automation, as during playback: the host hears the whole gesture
// from process, the panel follows the automation, and ThreadSanitizer finds no
// race between the two.
TEST_F(ClapPanel, WorkedDuringProcessing)
{
    open({panel::kWidth, panel::kHeight}, 1.0);
    ASSERT_TRUE(instance.activate(44100.0, 1, 512));
    ASSERT_TRUE(instance.startProcessing());
    loop.runFor(100, 3);

    std::atomic<bool> stop{false};
    OutputEvents pushed;
    std::thread driver([&] {
        instance.audio().run([&] {
            const Stereo input = burst(512, 512);
            Stereo output(512);
            const float* in[2] = {input.left.data(), input.right.data()};
            float* out[2] = {output.left.data(), output.right.data()};
            for (int block = 0; !stop; ++block) {
                EventList automation;
                automation.paramValue(block % 512, kRoomSize, (block % 11) / 10.0);
                instance.processHere(in, out, 512, automation, &pushed);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    });
    const double before = value(kPreDelay);
    dragPreDelayUp();
    stop = true;
    driver.join();

    EXPECT_NEAR(value(kPreDelay), before + 0.2, 1e-5);
    std::vector<PushedEvent> told = parameterEventsOf(pushed);
    ASSERT_GE(told.size(), 3u);
    EXPECT_EQ(told.front().type, kClapEventParamGestureBegin);
    EXPECT_EQ(told.back().type, kClapEventParamGestureEnd);
    EXPECT_EQ(told[told.size() - 2].value, value(kPreDelay));
    for (const PushedEvent& event : told)
        EXPECT_EQ(event.id, static_cast<clap_id>(kPreDelay));
    EXPECT_EQ(pushed.problems(), std::vector<std::string>{});
}

// The host's scale changes while the panel is open: the panel takes the new
// size and asks the host to resize its window once.
TEST_F(ClapPanel, AScaleChangeWhileOpenAsksTheHostToResize)
{
    open({panel::kWidth, panel::kHeight}, 1.0);
    loop.runFor(100, 3);
    ASSERT_TRUE(gui->set_scale(plugin(), 2.0));
    ASSERT_TRUE(gui->set_scale(plugin(), 2.0));
    EXPECT_EQ(host.count(HostCall::guiRequestResize), 1);
    EXPECT_EQ(size(), std::make_pair(2 * panel::kWidth, 2 * panel::kHeight));
    loop.runFor(100, 3);
    const auto children = window->children();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(x11test::windowSize(display, children[0]), std::make_pair(2 * panel::kWidth, 2 * panel::kHeight));
}

}  // namespace
}  // namespace claptest
