/*
 * Builds the panel's controls from panel_layout's tables on open and sends the user's changes to
 * the PanelHost by each control's tag. The host's changes come back through ParameterFlags:
 * setParameter only flags an index and posts an update. idle takes the flags and copies the host's
 * current values into the controls, then feeds the meters and the MIDI light from host.readout().
 * parameterControls maps a parameter index to its control for both directions, and isOpened gates
 * every touch of a control.
 */
#include "editor/tarnwell_editor.h"

#include "editor/panel_host.h"
#include "toolkit/canimknob.h"
#include "toolkit/cbitmap.h"
#include "toolkit/cframe.h"
#include "toolkit/chorizontalslider.h"
#include "toolkit/cmoviebitmap.h"
#include "toolkit/cmoviebutton.h"
#include "toolkit/csplashscreen.h"
#include "toolkit/cvumeter.h"

namespace {

using namespace panel;

// valueChanged sends only tags in 0..kNumParams-1 to the host; any other tag, as this one is meant
// to be, only redraws its control.
constexpr long kSplashTag = 1000;  // not a parameter
// Both sliders share one handle travel, the rects' width of 109 pixels, so their widths must stay
// equal.
constexpr int kHandleRange = kHighPassRect.width();
static_assert(kLowPassRect.width() == kHandleRange);
constexpr int kMeterSegments = 9;
constexpr float kMeterDecreaseStep = 0.02f;
// A peak of 0.4 fills a meter.
constexpr double kMeterScale = 2.5;

}  // namespace

TarnwellEditor::TarnwellEditor(PanelHost& host) : AEffGUIEditor(host), host(host), background(new CBitmap(kBackground))
{
    rect = CRect(0, 0, background->getWidth(), background->getHeight());
    setKnobMode(kLinearMode);
}

TarnwellEditor::~TarnwellEditor()
{
    // The constructor's reference to the background lasts across every open and close and is
    // released only here.
    background->forget();
}

bool TarnwellEditor::open(void* parentWindow)
{
    // A second open without a close would leave the first panel's window behind.
    if (frame)
        close();
    AEffGUIEditor::open(parentWindow);

    CBitmap* knobStrip = new CBitmap(kKnobStrip);
    CBitmap* roomStrip = new CBitmap(kRoomStrip);
    CBitmap* switchStrip = new CBitmap(kSwitchStrip);
    CBitmap* midiLed = new CBitmap(kMidiLed);
    CBitmap* meterUnlit = new CBitmap(kMeterUnlit);
    CBitmap* meterLit = new CBitmap(kMeterLit);
    CBitmap* handle = new CBitmap(kSliderHandle);
    CBitmap* splashPicture = new CBitmap(kSplashPicture);
    CBitmap* lowPassBack = new CBitmap(kLowPassBack);
    CBitmap* highPassBack = new CBitmap(kHighPassBack);

    frame = new CFrame(CRect(0, 0, background->getWidth(), background->getHeight()), parentWindow, this);
    frame->setBackground(background);

    // Controls in the frame's order (later ones lie above); each bitmap is
    // dropped as soon as the last control using it holds its own reference.
    for (int i = 0; i < kNumKnobs; ++i) {
        const Placed& k = kKnobs[i];
        knobs[i] = new CAnimKnob(k.rect, this, k.tag, kKnobImages, kKnobImageHeight, knobStrip, CPoint());
        // Starting values come from the host, since flags taken while closed are dropped.
        knobs[i]->setValue(host.getParameter(k.tag));
        frame->addView(knobs[i]);
        // Only knobs, switches and the two sliders are listed, so only they follow host changes
        // through the flags.
        parameterControls[k.tag] = knobs[i];
    }
    knobStrip->forget();

    roomDisplay = new CMovieBitmap(kRoomDisplayRect, this, 0, kRoomImages, kRoomImageHeight, roomStrip, CPoint());
    roomDisplay->setValue(host.getParameter(kRoomSize));
    frame->addView(roomDisplay);
    roomStrip->forget();

    midiIndicator = new CMovieBitmap(kMidiRect, this, 0, kMidiImages, kMidiImageHeight, midiLed, CPoint());
    frame->addView(midiIndicator);
    midiLed->forget();

    for (int i = 0; i < kNumSwitches; ++i) {
        const Placed& s = kSwitches[i];
        switches[i] = new CMovieButton(s.rect, this, s.tag, kSwitchImageHeight, switchStrip, CPoint());
        switches[i]->setValue(host.getParameter(s.tag));
        frame->addView(switches[i]);
        parameterControls[s.tag] = switches[i];
    }
    switchStrip->forget();

    // Both sliders use the same handle bitmap, which is released only after the second is built.
    hpSlider = new CHorizontalSlider(kHighPassRect, this, kHPFilter, CPoint(), kHandleRange, handle, highPassBack,
                                     CPoint(), kTop);
    hpSlider->setValue(host.getParameter(kHPFilter));
    frame->addView(hpSlider);
    parameterControls[kHPFilter] = hpSlider;
    highPassBack->forget();

    lpSlider = new CHorizontalSlider(kLowPassRect, this, kLPFilter, CPoint(), kHandleRange, handle, lowPassBack,
                                     CPoint(), kRight);
    lpSlider->setValue(host.getParameter(kLPFilter));
    frame->addView(lpSlider);
    parameterControls[kLPFilter] = lpSlider;
    lowPassBack->forget();
    handle->forget();

    for (int i = 0; i < kNumMeters; ++i) {
        // Meters have no tag and no entry in parameterControls; idle alone sets them.
        meters[i] = new CVuMeter(kMeters[i], meterLit, meterUnlit, kMeterSegments, kVertical);
        meters[i]->setValue(0.0f);
        meters[i]->setDecreaseStepValue(kMeterDecreaseStep);
        frame->addView(meters[i]);
    }
    meterLit->forget();
    meterUnlit->forget();

    splash = new CSplashScreen(kSplashRect, this, kSplashTag, splashPicture, kSplashShown, CPoint());
    frame->addView(splash);
    splashPicture->forget();

    // Set last, so that idle and showChangedParameters reach controls only once all of them exist.
    isOpened = true;
    return true;
}

void TarnwellEditor::close()
{
    // Cleared first, and every pointer nulled before the base close, so the getters return null
    // afterwards.
    isOpened = false;
    forgetControls();
    AEffGUIEditor::close();
}

void TarnwellEditor::forgetControls()
{
    for (CControl*& c : parameterControls)
        c = nullptr;
    for (CAnimKnob*& k : knobs)
        k = nullptr;
    for (CMovieButton*& s : switches)
        s = nullptr;
    for (CVuMeter*& m : meters)
        m = nullptr;
    roomDisplay = midiIndicator = nullptr;
    hpSlider = lpSlider = nullptr;
    splash = nullptr;
}

void TarnwellEditor::setParameter(int index, float /*value*/)
{
    // An index out of range sets no flag but still posts the update.
    if (index >= 0 && index < kNumParams)
        changedParameters.set(index);
    postUpdate();
}

// The controls show the effect's own value, which may differ from the one given.
void TarnwellEditor::showChangedParameters()
{
    // Closed, the flags are only cleared: open reads every value afresh.
    changedParameters.take([&](int index) {
        if (!isOpened || !parameterControls[index])
            return;
        parameterControls[index]->setValue(host.getParameter(index));
        // Room size drives both its knob and the room display, which has no entry of its own.
        if (index == kRoomSize)
            roomDisplay->setValue(host.getParameter(index));
    });
}

void TarnwellEditor::valueChanged(CDrawContext* /*context*/, CControl* control)
{
    const long tag = control->getTag();
    if (tag >= 0 && tag < kNumParams)
        host.setParameter(static_cast<int>(tag), control->getValue());
    else
        control->redraw();
}

void TarnwellEditor::idle()
{
    showChangedParameters();
    AEffGUIEditor::idle();
    // The readout is taken on every idle, open or not.
    const Readout r = host.readout();
    if (!isOpened)
        return;
    const float peaks[kNumMeters] = {r.inputPeak[0], r.inputPeak[1], r.wetPeak[0],
                                     r.wetPeak[1],   r.dryPeak[0],   r.dryPeak[1]};
    for (int i = 0; i < kNumMeters; ++i)
        meters[i]->setValue(static_cast<float>(kMeterScale * static_cast<double>(peaks[i])));
    // 0 or 1 picks one of the kMidiImages frames.
    midiIndicator->setValue(r.midiActive ? 1.0f : 0.0f);
}

CControl* TarnwellEditor::getParameterControl(int index) const
{
    return index >= 0 && index < kNumParams ? parameterControls[index] : nullptr;
}

CVuMeter* TarnwellEditor::getMeter(int index) const
{
    return index >= 0 && index < kNumMeters ? meters[index] : nullptr;
}
