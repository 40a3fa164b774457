// tarnwell's panel window under the X server: titled with the client and the
// program, showing the very frame the plug-in's panel shows, played through
// its panel (a switch clicked changes the sound as the renderer's --param
// does, keys step through the programs), and closed with the window manager's
// close button, which saves and quits; an X server that goes away saves too.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/parameters.h"
#include "standalone/message_window.h"
#include "standalone/panel_window.h"
#include "tests/host/command.h"
#include "tests/host/test_host.h"
#include "tests/standalone/sound_check.h"
#include "tests/standalone/standalone_kit.h"

// Last: Xlib's macros clash with names above.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "tests/toolkit/x11_screen.h"

namespace standalone_test {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 604, kHeight = 215;

std::vector<Window> childrenOf(Display* display, Window window);

// The top-level window of process `pid`, once the panel is in it (once it
// has `children` windows in it); or 0.
Window findTarnwell(Display* display, pid_t pid, int timeoutMs = 10000, std::size_t children = 1)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        for (Window w : childrenOf(display, DefaultRootWindow(display))) {
            Atom type;
            int format;
            unsigned long count, after;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                                   &data) == Success &&
                data) {
                const long owner = count == 1 ? *reinterpret_cast<long*>(data) : -1;
                XFree(data);
                if (owner == pid && childrenOf(display, w).size() == children)
                    return w;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

std::vector<Window> childrenOf(Display* display, Window window)
{
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, window, &root, &parent, &children, &count);
    std::vector<Window> result(children, children + count);
    if (children)
        XFree(children);
    return result;
}

// The window's title as window managers show it (_NET_WM_NAME, UTF-8).
std::string titleOf(Display* display, Window window)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 256, False,
                           XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return title;
}

// Waits until the title is `expected`; the last title seen.
std::string awaitTitle(Display* display, Window window, const std::string& expected)
{
    std::string title;
    for (int waited = 0; waited < 5000 && (title = titleOf(display, window)) != expected; waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return title;
}

std::string factoryName(int program)
{
    const Engine engine;
    char name[kProgramNameSize];
    engine.programName(program, name);
    return name;
}

// What the plug-in's own panel shows, opened by a host from Tarnwell.so.
std::vector<std::uint32_t> pluginPanel(Display* display)
{
    testhost::RecordingHost host;
    testhost::PluginLibrary library(TARNWELL_PLUGIN_PATH);
    AEffect* effect = library.instantiate(host.callback());
    if (!effect)
        return {};
    testhost::dispatch(effect, effOpen);
    // Playing, as tarnwell plays from its start: past the new instance's lit MIDI light.
    testhost::dispatch(effect, effMainsChanged, 0, 1);
    std::vector<float> silence(512, 0.0f), out[2] = {std::vector<float>(512), std::vector<float>(512)};
    float* in[2] = {silence.data(), silence.data()};
    float* outs[2] = {out[0].data(), out[1].data()};
    for (int block = 0; block < 40; ++block)
        effect->processReplacing(effect, in, outs, 512);
    x11test::HostWindow window(display, 0, 0, kWidth, kHeight);
    testhost::dispatch(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(window.window));
    for (int i = 0; i < 10; ++i) {
        testhost::dispatch(effect, effEditIdle);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(33));
    }
    const auto children = window.children();
    std::vector<std::uint32_t> shot;
    if (children.size() == 1)
        shot = x11test::capture(display, children[0], kWidth, kHeight);
    testhost::dispatch(effect, effEditClose);
    testhost::dispatch(effect, effMainsChanged, 0, 0);
    testhost::closeEffect(effect);
    return shot;
}

class StandalonePanel : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY: the panel's tests need an X server";
        if (jackServer().empty())
            GTEST_SKIP() << "no JACK server at JACK_DEFAULT_SERVER (scripts/test starts one)";
        display = x11test::openWithXTest(nullptr);
        ASSERT_TRUE(display);
        // Scale 1 for both panels, whatever the desktop says.
        setenv("TARNWELL_UI_SCALE", "1", 1);
    }
    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
    }

    // The window manager's close button.
    void closeWindow(Window window)
    {
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = window;
        close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        XSendEvent(display, window, False, NoEventMask, &close);
        XFlush(display);
    }

    // Clicks at (x, y) of the panel until what it shows there changes (a busy
    // machine may start the panel's event loop late); false if it never does.
    bool clickUntilShown(Window panel, int x, int y)
    {
        auto around = [&] {
            std::vector<std::uint32_t> shot = x11test::capture(display, panel, kWidth, kHeight);
            std::vector<std::uint32_t> part;
            for (int dy = -12; dy <= 12 && !shot.empty(); ++dy)
                for (int dx = -10; dx <= 10; ++dx)
                    part.push_back(shot[(y + dy) * kWidth + x + dx]);
            return part;
        };
        const std::vector<std::uint32_t> before = around();
        for (int attempt = 0; attempt < 5; ++attempt) {
            x11test::movePointer(display, panel, x, y);
            x11test::pressButton(display, true);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            x11test::pressButton(display, false);
            for (int waited = 0; waited < 1000; waited += 50) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (around() != before)
                    return true;
            }
        }
        return false;
    }

    Display* display = nullptr;
    testhost::TempFolder folder;
    std::string client = "tarnwell-panel-" + std::to_string(getpid());
};

TEST_F(StandalonePanel, ATitledWindowShowingThePluginsPanelThatClosesCleanly)
{
    Tarnwell t({"--name", client, "--state", folder.file("state")}, {"TARNWELL_UI_SCALE=1"});
    const Window window = findTarnwell(display, t.pid());
    ASSERT_NE(window, 0u) << t.output();

    EXPECT_EQ(titleOf(display, window), "Tarnwell (" + client + ") \u2014 Metal Room");
    Atom* protocols = nullptr;
    int count = 0;
    ASSERT_TRUE(XGetWMProtocols(display, window, &protocols, &count));
    EXPECT_EQ(std::vector<Atom>(protocols, protocols + count),
              std::vector<Atom>{XInternAtom(display, "WM_DELETE_WINDOW", False)});
    XFree(protocols);
    EXPECT_EQ(x11test::windowSize(display, window), std::make_pair(kWidth, kHeight));

    // The same frame, pixel for pixel, as the plug-in's panel: nothing plays yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const auto panels = childrenOf(display, window);
    ASSERT_EQ(panels.size(), 1u);
    const std::vector<std::uint32_t> shown = x11test::capture(display, panels[0], kWidth, kHeight);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(kWidth * kHeight));
    EXPECT_TRUE(shown == pluginPanel(display));

    closeWindow(window);
    EXPECT_EQ(t.wait(), 0) << t.output();
    EngineState saved{};
    EXPECT_TRUE(readStateFile(folder.file("state"), saved));
}

TEST(WindowTitle, NamesTheClientOnlyWhereItIsNotTheUsualOne)
{
    EXPECT_EQ(windowTitle("Tarnwell", "Dark & Long"), "Tarnwell \u2014 Dark & Long");
    EXPECT_EQ(windowTitle("Tarnwell-01", "Dark & Long"), "Tarnwell (Tarnwell-01) \u2014 Dark & Long");
}

// Keys in the window step through the programs, wrapping at the ends, or
// choose one by its number; the title follows, and the last one is kept.
TEST_F(StandalonePanel, KeysStepThroughTheProgramsAndTheTitleFollows)
{
    Tarnwell t({"--name", client, "--state", folder.file("state"), "--program", "0"}, {"TARNWELL_UI_SCALE=1"});
    const Window window = findTarnwell(display, t.pid());
    ASSERT_NE(window, 0u) << t.output();
    ASSERT_EQ(awaitTitle(display, window, windowTitle(client, factoryName(0))), windowTitle(client, factoryName(0)));
    struct Case {
        KeySym key;
        int program;
    };
    const Case cases[] = {
        {XK_Right, 1}, {XK_Right, 2}, {XK_Left, 1}, {XK_7, 7},      {XK_Next, 8},  {XK_Up, 9},
        {XK_Right, 0}, {XK_Prior, 9}, {XK_3, 3},    {XK_KP_Add, 4}, {XK_minus, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(XKeysymToString(c.key));
        // The window has the focus, as a window manager gives it on a click.
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        const KeyCode code = XKeysymToKeycode(display, c.key);
        ASSERT_NE(code, 0);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XFlush(display);
        const std::string expected = windowTitle(client, factoryName(c.program));
        EXPECT_EQ(awaitTitle(display, window, expected), expected);
    }
    closeWindow(window);
    EXPECT_EQ(t.wait(), 0) << t.output();
    EngineState saved{};
    ASSERT_TRUE(readStateFile(folder.file("state"), saved));
    EXPECT_EQ(saved.program, 3);
}

// The X server going away (the session ends, ssh drops) under the panel: the
// settings are saved, one line says why it ended, status 1.
TEST_F(StandalonePanel, ALostDisplaySavesAndQuits)
{
    const std::string name = ":" + std::to_string(300 + getpid() % 500);
    const pid_t xvfb = fork();
    if (xvfb == 0) {
        execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    Display* own = nullptr;
    for (int tries = 0; tries < 100 && !own; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        own = XOpenDisplay(name.c_str());
    }
    ASSERT_TRUE(own) << "no Xvfb at " << name;
    Tarnwell t({"--name", client, "--state", folder.file("state"), "--program", "4"},
               {"DISPLAY=" + name, "TARNWELL_UI_SCALE=1"});
    const Window window = findTarnwell(own, t.pid());
    XCloseDisplay(own);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    ASSERT_NE(window, 0u) << t.output();
    EXPECT_EQ(t.wait(), 1) << t.output();
    EXPECT_EQ(t.output(), "tarnwell: the X display went away; the settings are saved\n");
    EngineState saved{};
    ASSERT_TRUE(readStateFile(folder.file("state"), saved));
    EXPECT_EQ(saved.program, 4);
}

// Started from the desktop without a JACK server, its line goes to a standard
// error nobody reads: a small window says it too, until its Close button or
// the window manager's closes it.
TEST_F(StandalonePanel, WithoutAServerASmallWindowSaysSo)
{
    using L = MessageWindowLayout;
    for (const bool button : {true, false}) {
        SCOPED_TRACE(button ? "its Close button" : "the window manager's close button");
        Tarnwell t({"--state", folder.file("state")},
                   {"JACK_DEFAULT_SERVER=tarnwell-nothing-" + std::to_string(getpid()), "NSM_URL="});
        const Window window = findTarnwell(display, t.pid(), 10000, 0);
        ASSERT_NE(window, 0u) << t.output();
        char* title = nullptr;
        ASSERT_TRUE(XFetchName(display, window, &title));
        EXPECT_STREQ(title, "Tarnwell");
        XFree(title);
        EXPECT_EQ(x11test::windowSize(display, window), std::make_pair(L::kWidth, L::kHeight));
        // Drawn: the button's frame is dark on the light window.
        std::vector<std::uint32_t> shot;
        for (int waited = 0; waited < 5000; waited += 50) {
            shot = x11test::capture(display, window, L::kWidth, L::kHeight);
            if (!shot.empty() && shot[L::kButtonTop * L::kWidth + L::kButtonLeft + 10] == 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_FALSE(shot.empty());
        EXPECT_EQ(shot[L::kButtonTop * L::kWidth + L::kButtonLeft + 10], 0u);
        EXPECT_EQ(shot[5 * L::kWidth + 5], 0xFFFFFFu);
        EXPECT_EQ(t.wait(300), -1) << "it waits to be closed";
        if (button) {
            x11test::movePointer(display, window, L::kButtonLeft + L::kButtonWidth / 2,
                                 L::kButtonTop + L::kButtonHeight / 2);
            x11test::pressButton(display, true);
            x11test::pressButton(display, false);
        } else {
            closeWindow(window);
        }
        EXPECT_EQ(t.wait(), 1) << t.output();
        EXPECT_NE(t.output().find("tarnwell: no JACK server is running"), std::string::npos) << t.output();
        EXPECT_FALSE(fs::exists(folder.file("state")));
    }
}

// Wet Sw clicked off on the panel: the sound is the renderer's with that setting,
// and the setting is kept.
TEST_F(StandalonePanel, PlaysWhatThePanelSets)
{
    EXPECT_TRUE(withoutXruns([&](bool& disturbed) {
        SoundCheck check;
        Tarnwell t({"--name", client, "--state", folder.file("state"), "--program", "0"}, {"TARNWELL_UI_SCALE=1"});
        const Window window = findTarnwell(display, t.pid());
        const auto panels = window ? childrenOf(display, window) : std::vector<Window>();
        if (panels.size() != 1)
            return testing::AssertionFailure() << "no panel window: " << t.output();
        if (!clickUntilShown(panels[0], 516, 190))
            return testing::AssertionFailure() << "the click on Wet Sw did not show";
        const testing::AssertionResult result =
            check.matchesRenderer(client, {"--program", "0", "--param", "Wet Sw=Off"});
        disturbed = check.disturbed();
        closeWindow(window);
        EXPECT_EQ(t.wait(), 0) << t.output();
        return result;
    }));
    EngineState saved{};
    ASSERT_TRUE(readStateFile(folder.file("state"), saved));
    EXPECT_EQ(saved.values[kWetSw], 0.0f);
}

}  // namespace
}  // namespace standalone_test
