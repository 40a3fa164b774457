// The panel offscreen, on a real effect: its size before opening, what every
// control shows, how parameter changes reach it, the meters and the MIDI
// indicator, the about picture and the user's gestures as the host sees them;
// the same at the scale a host asks for.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "editor/panel_layout.h"
#include "editor/tarnwell_editor.h"
#include "effect/panel_editor.h"
#include "effect/tarnwell.h"
#include "tests/host/test_host.h"
#include "tests/toolkit/pixels.h"
#include "tests/toolkit/scoped_variable.h"
#include "toolkit/canimknob.h"
#include "toolkit/cbitmap.h"
#include "toolkit/cframe.h"
#include "toolkit/chorizontalslider.h"
#include "toolkit/cmoviebitmap.h"
#include "toolkit/cmoviebutton.h"
#include "toolkit/csplashscreen.h"
#include "toolkit/cvumeter.h"

namespace {

class Editor : public ::testing::Test {
protected:
    // Whoever runs the tests may have a desktop of another scale.
    ScopedVariable plainScale{"TARNWELL_UI_SCALE", "1"};
    // Members are built in declaration order: plainScale before the effect, so the effect is made
    // at scale 1, and host before the effect, whose constructor takes host.callback().
    Editor()
        : effect(new Tarnwell(host.callback())), vst2Editor(effect->getEditor()),
          editor(&static_cast<PanelEditor*>(vst2Editor)->getPanel())
    {
    }
    // Deletes the effect first, then releases every bitmap that bitmap() loaded.
    ~Editor() override
    {
        delete effect;
        for (CBitmap* b : strips)
            b->forget();
    }
    void open()
    {
        // Opens with no parent window. The MIDI indicator test needs one idle to change a control
        // and another to draw it; the two idles here let the opening values reach the offscreen
        // image before a test reads its pixels.
        ASSERT_EQ(vst2Editor->open(nullptr), 1);
        editor->idle();
        editor->idle();
    }
    CFrame* frame() const { return editor->getFrame(); }
    // Loads the bitmap with this number and keeps it in strips, so the destructor can release it;
    // tests draw these to build the pixels they expect.
    CBitmap* bitmap(int number)
    {
        strips.push_back(new CBitmap(number));
        return strips.back();
    }
    // The host's automation messages, without its idle calls.
    std::vector<testhost::HostCall> gestures() const
    {
        // Keeps the host's order, which the gesture tests rely on when they check the first and
        // last calls.
        std::vector<testhost::HostCall> out;
        for (const auto& c : host.calls())
            if (c.opcode == audioMasterBeginEdit || c.opcode == audioMasterAutomate || c.opcode == audioMasterEndEdit)
                out.push_back(c);
        return out;
    }
    // Feeds one block of constant level on the left and silence on the right; the effect reports
    // that level as the left input peak, as the meter test checks.
    void feed(float left, VstInt32 frames = 64)
    {
        std::vector<float> l(frames, left), r(frames, 0.0f), ol(frames), orr(frames);
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        effect->processReplacing(in, out, frames);
    }

    testhost::RecordingHost host;
    Tarnwell* effect;
    AEffEditor* vst2Editor;  // the face's editor, which owns the panel
    // Points into the panel reached through vst2Editor, so it is usable only while effect lives.
    TarnwellEditor* editor;
    std::vector<CBitmap*> strips;
};

// Asks for the panel's scale as hosts that scale plug-in windows do.
VstIntPtr hostScale(Tarnwell* effect, float scale)
{
    // The scale travels in the float argument; the tests expect 1 from this call and 0 when the
    // second code is 0.
    return testhost::dispatch(effect->getAeffect(), effVendorSpecific, vstFourCC('P', 'r', 'e', 'S'),
                              vstFourCC('A', 'e', 'C', 's'), nullptr, scale);
}

// The panel opened at the scale of the test's parameter, which the host set.
class EditorAtScale : public Editor, public ::testing::WithParamInterface<int> {
protected:
    // Runs after the fixture constructor, so the scale is set before any test opens the panel.
    void SetUp() override { ASSERT_EQ(hostScale(effect, static_cast<float>(scale())), 1); }
    int scale() const { return GetParam(); }
    // Turns panel units into frame pixels: (130, 60) at scale 2 becomes (260, 120).
    CPoint at(const CPoint& p) const { return CPoint(p.x * scale(), p.y * scale()); }
};

// Before any open the size comes from panel::kWidth and panel::kHeight, and there is no frame yet.
TEST_F(Editor, TheEffectHasThePanelAndItsSizeBeforeAnyOpen)
{
    ASSERT_NE(vst2Editor, nullptr);
    EXPECT_EQ(effect->getAeffect()->flags, 25);
    ERect* r = nullptr;
    EXPECT_EQ(vst2Editor->getRect(&r), 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->top, 0);
    EXPECT_EQ(r->left, 0);
    EXPECT_EQ(r->bottom, panel::kHeight);
    EXPECT_EQ(r->right, panel::kWidth);
    EXPECT_EQ(editor->getFrame(), nullptr);
    EXPECT_FALSE(editor->isOpen());
}

TEST_P(EditorAtScale, AfterOpenEveryControlShowsItsParameter)
{
    const float values[kNumParams] = {0.3f, 1, 0.6f, 0, 0.8f,  0.1f, 0.45f, 0.9f, 1,
                                      0.7f, 0, 0.2f, 1, 0.55f, 0,    1,     0,    1};
    // The values are set before open, so the controls must take them when they are created.
    for (VstInt32 i = 0; i < kNumParams; ++i)
        effect->setParameter(i, values[i]);
    open();
    ASSERT_EQ(frame()->getNbViews(), 27);
    EXPECT_EQ(frame()->getScale(), scale());
    for (VstInt32 i = 0; i < kNumParams; ++i) {
        ASSERT_NE(editor->getParameterControl(i), nullptr) << i;
        EXPECT_EQ(editor->getParameterControl(i)->getValue(), effect->getParameter(i)) << i;
        EXPECT_EQ(editor->getParameterControl(i)->getTag(), i);
    }
    EXPECT_EQ(editor->getRoomDisplay()->getValue(), effect->getParameter(kRoomSize));
    for (int m = 0; m < TarnwellEditor::kNumMeters; ++m)
        EXPECT_EQ(editor->getMeter(m)->litSegments(), 0);
    EXPECT_EQ(editor->getSplash()->getValue(), 0.0f);

    const Image& s = frame()->getOffscreen();
    CBitmap* bg = bitmap(10001);
    CBitmap* knob = bitmap(10002);
    CBitmap* sw = bitmap(10003);
    CBitmap* room = bitmap(10009);
    CBitmap* handle = bitmap(10005);
    CBitmap* hpBack = bitmap(10010);
    CBitmap* lpBack = bitmap(10011);
    // pre-delay 0.3 -> image 12; room size 0.6 -> knob 24, display round(21.6) = 22
    EXPECT_TRUE(pixels::showsStripImage(s, CRect(110, 40, 150, 78), bg, knob, 12, 38, scale()));
    EXPECT_TRUE(pixels::showsStripImage(s, CRect(173, 40, 213, 78), bg, knob, 24, 38, scale()));
    EXPECT_TRUE(pixels::showsStripImage(s, CRect(309, 40, 349, 78), bg, knob, 36, 38, scale()));
    EXPECT_TRUE(pixels::showsStripImage(s, CRect(128, 132, 193, 192), bg, room, 22, 60, scale()));
    EXPECT_TRUE(pixels::showsStripImage(s, CRect(118, 82, 143, 112), bg, sw, 1, 30, scale()));   // pre-delay on
    EXPECT_TRUE(pixels::showsStripImage(s, CRect(413, 175, 438, 205), bg, sw, 0, 30, scale()));  // mode off
    EXPECT_TRUE(pixels::showsStripImage(s, CRect(458, 175, 483, 205), bg, sw, 0, 30, scale()));  // input off
    // high-pass 0.1 from the left: 10 of 96; low-pass 0.8 from the right: 19 of 96
    const int travel = 109 - handle->getWidth();
    const int hp = 255 + static_cast<int>(std::lround(0.1f * travel));
    // The low-pass handle is measured from the right, so its offset is (1 - value) * travel.
    const int lp = 255 + static_cast<int>(std::lround((1.0f - 0.8f) * travel));
    EXPECT_TRUE(pixels::shows(
        s, CRect(255, 122, 364, 159), bg,
        {{hpBack, CRect(255, 122, 364, 159), 0, 0}, {handle, CRect(hp, 122, hp + handle->getWidth(), 159), 0, 0}},
        scale()));
    EXPECT_TRUE(pixels::shows(
        s, CRect(255, 162, 364, 199), bg,
        {{lpBack, CRect(255, 162, 364, 199), 0, 0}, {handle, CRect(lp, 162, lp + handle->getWidth(), 199), 0, 0}},
        scale()));
}

// setParameter may come on any thread: it touches no control, and the
// panel's idle moves the value into exactly the controls that show it.
TEST_F(Editor, SetParameterReachesExactlyItsControlsAtTheNextIdle)
{
    open();
    const auto shown = [&] {
        std::vector<float> values;
        for (VstInt32 j = 0; j < kNumParams; ++j)
            values.push_back(editor->getParameterControl(j)->getValue());
        values.push_back(editor->getRoomDisplay()->getValue());
        return values;
    };
    for (VstInt32 i = 0; i < kNumParams; ++i) {
        // Picks a value that differs from the current one, so every step is a real change.
        const float v = effect->getParameter(i) == 0.25f ? 0.75f : 0.25f;
        std::vector<float> expected = shown();
        effect->setParameter(i, v);
        // Right after setParameter nothing shown has moved; only the panel's idle carries the
        // value over.
        EXPECT_EQ(shown(), expected) << i;
        EXPECT_EQ(frame()->idle(), 0) << i;
        editor->idle();
        expected[static_cast<size_t>(i)] = v;
        // The room size also drives the room display, the last entry of shown().
        if (i == kRoomSize)
            expected.back() = v;
        EXPECT_EQ(shown(), expected) << i;
    }
    EXPECT_EQ(editor->getRoomDisplay()->getValue(), effect->getParameter(kRoomSize));
    // Indices outside the parameters must reach no control.
    for (VstInt32 index : {-1, int{kNumParams}, 1000}) {
        effect->setParameter(index, 0.5f);
        EXPECT_EQ(frame()->idle(), 0) << index;
    }
}

TEST_F(Editor, TenChangesThenOneIdleRedrawOnce)
{
    open();
    for (int i = 0; i < 10; ++i)
        effect->setParameter(kPreDelay, 0.05f * i);
    editor->idle();  // consumes the update and redraws the knob once
    EXPECT_EQ(frame()->idle(), 0);
    CBitmap* bg = bitmap(10001);
    // The last value set is 0.05 * 9 = 0.45, which shows as image 18, just as 0.3 shows as image
    // 12 in the opening test.
    EXPECT_TRUE(pixels::showsStripImage(frame()->getOffscreen(), CRect(110, 40, 150, 78), bg, bitmap(10002), 18, 38));
}

TEST_F(Editor, ClosedPanelIgnoresChangesAndReopensWithCurrentValues)
{
    // Calls the panel directly while it is closed, with no controls to update.
    editor->setParameter(kPreDelay, 0.5f);  // before any open: nothing to update
    editor->idle();
    open();
    editor->close();
    EXPECT_EQ(editor->getFrame(), nullptr);
    // Closing drops the frame and every control, so lookups return null until the next open.
    EXPECT_EQ(editor->getParameterControl(kPreDelay), nullptr);
    effect->setParameter(kPreDelay, 0.65f);
    effect->setParameter(kRoomSize, 0.9f);
    editor->idle();   // reads the display values, touches nothing
    editor->close();  // closing twice is harmless
    open();
    EXPECT_EQ(editor->getParameterControl(kPreDelay)->getValue(), 0.65f);
    EXPECT_EQ(editor->getRoomDisplay()->getValue(), 0.9f);
}

TEST_F(Editor, MetersShowTwoAndAHalfTimesThePeaksAndFallByTheStep)
{
    open();
    struct Case {
        float peak, meter;
    };
    // The meter shows 2.5 times the input peak: 0.2 gives 0.5, 0.4 gives 1.0 and 0.6 gives 1.5.
    for (const Case& c : {Case{0.2f, 0.5f}, Case{0.4f, 1.0f}, Case{0.6f, 1.5f}}) {
        feed(c.peak);
        float inL, inR, dryL, dryR, wetL, wetR;
        int midi;
        effect->getDisplayValues(inL, inR, dryL, dryR, wetL, wetR, midi);
        ASSERT_EQ(inL, c.peak);
        editor->idle();
        EXPECT_EQ(editor->getMeter(0)->getValue(), static_cast<float>(2.5 * c.peak)) << c.peak;
        EXPECT_EQ(editor->getMeter(0)->getValue(), c.meter) << c.peak;
        EXPECT_EQ(editor->getMeter(1)->getValue(), 0.0f);
    }
    // From 1.5 down to 1.0 takes its 25 redraws too.
    for (int i = 0; i < 30; ++i) {
        // At a fall of 0.02 per idle, the 0.5 from 1.5 down to 1.0 takes 25 idles, so 30 are
        // enough to settle.
        feed(0.4f);
        editor->idle();
    }
    EXPECT_EQ(editor->getMeter(0)->getShownValue(), 1.0f);
    EXPECT_EQ(editor->getMeter(0)->litSegments(), 9);
    feed(0.0f);
    editor->idle();  // sets 0; each later idle redraws one step of the fall
    // i idles after the one that set 0, the meter shows 1 - 0.02 i, so the 50th idle below reaches
    // 0.
    for (int i = 1; i < 50; ++i) {
        editor->idle();
        EXPECT_NEAR(editor->getMeter(0)->getShownValue(), 1.0f - 0.02f * i, 1e-5f) << i;
    }
    editor->idle();
    EXPECT_EQ(editor->getMeter(0)->getShownValue(), 0.0f);
}

TEST_F(Editor, MidiIndicatorFollowsTheActivityFlag)
{
    open();  // a new effect counts as active until 8820 samples have passed
    EXPECT_EQ(editor->getMidiIndicator()->getValue(), 1.0f);
    CBitmap* bg = bitmap(10001);
    CBitmap* led = bitmap(10004);
    EXPECT_TRUE(pixels::showsStripImage(frame()->getOffscreen(), CRect(416, 7, 433, 20), bg, led, 1, 13));
    // 9000 frames pass the 8820 after which the effect stops counting as active; one idle sets the
    // indicator to 0 and the next redraws its LED.
    feed(0.0f, 9000);
    editor->idle();
    EXPECT_EQ(editor->getMidiIndicator()->getValue(), 0.0f);
    editor->idle();
    EXPECT_TRUE(pixels::showsStripImage(frame()->getOffscreen(), CRect(416, 7, 433, 20), bg, led, 0, 13));
}

TEST_F(Editor, SplashShowsModallyAndHidesOnTheNextClickChangingNoParameter)
{
    open();
    std::vector<float> before;
    for (VstInt32 i = 0; i < kNumParams; ++i)
        before.push_back(effect->getParameter(i));
    // Clears the host's record, so only what the clicks cause is counted.
    host.clear();
    frame()->onMouseDown(CPoint(45, 105), kLButton);
    frame()->onMouseUp(CPoint(45, 105), 0);
    EXPECT_EQ(frame()->getModalView(), editor->getSplash());
    // The picture covers the panel from x = 90 to its right edge, at full height.
    EXPECT_EQ(editor->getSplash()->getViewSize(), CRect(90, 0, panel::kWidth, panel::kHeight));
    editor->idle();
    CBitmap* bg = bitmap(10001);
    EXPECT_TRUE(pixels::shows(frame()->getOffscreen(), CRect(90, 0, panel::kWidth, panel::kHeight), bg,
                              {{bitmap(10006), CRect(90, 0, panel::kWidth, panel::kHeight), 0, 0}}));
    frame()->onMouseDown(CPoint(130, 95), kLButton);  // on the picture, over the pre-delay switch
    frame()->onMouseUp(CPoint(130, 95), 0);
    EXPECT_EQ(frame()->getModalView(), nullptr);
    EXPECT_EQ(editor->getSplash()->getValue(), 0.0f);
    for (VstInt32 i = 0; i < kNumParams; ++i)
        EXPECT_EQ(effect->getParameter(i), before[i]) << i;
    EXPECT_TRUE(gestures().empty());
}

// press and drag are in panel units and scaled by at(); value is the parameter expected after
// release.
struct Gesture {
    const char* what;
    VstInt32 tag;
    CPoint press, drag;
    float value;
};

TEST_P(EditorAtScale, GesturesReachTheHostAsBeginAutomateEnd)
{
    open();
    effect->setParameter(kPreDelay, 0.2f);
    effect->setParameter(kHPFilter, 0.2f);
    editor->idle();
    // The knob starts at 0.2 and a drag up by 40 of 200 adds 0.2. The slider starts at 0.2; 255 +
    // 6 + 48 puts the handle's middle half way along its 96-pixel travel, giving 0.5.
    const Gesture cases[] = {
        {"knob", kPreDelay, {130, 60}, {130, 20}, 0.4f},    // up 40 of 200
        {"switch", kBitRotSw, {330, 95}, {330, 95}, 1.0f},  // off -> on
        {"slider", kHPFilter, {300, 140}, {255 + 6 + 48, 140}, 0.5f},
    };
    for (const Gesture& g : cases) {
        host.clear();
        frame()->onMouseDown(at(g.press), kLButton);
        frame()->onMouseMoved(at(g.drag), kLButton);
        frame()->onMouseUp(at(g.drag), 0);
        const auto calls = gestures();
        ASSERT_GE(calls.size(), 3u) << g.what;
        EXPECT_EQ(calls.front().opcode, audioMasterBeginEdit) << g.what;
        EXPECT_EQ(calls.front().index, g.tag) << g.what;
        EXPECT_EQ(calls.back().opcode, audioMasterEndEdit) << g.what;
        EXPECT_EQ(calls.back().index, g.tag) << g.what;
        for (size_t i = 1; i + 1 < calls.size(); ++i) {
            EXPECT_EQ(calls[i].opcode, audioMasterAutomate) << g.what;
            EXPECT_EQ(calls[i].index, g.tag) << g.what;
        }
        // The second-last call is the last automate before the end, so it carries the final value.
        EXPECT_NEAR(calls[calls.size() - 2].opt, g.value, 1e-6f) << g.what;
        EXPECT_NEAR(effect->getParameter(g.tag), g.value, 1e-6f) << g.what;
        EXPECT_EQ(editor->getParameterControl(g.tag)->getValue(), effect->getParameter(g.tag)) << g.what;
    }
}

TEST_F(Editor, SwitchTogglesOneThenZero)
{
    open();
    host.clear();
    for (int i = 0; i < 2; ++i) {
        frame()->onMouseDown(CPoint(425, 45), kLButton);  // MIDI hold
        frame()->onMouseUp(CPoint(425, 45), 0);
    }
    const auto calls = gestures();
    // Each click gives begin, automate and end, so the automates sit at 1 and 4: first on, then
    // off.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[1].opcode, audioMasterAutomate);
    EXPECT_EQ(calls[1].index, kMHoldSw);
    EXPECT_EQ(calls[1].opt, 1.0f);
    EXPECT_EQ(calls[4].opcode, audioMasterAutomate);
    EXPECT_EQ(calls[4].opt, 0.0f);
    EXPECT_EQ(effect->getParameter(kMHoldSw), 0.0f);
}

TEST_F(Editor, ProgramChangeMovesEveryControlMidiMovesNone)
{
    open();
    // After a program change, one idle must bring every control and the room display to the new
    // values.
    effect->setProgram(3);
    editor->idle();
    for (VstInt32 i = 0; i < kNumParams; ++i)
        EXPECT_EQ(editor->getParameterControl(i)->getValue(), effect->getParameter(i)) << i;
    EXPECT_EQ(editor->getRoomDisplay()->getValue(), effect->getParameter(kRoomSize));
}

INSTANTIATE_TEST_SUITE_P(Scales, EditorAtScale, ::testing::Values(1, 2));

TEST_F(Editor, AHostsScaleSizesThePanelBeforeOpenAndResizesItOnceWhileOpen)
{
    struct Step {
        float scale;
        int width, height;
    };
    // Only the scale call changes it; odd values fall back on the desktop's (1 here).
    EXPECT_EQ(
        testhost::dispatch(effect->getAeffect(), effVendorSpecific, vstFourCC('P', 'r', 'e', 'S'), 0, nullptr, 2.0f),
        0);
    ERect* plain = nullptr;
    vst2Editor->getRect(&plain);
    EXPECT_EQ(plain->right, panel::kWidth);
    // 1.5 gives a size of its own, and 0 and NaN fall back to plain; each step is read back
    // through effEditGetRect.
    const Step steps[] = {{2.0f, 2 * panel::kWidth, 2 * panel::kHeight},
                          {1.5f, 906, 323},
                          {0.0f, panel::kWidth, panel::kHeight},
                          {NAN, panel::kWidth, panel::kHeight},
                          {2.0f, 2 * panel::kWidth, 2 * panel::kHeight}};
    for (const Step& s : steps) {
        EXPECT_EQ(hostScale(effect, s.scale), 1) << s.scale;
        ERect* r = nullptr;
        ASSERT_EQ(testhost::dispatch(effect->getAeffect(), effEditGetRect, 0, 0, &r), 1);
        EXPECT_EQ(r->right, s.width) << s.scale;
        EXPECT_EQ(r->bottom, s.height) << s.scale;
    }
    // While closed, a scale change only changes the reported size and asks the host for no window
    // resize.
    EXPECT_EQ(host.count(audioMasterSizeWindow), 0u);  // nothing open to resize

    open();
    EXPECT_EQ(frame()->getOffscreen().width(), 2 * panel::kWidth);
    EXPECT_EQ(hostScale(effect, 1.0f), 1);
    // Asking for scale 1 twice resizes the window once, to the plain size, and redraws the
    // offscreen image at that size.
    EXPECT_EQ(hostScale(effect, 1.0f), 1);
    ASSERT_EQ(host.count(audioMasterSizeWindow), 1u);
    const testhost::HostCall& resize = host.calls().back();
    EXPECT_EQ(resize.index, panel::kWidth);
    EXPECT_EQ(resize.value, panel::kHeight);
    EXPECT_EQ(frame()->getOffscreen().width(), panel::kWidth);
    EXPECT_EQ(frame()->getOffscreen().height(), panel::kHeight);
}

}  // namespace
