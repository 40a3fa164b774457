// The panel as an LV2 UI in a host made with suil, Debian's UI host library,
// in a real X window: it embeds itself in the host's window, asks for its
// size, writes no port when it opens, writes the port of a knob the mouse
// drags (XTest), and follows the control and meter ports the host reports.
// A screenshot is kept. Skips without an X server (scripts/test runs one).
#include <cairo.h>
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <suil/suil.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/parameters.h"
#include "engine/program.h"
#include "lv2/ports.h"

// Last: Xlib's macros (None, Bool, Status) clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

constexpr int kWidth = 604, kHeight = 215;

struct Written {
    std::uint32_t port;
    float value;
};

class Lv2Panel : public ::testing::Test {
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
        int a, b, c, d;
        if (!XTestQueryExtension(display, &a, &b, &c, &d))
            GTEST_SKIP() << "the X server has no XTEST";
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 30, 30, 2 * kWidth, 2 * kHeight, 0, 0, 0);
        XMapRaised(display, window);
        XSync(display, False);
        host = suil_host_new(&Lv2Panel::write, &Lv2Panel::portIndex, nullptr, nullptr);
        open(0.0f);
    }

    // The panel in the host's window; scale > 0: the host gives it as ui:scaleFactor.
    void open(float scale)
    {
        if (instance)
            suil_instance_free(instance);
        const LV2_Feature parent = {LV2_UI__parent, reinterpret_cast<void*>(window)};
        const LV2_Feature idle = {LV2_UI__idleInterface, nullptr};
        LV2UI_Resize resizing = {this, &Lv2Panel::resize};
        const LV2_Feature resize = {LV2_UI__resize, &resizing};
        LV2_URID_Map mapping = {this, &Lv2Panel::map};
        const LV2_Feature map = {LV2_URID__map, &mapping};
        const LV2_Options_Option options[] = {{LV2_OPTIONS_INSTANCE, 0, mapping.map(this, LV2_UI__scaleFactor),
                                               sizeof scale, mapping.map(this, LV2_ATOM__Float), &scale},
                                              {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
        const LV2_Feature optionsFeature = {LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
        const LV2_Feature* plain[] = {&parent, &idle, &resize, nullptr};
        const LV2_Feature* scaled[] = {&parent, &idle, &resize, &map, &optionsFeature, nullptr};
        const LV2_Feature* const* features = scale > 0.0f ? scaled : plain;
        const std::string bundle = std::string(TARNWELL_LV2_PATH) + "/Tarnwell.lv2/";
        instance = suil_instance_new(host, this, LV2_UI__X11UI, kPluginUri, kUiUri, LV2_UI__X11UI, bundle.c_str(),
                                     (bundle + "tarnwell_ui.so").c_str(), features);
        ASSERT_NE(instance, nullptr);
        idleInterface =
            static_cast<const LV2UI_Idle_Interface*>(suil_instance_extension_data(instance, LV2_UI__idleInterface));
        ASSERT_NE(idleInterface, nullptr);

        // As hosts do: every control port's value, after the panel opened.
        for (int index = 0; index < kNumParams; ++index)
            portEvent(static_cast<std::uint32_t>(index), unitsOf(index, kFactoryPrograms[0].values[index]));
        idleFor(300);
    }

    void TearDown() override
    {
        if (instance)
            suil_instance_free(instance);
        if (host)
            suil_host_free(host);
        if (display && window) {
            XDestroyWindow(display, window);
            XSync(display, False);
        }
    }

    static void write(SuilController controller, std::uint32_t port, std::uint32_t size, std::uint32_t protocol,
                      const void* buffer)
    {
        float value = 0.0f;
        if (protocol == 0 && size == sizeof value)
            std::memcpy(&value, buffer, sizeof value);
        static_cast<Lv2Panel*>(controller)->written.push_back({port, value});
    }
    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& uris = static_cast<Lv2Panel*>(handle)->uris;
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return static_cast<LV2_URID>(i + 1);
        uris.emplace_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }
    static std::uint32_t portIndex(SuilController, const char* symbol)
    {
        for (int index = 0; index < kNumParams; ++index) {
            if (std::strcmp(kParameters[index].symbol, symbol) == 0)
                return static_cast<std::uint32_t>(index);
        }
        return LV2UI_INVALID_PORT_INDEX;
    }
    static int resize(LV2UI_Feature_Handle handle, int width, int height)
    {
        static_cast<Lv2Panel*>(handle)->size = {width, height};
        return 0;
    }

    void portEvent(std::uint32_t port, float value)
    {
        suil_instance_port_event(instance, port, sizeof value, 0, &value);
    }
    // The host's idle calls at about 30 Hz.
    void idleFor(int milliseconds)
    {
        for (int t = 0; t < milliseconds; t += 33) {
            idleInterface->idle(suil_instance_get_handle(instance));
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
        }
    }
    void moveTo(int x, int y)
    {
        int rx, ry;
        Window child;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rx, &ry, &child);
        XTestFakeMotionEvent(display, -1, rx, ry, CurrentTime);
        XFlush(display);
    }
    void button(bool down)
    {
        XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
        XFlush(display);
    }
    Window panelWindow() const
    {
        return static_cast<Window>(reinterpret_cast<std::uintptr_t>(suil_instance_get_widget(instance)));
    }
    // The panel's pixels in a rectangle.
    std::vector<unsigned long> pixels(int x, int y, int w, int h)
    {
        std::vector<unsigned long> out;
        XImage* image = XGetImage(display, panelWindow(), x, y, w, h, AllPlanes, ZPixmap);
        if (!image)
            return out;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                out.push_back(XGetPixel(image, i, j) & 0xffffff);
        XDestroyImage(image);
        return out;
    }

    Display* display = nullptr;
    Window window = 0;
    SuilHost* host = nullptr;
    SuilInstance* instance = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    std::vector<Written> written;
    std::pair<int, int> size;
    std::vector<std::string> uris;
};

TEST_F(Lv2Panel, OpensInTheHostsWindowWithoutWritingAPort)
{
    EXPECT_TRUE(written.empty()) << written.size() << " writes, the first to port " << written.front().port;
    EXPECT_EQ(size, std::make_pair(kWidth, kHeight));
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(display, panelWindow(), &a));
    EXPECT_EQ(a.width, kWidth);
    EXPECT_EQ(a.map_state, IsViewable);
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    XQueryTree(display, panelWindow(), &root, &parent, &children, &n);
    if (children)
        XFree(children);
    EXPECT_EQ(parent, window);
}

// A host that scales plug-in panels gives the scale as ui:scaleFactor: the
// panel asks for twice its size and its window has it.
TEST_F(Lv2Panel, TheHostsScaleFactorSizesThePanel)
{
    open(2.0f);
    EXPECT_EQ(size, std::make_pair(2 * kWidth, 2 * kHeight));
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(display, panelWindow(), &a));
    EXPECT_EQ(a.width, 2 * kWidth);
    EXPECT_EQ(a.height, 2 * kHeight);
    EXPECT_TRUE(written.empty());
}

TEST_F(Lv2Panel, ADraggedKnobWritesItsPortInRealUnits)
{
    // The room-size knob, 40 pixels up: a fifth of its range.
    moveTo(193, 60);
    button(true);
    idleFor(100);
    for (int y = 55; y >= 20; y -= 5) {
        moveTo(193, y);
        idleFor(33);
    }
    button(false);
    idleFor(100);
    ASSERT_FALSE(written.empty());
    for (const Written& w : written)
        EXPECT_EQ(w.port, static_cast<std::uint32_t>(kRoomSize));
    EXPECT_NEAR(written.back().value, unitsOf(kRoomSize, 0.25f + 0.2f), 1e-5f);
}

TEST_F(Lv2Panel, PortEventsMoveTheControlsAndMeters)
{
    struct Case {
        const char* what;
        std::uint32_t port;
        float value;
        int x, y, w, h;  // where it shows
    };
    const Case cases[] = {
        {"low-pass slider to 500 Hz", kLPFilter, 500.0f, 255, 162, 109, 37},
        {"wet level knob to -20 dB", kWetLevel, -20.0f, 496, 131, 40, 38},
        {"mode switch to Hold", kMode, 1.0f, 413, 175, 25, 30},
        {"input meter", kInputPeakL, 0.4f, 461, 40, 4, 61},
        {"MIDI light", kMidiActivity, 1.0f, 416, 7, 17, 13},
    };
    for (const Case& c : cases) {
        const auto before = pixels(c.x, c.y, c.w, c.h);
        portEvent(c.port, c.value);
        idleFor(200);
        EXPECT_NE(pixels(c.x, c.y, c.w, c.h), before) << c.what;
    }
    // Shown, not written back.
    EXPECT_TRUE(written.empty());

    // The panel as the host shows it now.
    XImage* shot = XGetImage(display, panelWindow(), 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    ASSERT_NE(shot, nullptr);
    cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    unsigned char* data = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            reinterpret_cast<std::uint32_t*>(data + y * stride)[x] = XGetPixel(shot, x, y) & 0xffffff;
    cairo_surface_mark_dirty(png);
    EXPECT_EQ(cairo_surface_write_to_png(png, LV2_PANEL_SCREENSHOT), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(png);
    XDestroyImage(shot);
}

}  // namespace
