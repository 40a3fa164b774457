// The effect's control panel: knobs, switches and sliders for the
// parameters, the room-size display, six level meters, the MIDI indicator and
// the about picture, on one fixed background. It knows no plug-in format:
// each face hands it a PanelHost and drives it through the toolkit's editor
// base (getRect, setScaleFactor, open on the host's window, idle, close).
#pragma once

#include <atomic>
#include <cstdint>
#include <iterator>

#include "editor/panel_layout.h"
#include "editor/parameter_flags.h"
#include "engine/parameters.h"
#include "toolkit/aeffguieditor.h"
#include "toolkit/ccontrollistener.h"

class CAnimKnob;
class CBitmap;
class CControl;
class CHorizontalSlider;
class CMovieBitmap;
class CMovieButton;
class CSplashScreen;
class CVuMeter;
class PanelHost;

class TarnwellEditor : public AEffGUIEditor, public CControlListener {
public:
    // What it reads and changes the parameters through.
    explicit TarnwellEditor(PanelHost& host);
    ~TarnwellEditor() override;

    bool open(void* parentWindow) override;
    void close() override;
    void idle() override;
    // Only marks the parameter as changed and posts an update: it may run on
    // any thread, also while the panel opens or closes, so it touches no
    // control. idle moves the marked values into the controls.
    void setParameter(int index, float value) override;
    void valueChanged(CDrawContext* context, CControl* control) override;

    static constexpr int kNumKnobs = std::size(panel::kKnobs);
    static constexpr int kNumSwitches = std::size(panel::kSwitches);
    static constexpr int kNumMeters = std::size(panel::kMeters);

    // The panel's parts while it is open (null while closed), for the tests
    // and for whoever looks at the panel from outside.
    CControl* getParameterControl(int index) const;
    CMovieBitmap* getRoomDisplay() const { return roomDisplay; }
    CMovieBitmap* getMidiIndicator() const { return midiIndicator; }
    CVuMeter* getMeter(int index) const;
    CSplashScreen* getSplash() const { return splash; }
    bool isOpen() const { return isOpened; }

private:
    void forgetControls();
    void showChangedParameters();

    PanelHost& host;
    CBitmap* background;
    bool isOpened = false;

    CAnimKnob* knobs[kNumKnobs] = {};
    CMovieBitmap* roomDisplay = nullptr;
    CMovieBitmap* midiIndicator = nullptr;
    CMovieButton* switches[kNumSwitches] = {};
    CHorizontalSlider* hpSlider = nullptr;
    CHorizontalSlider* lpSlider = nullptr;
    CVuMeter* meters[kNumMeters] = {};
    CSplashScreen* splash = nullptr;
    // The control of each parameter, by its index.
    CControl* parameterControls[kNumParams] = {};

    // The parameters changed since the last idle.
    ParameterFlags changedParameters;
};
