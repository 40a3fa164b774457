// The editor base of a toolkit panel, knowing no plug-in format: the editor
// rectangle, the frame on the host's window, the panel's scale, the
// class-wide knob mode, the update handshake and the passing of edit gestures
// to the host. A format's face drives it through open, idle and close.
#pragma once

#include <atomic>

#include "toolkit/crect.h"

class CFrame;
class EditorHost;

enum {
    kCircularMode = 0,
    kLinearMode = 2,
};

class AEffGUIEditor {
public:
    explicit AEffGUIEditor(EditorHost& host);
    // Deletes a frame the host left open.
    virtual ~AEffGUIEditor();

    AEffGUIEditor(const AEffGUIEditor&) = delete;
    AEffGUIEditor& operator=(const AEffGUIEditor&) = delete;

    // The editor rectangle at the panel's scale, in window pixels; valid
    // before the first open.
    CRect getRect();
    // Records the host's native window (an X11 Window id, an HWND) and asks
    // for an update; the panel builds its frame on it.
    virtual bool open(void* parentWindow);
    // Deletes the frame and every view in it.
    virtual void close();
    // Does nothing inside doIdleStuff; otherwise consumes a pending update and
    // lets the frame redraw what changed.
    virtual void idle();
    void setKnobMode(int mode);
    // Takes the host's scale; while open, the panel is redrawn at it and the
    // host asked once to resize its window.
    bool setScaleFactor(float scale);
    // The panel's scale (see chooseScale), chosen when first needed.
    double getScale();

    // Told of every parameter change; may run on the audio thread, so an
    // override only stores values and posts an update.
    virtual void setParameter(int index, float value);
    // Keeps the host serviced while a control tracks the mouse.
    virtual void doIdleStuff();
    // The start and end of a user gesture on the control tagged index.
    virtual void beginEdit(int index);
    virtual void endEdit(int index);
    // Requests an update on the next idle, from any thread; never draws.
    void postUpdate() { updatePending.store(true); }

    CFrame* getFrame() const { return frame; }
    void* getParentWindow() const { return parentWindow; }
    static int getKnobMode() { return knobMode; }

protected:
    // Runs once in the idle after any number of postUpdate calls.
    virtual void update() { }

    CRect rect;  // the panel's own size, in panel pixels
    CFrame* frame = nullptr;

private:
    static int knobMode;
    EditorHost& host;
    void* parentWindow = nullptr;
    std::atomic<bool> updatePending{false};
    bool inIdleStuff = false;
    float hostScale = 0.0f;  // none yet
    double scale = 0.0;      // not chosen yet
};
