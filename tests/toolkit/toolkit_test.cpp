// The toolkit offscreen: bitmaps, what each control draws for its value, the
// frame's idle redrawing exactly what changed, mouse and wheel gestures, the
// modal splash view and the editor base; drawing and gestures at scales 1 and
// 2, and how the scale is chosen.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/panel_layout.h"
#include "resources/inflate_pixels.h"
#include "tests/host/allocation_trap.h"
#include "tests/toolkit/pixels.h"
#include "tests/toolkit/scoped_variable.h"
#include "toolkit/aeffguieditor.h"
#include "toolkit/canimknob.h"
#include "toolkit/cbitmap.h"
#include "toolkit/ccontrollistener.h"
#include "toolkit/cdrawcontext.h"
#include "toolkit/cframe.h"
#include "toolkit/chorizontalslider.h"
#include "toolkit/cmoviebitmap.h"
#include "toolkit/cmoviebutton.h"
#include "toolkit/composite.h"
#include "toolkit/csplashscreen.h"
#include "toolkit/cvumeter.h"
#include "toolkit/editor_host.h"
#include "toolkit/ui_scale.h"

namespace {

// A panel resource number with the width and height its plain picture must have; its @2x picture
// must be twice each.
struct Size {
    int resource, width, height;
};

TEST(CBitmap, EveryPanelImageLoadsWithTheSizeTheLayoutNeedsAndItsPictureAtTwiceTheSize)
{
    // Sizes follow the layout: a strip is its image count times the image height, e.g. 1558 = 41 ×
    // 38 for the knob strip and 2220 = 37 × 60 for the movie strip, and 514 is the splash area
    // from x 90 to the panel's right edge.
    const Size sizes[] = {{10001, panel::kWidth, panel::kHeight},
                          {10002, 40, 1558},
                          {10003, 25, 60},
                          {10004, 17, 26},
                          {10005, 13, 37},
                          {10006, 514, panel::kHeight},
                          {10007, 4, 61},
                          {10008, 4, 61},
                          {10009, 65, 2220},
                          {10010, 109, 37},
                          {10011, 109, 37}};
    for (const Size& s : sizes) {
        // Made with new and released with forget: the bitmap counts references, one for its
        // creator.
        CBitmap* b = new CBitmap(s.resource);
        EXPECT_EQ(b->getWidth(), s.width) << s.resource;
        EXPECT_EQ(b->getHeight(), s.height) << s.resource;
        // Scale 2 must hand out pixels of its own; the pointer check catches a scale-2 request
        // answered with the plain picture.
        const ImageView plain = b->getPicture(1), twice = b->getPicture(2);
        ASSERT_NE(plain.pixels, nullptr) << s.resource;
        EXPECT_EQ(plain.width, s.width) << s.resource;
        EXPECT_EQ(plain.height, s.height) << s.resource;
        ASSERT_NE(twice.pixels, plain.pixels) << s.resource;
        EXPECT_EQ(twice.width, 2 * s.width) << s.resource;
        EXPECT_EQ(twice.height, 2 * s.height) << s.resource;
        // Decoded when the plug-in was built: the same pixels as cairo reads
        // from the committed PNG.
        for (const auto& [picture, suffix] : {std::pair{plain, ""}, std::pair{twice, "@2x"}}) {
            const std::string png =
                std::string(TARNWELL_RESOURCES) + "/bmp" + std::to_string(s.resource) + suffix + ".png";
            cairo_surface_t* read = cairo_image_surface_create_from_png(png.c_str());
            ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS) << png;
            // cairo loads a PNG without alpha as RGB24, whose top byte is unused; forcing it to
            // 0xff lets an opaque pixel compare with the built-in ARGB word.
            const bool opaque = cairo_image_surface_get_format(read) == CAIRO_FORMAT_RGB24;
            int differ = 0;
            for (int y = 0; y < picture.height; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(read) +
                                                                         y * cairo_image_surface_get_stride(read));
                // Mismatches are counted, not stopped at, so a failure reports how many pixels
                // differ.
                for (int x = 0; x < picture.width; ++x)
                    differ += picture.pixels[y * picture.width + x] != (opaque ? row[x] | 0xff000000u : row[x]);
            }
            EXPECT_EQ(differ, 0) << png;
            cairo_surface_destroy(read);
        }
        // Drops the creator's reference, the only one, so the bitmap goes.
        b->forget();
    }
}

TEST(CBitmap, AnUnknownResourceIsEmpty)
{
    // Zero, a negative number and numbers just outside the known range on both sides give a bitmap
    // with no size and no picture at either scale.
    for (int number : {0, -1, 10000, 10012, 99999}) {
        CBitmap* b = new CBitmap(number);
        EXPECT_EQ(b->getWidth(), 0);
        EXPECT_EQ(b->getHeight(), 0);
        EXPECT_EQ(b->getPicture(1).pixels, nullptr);
        EXPECT_EQ(b->getPicture(2).pixels, nullptr);
        b->forget();
    }
}

// The artwork's own stream is checked against the PNGs above; these are the
// streams that must give nothing, so that the panel goes without artwork.
TEST(Artwork, InflatingGivesExactlyTheWordsAskedForOrNothing)
{
    // Five distinct words, among them 0 and all ones, so a lost, added or reordered word changes
    // the result.
    const std::vector<std::uint32_t> words = {0xff102030u, 0x80404040u, 0u, 0xffffffffu, 0x01020304u};
    // compress2 at level 9 packs the 20 bytes; compressBound gives room enough, and length comes
    // back as the size used.
    std::vector<unsigned char> stream(compressBound(words.size() * 4));
    uLongf length = stream.size();
    ASSERT_EQ(compress2(stream.data(), &length, reinterpret_cast<const Bytef*>(words.data()), words.size() * 4, 9),
              Z_OK);
    stream.resize(length);
    std::vector<unsigned char> damaged = stream;
    // Bits flipped in the stream's middle byte; the test expects this stream to be refused.
    damaged[damaged.size() / 2] ^= 0x5a;

    // Asking for exactly the words the stream holds gives them back unchanged.
    EXPECT_EQ(inflatePixels(stream.data(), stream.size(), words.size()), words);
    struct Case {
        const char* what;
        const unsigned char* packed;
        std::size_t bytes, pixels;
    };
    // A stream holding one word more or fewer than asked for is refused whole, not cut or padded;
    // the last case asks for about half the size_t range, more than zlib's counters hold, and must
    // also give nothing.
    const Case cases[] = {
        {"fewer words in the stream", stream.data(), stream.size(), words.size() + 1},
        {"more words in the stream", stream.data(), stream.size(), words.size() - 1},
        {"cut short", stream.data(), stream.size() - 3, words.size()},
        {"damaged", damaged.data(), damaged.size(), words.size()},
        {"no stream", nullptr, 0, words.size()},
        {"more words than zlib counts", stream.data(), stream.size(), ~std::size_t{0} / 2},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(inflatePixels(c.packed, c.bytes, c.pixels).empty()) << c.what;

    // Where the allocation trap exists, a correct stream under noMemory must still come back
    // empty, so a failed allocation shows as no artwork.
    if (allocation_trap::available()) {
        allocation_trap::Watch noMemory(0);
        EXPECT_TRUE(inflatePixels(stream.data(), stream.size(), words.size()).empty());
    }
}

TEST(CBitmap, ControlsHoldReferencesUntilTheFrameGoes)
{
    CBitmap* strip = new CBitmap(10002);
    auto* frame = new CFrame(CRect(0, 0, 100, 100), nullptr, nullptr);
    frame->addView(new CAnimKnob(CRect(0, 0, 40, 38), nullptr, 0, 41, 38, strip, CPoint()));
    frame->addView(new CAnimKnob(CRect(40, 0, 80, 38), nullptr, 1, 41, 38, strip, CPoint()));
    // Three references: the creator's and one from each knob.
    EXPECT_EQ(strip->getNbReference(), 3);
    strip->forget();  // the creator's reference; the knobs keep the bitmap
    EXPECT_EQ(strip->getNbReference(), 2);
    // One idle draws both knobs from the shared bitmap after its creator let go, before the frame
    // goes.
    frame->idle();
    delete frame;  // frees it with the last knob (the sanitizer build's leak check sees it)
}

// A panel-sized frame over the real background, offscreen, at the scale of
// the test's parameter.
class Panel : public ::testing::TestWithParam<int> {
protected:
    // Each test gets a fresh frame at its scale over the real background; the frame's offscreen
    // image is what the pixel checks read.
    void SetUp() override
    {
        background = new CBitmap(10001);
        frame = new CFrame(CRect(0, 0, panel::kWidth, panel::kHeight), nullptr, nullptr);
        frame->setScale(scale());
        frame->setBackground(background);
    }
    int scale() const { return GetParam(); }
    // The frame is deleted before the fixture drops its own background reference.
    void TearDown() override
    {
        delete frame;
        background->forget();
    }
    // The frame owns the view from here on; the typed pointer is handed back for the test to
    // drive.
    template <typename T> T* add(T* view)
    {
        frame->addView(view);
        return view;
    }
    const Image& image() const { return frame->getOffscreen(); }
    CBitmap* background = nullptr;
    CFrame* frame = nullptr;
};

// A control value with the strip image, or for the meter the lit segment count, it must show.
struct ImageCase {
    float value;
    int image;
};

TEST_P(Panel, KnobShowsFloorOfValueTimes40)
{
    CBitmap* strip = new CBitmap(10002);
    const CRect r(110, 40, 150, 78);
    CAnimKnob* knob = add(new CAnimKnob(r, nullptr, 0, 41, 38, strip, CPoint()));
    // 41 images, so the index is floor(value × 40) kept in 0 to 40: 0.024 gives 0.96 → 0, 0.025
    // gives 1, 0.99 gives 39.6 → 39; above 1 shows the last image, and negative or NaN the first.
    const ImageCase cases[] = {{0.0f, 0},  {0.024f, 0}, {0.025f, 1}, {0.5f, 20}, {0.99f, 39},
                               {1.0f, 40}, {1.7f, 40},  {-0.3f, 0},  {NAN, 0}};
    for (const ImageCase& c : cases) {
        knob->setValue(c.value);
        frame->idle();
        EXPECT_EQ(knob->imageIndex(), c.image) << c.value;
        // Checking the index alone would miss a wrong drawing, so the knob's rectangle must equal
        // the background with that image over it, at the fixture's scale.
        EXPECT_TRUE(pixels::showsStripImage(image(), r, background, strip, c.image, 38, scale())) << c.value;
    }
    strip->forget();
}

TEST_P(Panel, MovieBitmapShowsTheNearestImage)
{
    CBitmap* strip = new CBitmap(10009);
    const CRect r(128, 132, 193, 192);
    CMovieBitmap* room = add(new CMovieBitmap(r, nullptr, 0, 37, 60, strip, CPoint()));
    // 37 images, so the nearest is round(value × 36): 0.25 gives 9, 0.0138 gives 0.497 → 0 and
    // 0.0139 gives 0.5004 → 1; values outside 0 to 1 are kept at the ends.
    const ImageCase cases[] = {{0.0f, 0},    {0.25f, 9}, {0.5f, 18}, {0.0138f, 0},
                               {0.0139f, 1}, {1.0f, 36}, {2.0f, 36}, {-1.0f, 0}};
    for (const ImageCase& c : cases) {
        room->setValue(c.value);
        frame->idle();
        EXPECT_EQ(room->imageIndex(), c.image) << c.value;
        EXPECT_TRUE(pixels::showsStripImage(image(), r, background, strip, c.image, 60, scale())) << c.value;
    }
    strip->forget();
}

TEST_P(Panel, SwitchShowsOffOnlyAtZero)
{
    CBitmap* strip = new CBitmap(10003);
    const CRect r(118, 82, 143, 112);
    CMovieButton* sw = add(new CMovieButton(r, nullptr, 1, 30, strip, CPoint()));
    // Every value but exactly zero shows the on image, 0.5 and -1 among them; the last case goes
    // back to 0 to see the switch return to off.
    const ImageCase cases[] = {{0.0f, 0}, {1.0f, 1}, {0.5f, 1}, {-1.0f, 1}, {0.0f, 0}};
    for (const ImageCase& c : cases) {
        sw->setValue(c.value);
        frame->idle();
        EXPECT_TRUE(pixels::showsStripImage(image(), r, background, strip, c.image, 30, scale())) << c.value;
    }
    strip->forget();
}

// A slider style and value with the left edge, in panel pixels, its handle must be drawn at.
struct SliderCase {
    int style;
    float value;
    int handleLeft;
};

TEST_P(Panel, SliderHandleTravelsRangeMinusHandleWidthInTheStylesDirection)
{
    CBitmap* handle = new CBitmap(10005);
    CBitmap* back = new CBitmap(10010);
    const CRect r(255, 122, 364, 159);
    // The handle's left edge moves 109 less its width; with the 13-wide handle that is 96 pixels,
    // so a quarter is 24.
    const int travel = 109 - handle->getWidth();
    // kTop moves the handle right as the value rises and kRight moves it left, so kRight at 0.25
    // sits at 96 − 24 = 72; 3.0 is kept to the end of travel.
    const SliderCase cases[] = {
        {kTop, 0.0f, 255},   {kTop, 1.0f, 255 + travel}, {kTop, 0.25f, 255 + 24},   {kRight, 0.0f, 255 + travel},
        {kRight, 1.0f, 255}, {kRight, 0.25f, 255 + 72},  {kTop, 3.0f, 255 + travel}};
    for (const SliderCase& c : cases) {
        // The style is fixed when the slider is made, so each case builds its slider in a frame of
        // its own that frees it at the end of the iteration.
        CFrame own(CRect(0, 0, panel::kWidth, panel::kHeight), nullptr, nullptr);
        own.setScale(scale());
        own.setBackground(background);
        auto* slider = new CHorizontalSlider(r, nullptr, 5, CPoint(), 109, handle, back, CPoint(), c.style);
        own.addView(slider);
        slider->setValue(c.value);
        own.idle();
        EXPECT_EQ(slider->handleLeft(), c.handleLeft) << c.style << " " << c.value;
        const CRect h(c.handleLeft, 122, c.handleLeft + handle->getWidth(), 159);
        // Expected: the back bitmap over the whole range, then the handle at its left edge on top.
        EXPECT_TRUE(pixels::shows(own.getOffscreen(), r, background, {{back, r, 0, 0}, {handle, h, 0, 0}}, scale()))
            << c.style << " " << c.value;
    }
    handle->forget();
    back->forget();
}

TEST_P(Panel, MeterLightsRoundedSegmentsFromTheBottom)
{
    CBitmap* off = new CBitmap(10007);
    CBitmap* on = new CBitmap(10008);
    const CRect r(461, 40, 465, 101);
    // Nine segments lit from the bottom, round(value × 9) kept in 0 to 9: 0.05 gives 0.45 → 0,
    // 0.06 gives 0.54 → 1, 0.5 gives 4.5 → 5.
    CVuMeter* meter = add(new CVuMeter(r, on, off, 9, kVertical));
    const ImageCase cases[] = {{0.0f, 0}, {0.05f, 0}, {0.06f, 1}, {0.5f, 5}, {0.95f, 9}, {1.0f, 9}, {1.5f, 9}};
    for (const ImageCase& c : cases) {
        meter->setValue(c.value);
        frame->idle();
        EXPECT_EQ(meter->getShownValue(), c.value);  // rising shows at once
        EXPECT_EQ(meter->litSegments(), c.image) << c.value;
        // Top of the lit part: the 61-pixel meter less lit × 61 / 9, rounded; 5 segments give 61 −
        // 33.9 → 27, so the on bitmap shows from y 67 down, read 27 rows into it.
        const int litTop = 40 + static_cast<int>(std::lround(61 - c.image * 61.0 / 9));
        EXPECT_TRUE(pixels::shows(image(), r, background,
                                  {{off, r, 0, 0}, {on, CRect(461, litTop, 465, 101), 0, litTop - 40}}, scale()))
            << c.value;
    }
    off->forget();
    on->forget();
}

TEST_P(Panel, MeterFallsByAtMostTheStepPerRedraw)
{
    CBitmap* off = new CBitmap(10007);
    CBitmap* on = new CBitmap(10008);
    CVuMeter* meter = add(new CVuMeter(CRect(461, 40, 465, 101), on, off, 9, kVertical));
    // Each idle lowers the shown value by at most 0.02 toward a lower set value.
    meter->setDecreaseStepValue(0.02f);
    meter->setValue(1.0f);
    frame->idle();
    meter->setValue(0.0f);
    // From 1 to 0 at 0.02 a redraw takes 50 idles; each of the first 49 redraws one view, showing
    // 1 − 0.02·i with segments rounded from it, e.g. i = 10 shows 0.8 and 7 segments.
    for (int i = 1; i < 50; ++i) {
        EXPECT_EQ(frame->idle(), 1) << i;
        EXPECT_NEAR(meter->getShownValue(), 1.0f - 0.02f * i, 1e-5f) << i;
        EXPECT_EQ(meter->litSegments(), static_cast<int>(std::lround(9 * (1.0 - 0.02 * i)))) << i;
    }
    EXPECT_EQ(frame->idle(), 1);
    EXPECT_EQ(meter->getShownValue(), 0.0f);  // after 50 redraws
    // The shown value has reached the set one, so nothing is left to redraw.
    EXPECT_EQ(frame->idle(), 0);

    // A fall smaller than the step shows at once.
    meter->setValue(0.5f);
    frame->idle();
    meter->setValue(0.49f);
    frame->idle();
    EXPECT_EQ(meter->getShownValue(), 0.49f);
    off->forget();
    on->forget();
}

TEST_P(Panel, IdleRedrawsExactlyTheViewsThatChanged)
{
    CBitmap* strip = new CBitmap(10002);
    CAnimKnob* a = add(new CAnimKnob(CRect(110, 40, 150, 78), nullptr, 0, 41, 38, strip, CPoint()));
    CAnimKnob* b = add(new CAnimKnob(CRect(173, 40, 213, 78), nullptr, 2, 41, 38, strip, CPoint()));
    EXPECT_EQ(frame->idle(), 2);  // the first idle draws the whole panel
    EXPECT_EQ(frame->idle(), 0);
    // Ten changes before one idle make one redraw with the last value: 0.9 × 40 gives image 36.
    for (int i = 0; i < 10; ++i)
        a->setValue(0.1f * i);
    EXPECT_EQ(frame->idle(), 1);
    EXPECT_TRUE(pixels::showsStripImage(image(), a->getViewSize(), background, strip, 36, 38, scale()));
    EXPECT_EQ(frame->idle(), 0);
    b->setValue(b->getValue());  // the same value is no change
    EXPECT_EQ(frame->idle(), 0);
    // redraw marks the view even though its value did not change.
    b->redraw();
    EXPECT_EQ(frame->idle(), 1);
    strip->forget();
}

// Every Panel test runs once at scale 1 and once at scale 2.
INSTANTIATE_TEST_SUITE_P(Scales, Panel, ::testing::Values(1, 2));

TEST(Composite, OverRoundsAsPremultipliedEightBitChannelsAndStopsAt255)
{
    struct Case {
        std::uint32_t src, dst, out;
    };
    const Case cases[] = {
        {0xff102030, 0x80808080, 0xff102030},  // opaque: the source
        {0x00000000, 0x80406080, 0x80406080},  // transparent: the destination
        {0x80402000, 0xffffffff, 0xffbf9f7f},  // 255 * 127 / 255 rounds to 127
        {0x40201000, 0xff102030, 0xff2c2824},  // 16 * 191: t = 3136, 12.25 rounds to 12
        {0x10ff0000, 0xffff0000, 0xffff0000},  // a channel above its alpha stops at 255
    };
    // over works on premultiplied 0xAARRGGBB words: each channel is src + round(dst × (255 − src
    // alpha) / 255), capped at 255; e.g. blue in the fourth case is 0 + round(48 × 191 / 255 =
    // 35.95) = 36 = 0x24.
    for (const Case& c : cases)
        EXPECT_EQ(over(c.src, c.dst), c.out) << std::hex << c.src << " over " << c.dst;
}

// Clip rectangles that overlap still let each pixel be painted once: a
// translucent picture drawn twice as dark would show it.
TEST(Composite, OverlappingClipRectanglesPaintEachPixelOnce)
{
    for (int scale : {1, 2}) {
        CBitmap* background = new CBitmap(10001);
        CBitmap* knob = new CBitmap(10002);
        Image image(panel::kWidth * scale, panel::kHeight * scale);
        CDrawContext context(image, scale);
        context.drawBitmap(background, CRect(0, 0, panel::kWidth, panel::kHeight), CPoint());
        // The three rectangles overlap pairwise and together cover the whole knob rectangle, so
        // the result must equal one plain draw of the image.
        const CRect clip[] = {CRect(110, 40, 125, 78), CRect(112, 40, 150, 60), CRect(112, 55, 150, 78)};
        context.setClip(clip, 3);
        const CRect dest(110, 40, 150, 78);
        // Offset 38 × 5 = 190 rows picks the sixth image of the strip.
        context.drawBitmap(knob, dest, CPoint(0, 38 * 5));
        EXPECT_TRUE(pixels::shows(image, dest, background, {{knob, dest, 0, 38 * 5}}, scale)) << scale;
        knob->forget();
        background->forget();
    }
}

// Records what the controls report and the gestures around it.
struct Recorder : CControlListener {
    // Logs each value report as "value TAG" next to the value, so tests check both the order of
    // events and the numbers.
    void valueChanged(CDrawContext*, CControl* control) override
    {
        events.push_back("value " + std::to_string(control->getTag()));
        values.push_back(control->getValue());
    }
    std::vector<std::string> events;
    std::vector<float> values;
};

// What the editor base asks of its host, in order.
class RecordingEditorHost : public EditorHost {
public:
    // a is the parameter index, or with b the width and height of a resize.
    struct Call {
        std::string what;
        int a, b;
    };
    void beginEdit(int index) override { calls.push_back({"begin", index, 0}); }
    void endEdit(int index) override { calls.push_back({"end", index, 0}); }
    // Like a host that runs the editor's idle from its own idle service.
    void masterIdle() override
    {
        calls.push_back({"idle", 0, 0});
        // Calling the editor's idle back from inside the host's idle is what lets the editor's
        // idle guard be exercised.
        if (editor)
            editor->idle();
    }
    void sizeWindow(int width, int height) override { calls.push_back({"size", width, height}); }
    size_t count(const std::string& what) const
    {
        size_t n = 0;
        for (const Call& c : calls)
            n += c.what == what;
        return n;
    }

    AEffGUIEditor* editor = nullptr;
    std::vector<Call> calls;
};

class GestureEditor : public AEffGUIEditor {
public:
    GestureEditor(EditorHost& host, Recorder* r) : AEffGUIEditor(host), recorder(r)
    {
        rect = CRect(0, 0, panel::kWidth, panel::kHeight);
    }
    // Logs the gesture's start in the same list as the value reports, then passes it on so the
    // host records it too.
    void beginEdit(int index) override
    {
        recorder->events.push_back("begin " + std::to_string(index));
        AEffGUIEditor::beginEdit(index);
    }
    void endEdit(int index) override
    {
        recorder->events.push_back("end " + std::to_string(index));
        AEffGUIEditor::endEdit(index);
    }
    // The editor is handed to the frame, which is how its controls' gestures reach beginEdit and
    // endEdit here.
    void makeFrame() { frame = new CFrame(CRect(0, 0, panel::kWidth, panel::kHeight), nullptr, this); }
    Recorder* recorder;
};

// A panel at the scale of the test's parameter, set as a host sets it; the
// mouse is given in window pixels (at(x, y) is panel pixel x, y).
class Gestures : public ::testing::TestWithParam<int> {
protected:
    // Order of setup: the host learns the editor for its idle callback, the scale is set before
    // the frame is made, and linear knob mode comes before any drag.
    Gestures() : editor(new GestureEditor(host, &recorder))
    {
        host.editor = editor.get();
        editor->setScaleFactor(static_cast<float>(scale()));
        editor->makeFrame();
        editor->setKnobMode(kLinearMode);
        CBitmap* background = new CBitmap(10001);
        frame()->setBackground(background);
        // The frame goes on using the background after this forget, as the pixel checks show.
        background->forget();
        knobStrip = new CBitmap(10002);
        switchStrip = new CBitmap(10003);
        handle = new CBitmap(10005);
        back = new CBitmap(10011);
        splash = new CBitmap(10006);
        knob = add(new CAnimKnob(CRect(110, 40, 150, 78), &recorder, 7, 41, 38, knobStrip, CPoint()));
        sw = add(new CMovieButton(CRect(118, 82, 143, 112), &recorder, 8, 30, switchStrip, CPoint()));
        slider = add(new CHorizontalSlider(CRect(255, 162, 364, 199), &recorder, 4, CPoint(), 109, handle, back,
                                           CPoint(), kRight));
        about = add(new CSplashScreen(CRect(0, 85, 90, 125), &recorder, 99, splash,
                                      CRect(90, 0, panel::kWidth, panel::kHeight), CPoint()));
        // The controls hold their own references, so the fixture's are dropped; the raw pointers
        // stay usable for pixel checks while the frame lives.
        for (CBitmap* b : {knobStrip, switchStrip, handle, back, splash})
            b->forget();
    }
    // Circular knob mode is put back when each test ends.
    ~Gestures() override { editor->setKnobMode(kCircularMode); }
    template <typename T> T* add(T* view)
    {
        editor->getFrame()->addView(view);
        return view;
    }
    CFrame* frame() const { return editor->getFrame(); }
    size_t hostCalls(const std::string& what) const { return host.count(what); }
    int scale() const { return GetParam(); }
    // A panel point in window pixels: at scale 2, panel 130, 60 is window 260, 120.
    CPoint at(int x, int y) const { return CPoint(x * scale(), y * scale()); }

    RecordingEditorHost host;
    Recorder recorder;
    std::unique_ptr<GestureEditor> editor;
    CBitmap *knobStrip, *switchStrip, *handle, *back, *splash;
    CAnimKnob* knob;
    CMovieButton* sw;
    CHorizontalSlider* slider;
    CSplashScreen* about;
};

using Events = std::vector<std::string>;

TEST_P(Gestures, KnobDragIsOneGestureOf200PixelsForTheRangeUpIncreasing)
{
    knob->setValue(0.2f);
    // In linear mode 200 pixels of vertical travel cover the range, so 20 pixels up is +0.1.
    frame()->onMouseDown(at(130, 60), kLButton);
    frame()->onMouseMoved(at(130, 40), kLButton);   // up 20: +0.1
    frame()->onMouseMoved(at(130, 140), kLButton);  // down 100: -0.5, stops at 0
    frame()->onMouseMoved(at(130, 40), kLButton);   // up 100: +0.5
    frame()->onMouseUp(at(130, 40), 0);
    // One begin and one end bracket the whole drag, with one value report per move.
    EXPECT_EQ(recorder.events, (Events{"begin 7", "value 7", "value 7", "value 7", "end 7"}));
    ASSERT_EQ(recorder.values.size(), 3u);
    EXPECT_NEAR(recorder.values[0], 0.3f, 1e-6f);
    EXPECT_EQ(recorder.values[1], 0.0f);
    EXPECT_NEAR(recorder.values[2], 0.5f, 1e-6f);
    EXPECT_EQ(hostCalls("begin"), 1u);
    EXPECT_EQ(hostCalls("end"), 1u);
    EXPECT_EQ(host.calls.front().a, 7);
    // The host is kept serviced while the knob tracks the mouse.
    EXPECT_EQ(hostCalls("idle"), 3u);
}

TEST_P(Gestures, KnobWithShiftIsTenTimesFinerAndCtrlClickResets)
{
    knob->setValue(0.2f);
    frame()->onMouseDown(at(130, 60), kLButton | kShift);
    // With shift, 20 pixels up is 0.1 / 10 = 0.01, so 0.2 becomes 0.21.
    frame()->onMouseMoved(at(130, 40), kLButton | kShift);
    frame()->onMouseUp(at(130, 40), kShift);
    EXPECT_NEAR(knob->getValue(), 0.21f, 1e-6f);
    recorder.events.clear();
    // A control-click sets 0.5 at once, reported as a gesture of its own.
    frame()->onMouseDown(at(130, 60), kLButton | kControl);
    frame()->onMouseUp(at(130, 60), kControl);
    EXPECT_EQ(knob->getValue(), 0.5f);
    EXPECT_EQ(recorder.events, (Events{"begin 7", "value 7", "end 7"}));
}

TEST_P(Gestures, WheelStepsByATenthAsOneGesture)
{
    knob->setValue(0.5f);
    EXPECT_TRUE(frame()->onWheel(at(130, 60), 1.0f, 0));
    EXPECT_NEAR(knob->getValue(), 0.6f, 1e-6f);
    // Each unit of wheel delta is a tenth: −2 takes 0.6 to 0.4, and each wheel event is its own
    // begin, value and end.
    EXPECT_TRUE(frame()->onWheel(at(130, 60), -2.0f, 0));
    EXPECT_NEAR(knob->getValue(), 0.4f, 1e-6f);
    EXPECT_EQ(recorder.events, (Events{"begin 7", "value 7", "end 7", "begin 7", "value 7", "end 7"}));
    // A switch ignores the wheel; so does empty panel.
    EXPECT_FALSE(frame()->onWheel(at(130, 95), 1.0f, 0));
    EXPECT_FALSE(frame()->onWheel(at(5, 5), 1.0f, 0));
    EXPECT_EQ(recorder.events.size(), 6u);
}

TEST_P(Gestures, SwitchClickTogglesBetweenExactlyZeroAndOne)
{
    const float starts[] = {0.0f, 1.0f, 0.5f};
    // 0.5 counts as on, so a click turns it to exactly 0.
    const float after[] = {1.0f, 0.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        sw->setValue(starts[i]);
        frame()->onMouseDown(at(130, 95), kLButton);
        frame()->onMouseUp(at(130, 95), 0);
        EXPECT_EQ(sw->getValue(), after[i]) << starts[i];
    }
    EXPECT_EQ(recorder.events,
              (Events{"begin 8", "value 8", "end 8", "begin 8", "value 8", "end 8", "begin 8", "value 8", "end 8"}));
    // Only the left button works it.
    frame()->onMouseDown(at(130, 95), kRButton);
    EXPECT_EQ(recorder.events.size(), 9u);
}

TEST_P(Gestures, SliderPutsTheHandleUnderTheMouse)
{
    // Low-pass style: the value rises from right to left; the handle is 13 wide.
    frame()->onMouseDown(at(255 + 6, 180), kLButton);  // handle at the left end
    // Clicking 6 pixels in centres the 13-wide handle on the mouse with its left edge at 255, the
    // end where this style's value is 1.
    EXPECT_EQ(slider->getValue(), 1.0f);
    // 48 pixels on is half of the 96-pixel travel, so 0.5.
    frame()->onMouseMoved(at(255 + 6 + 48, 180), kLButton);  // halfway
    EXPECT_EQ(slider->getValue(), 0.5f);
    // Past the right end the value is kept at 0.
    frame()->onMouseMoved(at(500, 180), kLButton);  // beyond the right end
    EXPECT_EQ(slider->getValue(), 0.0f);
    frame()->onMouseUp(at(500, 180), 0);
    EXPECT_EQ(recorder.events, (Events{"begin 4", "value 4", "value 4", "value 4", "end 4"}));
}

TEST_P(Gestures, SplashShowsModallyAndHidesOnTheNextClickWithoutEditing)
{
    frame()->idle();
    // A click on the splash view's small rectangle opens it: it becomes the modal view and takes
    // the large rectangle.
    frame()->onMouseDown(at(40, 100), kLButton);
    frame()->onMouseUp(at(40, 100), 0);
    EXPECT_EQ(about->getValue(), 1.0f);
    EXPECT_EQ(frame()->getModalView(), about);
    EXPECT_EQ(about->getViewSize(), CRect(90, 0, panel::kWidth, panel::kHeight));
    frame()->idle();
    CBitmap* background = new CBitmap(10001);
    EXPECT_TRUE(pixels::shows(frame()->getOffscreen(), CRect(90, 0, panel::kWidth, panel::kHeight), background,
                              {{splash, CRect(90, 0, panel::kWidth, panel::kHeight), 0, 0}}, scale()));

    // Meanwhile the mouse reaches only the picture, and a changing value
    // under it does not draw over it.
    frame()->onMouseDown(at(40, 100), kLButton);
    // While the splash is modal, a wheel over the knob is not taken.
    EXPECT_FALSE(frame()->onWheel(at(130, 60), 1.0f, 0));
    EXPECT_EQ(about->getValue(), 1.0f);
    // The knob's new value does not show while the splash covers it.
    knob->setValue(0.9f);
    frame()->idle();
    EXPECT_TRUE(pixels::shows(frame()->getOffscreen(), CRect(90, 0, panel::kWidth, panel::kHeight), background,
                              {{splash, CRect(90, 0, panel::kWidth, panel::kHeight), 0, 0}}, scale()));

    frame()->onMouseDown(at(130, 95), kLButton);  // on the picture, over the switch
    // The closing click is not passed on, so the switch under it stays off.
    EXPECT_EQ(about->getValue(), 0.0f);
    EXPECT_EQ(sw->getValue(), 0.0f);
    EXPECT_EQ(frame()->getModalView(), nullptr);
    EXPECT_EQ(about->getViewSize(), CRect(0, 85, 90, 125));
    // After closing, one idle redraws what the splash covered: the knob shows 0.9 as image 36, and
    // bare panel shows only the background.
    frame()->idle();
    EXPECT_TRUE(
        pixels::showsStripImage(frame()->getOffscreen(), knob->getViewSize(), background, knobStrip, 36, 38, scale()));
    EXPECT_TRUE(pixels::shows(frame()->getOffscreen(), CRect(300, 0, 360, 40), background, {}, scale()));
    background->forget();

    // The splash reports only its own value, on opening and on closing, with no begin or end, so
    // the host hears of no edit.
    EXPECT_EQ(recorder.events, (Events{"value 99", "value 99"}));
    EXPECT_EQ(hostCalls("begin"), 0u);
}

TEST_P(Gestures, EditorBaseHandsOutItsRectAndGuardsIdleInsideDoIdleStuff)
{
    // getRect is in window pixels: the panel's size times the scale.
    EXPECT_EQ(editor->getRect(), CRect(0, 0, panel::kWidth * scale(), panel::kHeight * scale()));
    // The host calls idle back from audioMasterIdle: the guard makes that a no-op.
    knob->setValue(0.3f);
    frame()->idle();
    knob->setValue(0.8f);
    host.calls.clear();
    editor->doIdleStuff();
    // doIdleStuff services the host exactly once per call.
    EXPECT_EQ(host.count("idle"), 1u);
    EXPECT_EQ(frame()->idle(), 1);  // the knob was still waiting: the inner idle did nothing
}

TEST_P(Gestures, EveryWindowPixelOfAControlAndNoOtherReachesIt)
{
    const CRect window = toWindow(sw->getViewSize(), scale());
    struct Press {
        CPoint where;
        bool hits;
    };
    // A control's window rectangle includes its left and top and excludes its right and bottom;
    // each side is tried on both sides of its edge.
    const Press presses[] = {
        {{window.left, window.top}, true},          {{window.right - 1, window.bottom - 1}, true},
        {{window.left - 1, window.top + 5}, false}, {{window.right, window.top + 5}, false},
        {{window.left + 5, window.top - 1}, false}, {{window.left + 5, window.bottom}, false},
    };
    for (const Press& p : presses) {
        sw->setValue(0.0f);
        frame()->onMouseDown(p.where, kLButton);
        frame()->onMouseUp(p.where, 0);
        EXPECT_EQ(sw->getValue(), p.hits ? 1.0f : 0.0f) << p.where.x << "," << p.where.y;
    }
}

TEST_P(Gestures, AHostScaleChangeWhileOpenRedrawsAtItAndResizesOnce)
{
    frame()->idle();
    // The other of the two scales: 3 − 1 = 2, 3 − 2 = 1.
    const int other = 3 - scale();
    for (int i = 0; i < 2; ++i)  // the same scale again changes nothing
        EXPECT_TRUE(editor->setScaleFactor(static_cast<float>(other)));
    EXPECT_EQ(frame()->getScale(), other);
    ASSERT_EQ(hostCalls("size"), 1u);
    const RecordingEditorHost::Call& resize = host.calls.back();
    EXPECT_EQ(resize.a, panel::kWidth * other);
    EXPECT_EQ(resize.b, panel::kHeight * other);
    // The offscreen image is rebuilt at the new scale.
    EXPECT_EQ(frame()->getOffscreen().width(), panel::kWidth * other);
    EXPECT_EQ(frame()->getOffscreen().height(), panel::kHeight * other);

    knob->setValue(0.9f);
    frame()->idle();
    CBitmap* background = new CBitmap(10001);
    EXPECT_TRUE(
        pixels::showsStripImage(frame()->getOffscreen(), knob->getViewSize(), background, knobStrip, 36, 38, other));
    EXPECT_TRUE(pixels::shows(frame()->getOffscreen(), CRect(300, 0, 360, 40), background, {}, other));
    background->forget();
    // The mouse is given in window pixels of the new scale: 130, 95 at that scale lands on the
    // switch.
    frame()->onMouseDown(CPoint(130 * other, 95 * other), kLButton);
    EXPECT_EQ(sw->getValue(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Scales, Gestures, ::testing::Values(1, 2));

// A host scale and the two variables' values, with the scale that must be chosen from them.
struct ScaleCase {
    double host;
    const char* tarnwell;  // TARNWELL_UI_SCALE, null for unset
    const char* gdk;       // GDK_SCALE
    double scale;
};

// The X server's part (Xft.dpi and the screen) is tested with real servers in
// x11_panel_test; here there is no display.
TEST(Scale, FirstValidSourceWinsWithinOneToFour)
{
    // DISPLAY stays unset for the whole test, so no X server is consulted.
    const ScopedVariable noDisplay("DISPLAY", nullptr);
    // Sources are tried in order: the host's value, TARNWELL_UI_SCALE, GDK_SCALE, then 1; the
    // first that is a number above 0 wins and is kept to 1 to 4, so host NaN and "2x" are passed
    // over for GDK_SCALE 3, while infinity, "nan" and "inf" all fail and give 1.
    const ScaleCase cases[] = {
        {2.0, "3", "1", 2.0},
        {0.0, "1.5", "2", 1.5},
        {0.0, nullptr, "2", 2.0},
        {0.0, nullptr, nullptr, 1.0},
        {1.25, nullptr, nullptr, 1.25},
        // What is not a number above 0 is passed over.
        {NAN, "2x", "3", 3.0},
        {-1.0, "", "2", 2.0},
        {INFINITY, "nan", "inf", 1.0},
        {0.0, "0", "-2", 1.0},
        // Beyond the limits.
        {0.5, nullptr, nullptr, 1.0},
        {10.0, nullptr, nullptr, 4.0},
        {0.0, "100", nullptr, 4.0},
    };
    for (const ScaleCase& c : cases) {
        const ScopedVariable tarnwell("TARNWELL_UI_SCALE", c.tarnwell);
        const ScopedVariable gdk("GDK_SCALE", c.gdk);
        EXPECT_EQ(chooseScale(c.host), c.scale)
            << c.host << " " << (c.tarnwell ? c.tarnwell : "-") << " " << (c.gdk ? c.gdk : "-");
    }
}

TEST(Scale, WindowAndPanelPixelsAtAFractionalScale)
{
    // Rectangles that meet on the panel meet in the window, without overlap.
    EXPECT_EQ(toWindow(CRect(110, 40, 150, 78), 1.25), CRect(138, 50, 188, 98));
    // Window edges round half up: 110 × 1.25 = 137.5 gives 138, and the shared edge 150 gives
    // 187.5 → 188 in both rectangles, so they meet; 173 × 1.25 = 216.25 gives 216.
    EXPECT_EQ(toWindow(CRect(150, 40, 173, 78), 1.25), CRect(188, 50, 216, 98));
    EXPECT_EQ(toWindow(CRect(0, 0, panel::kWidth, panel::kHeight), 1.25), CRect(0, 0, 755, 269));
    // A window point maps to the panel pixel under it by flooring: 187 / 1.25 = 149.6 gives 149,
    // the knob's last column, and 188 gives 150.4 → 150; a window rectangle floors its left and
    // top and rounds its right and bottom up, so 137..189 gives 109..152.
    EXPECT_EQ(toPanel(CPoint(187, 97), 1.25), CPoint(149, 77));
    EXPECT_EQ(toPanel(CPoint(188, 50), 1.25), CPoint(150, 40));
    // The panel rectangle behind a window rectangle covers all of it.
    EXPECT_EQ(toPanel(CRect(137, 49, 189, 99), 1.25), CRect(109, 39, 152, 80));
}

}  // namespace
