// The panel: a background and the views on it, drawn into an offscreen image.
// The frame owns its views. Its idle redraws exactly the views that changed and
// shows the result in the host's window, if there is one. At a scale s the
// image and the window are s times the panel's size, while the views keep
// the panel's pixels: the frame scales what they draw and the mouse they get.
#pragma once

#include <memory>
#include <vector>

#include "toolkit/crect.h"
#include "toolkit/image.h"

class AEffGUIEditor;
class CBitmap;
class CDrawContext;
class CView;
class PlatformWindow;

class CFrame {
public:
    // systemWindow is the host's window (an X11 Window id on Linux); with
    // null, or without a display, the frame draws offscreen only. The scale is
    // the editor's, or 1 without one.
    CFrame(const CRect& size, void* systemWindow, AEffGUIEditor* editor);
    ~CFrame();

    CFrame(const CFrame&) = delete;
    CFrame& operator=(const CFrame&) = delete;

    void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background; }
    // The frame owns the view from here on and deletes it with itself.
    bool addView(CView* view);
    int getNbViews() const { return static_cast<int>(views.size()); }
    CView* getView(int index) const;

    // While a modal view is set, only it receives the mouse.
    void setModalView(CView* view) { modalView = view; }
    CView* getModalView() const { return modalView; }

    // Redraws the area on the next idle, whatever lies in it.
    void invalidRect(const CRect& rect);

    // Handles the window's events, redraws the views that changed and shows
    // them. Answers how many views were redrawn.
    int idle();

    // The mouse, in window pixels, handed on in panel pixels; a press
    // answered with tracking routes the moves and the release to the same view.
    void onMouseDown(const CPoint& where, int buttons);
    void onMouseMoved(const CPoint& where, int buttons);
    void onMouseUp(const CPoint& where, int buttons);
    bool onWheel(const CPoint& where, float distance, int buttons);

    AEffGUIEditor* getEditor() const { return editor; }
    CDrawContext* getDrawContext() const { return context.get(); }
    const CRect& getViewSize() const { return size; }
    double getScale() const { return scale; }
    // Redraws everything at another scale and resizes the window to match.
    void setScale(double scale);
    // The size of the image and the window: the panel's at the frame's scale.
    CRect getWindowSize() const { return toWindow(CRect(0, 0, size.width(), size.height()), scale); }
    // The offscreen image (window pixels) that views draw into.
    const Image& getOffscreen() const { return offscreen; }
    // The platform window showing the frame, or null when offscreen.
    PlatformWindow* getPlatformWindow() const { return window.get(); }

private:
    CView* viewAt(const CPoint& where) const;
    int redrawChanged();
    void makeOffscreen();

    CRect size;
    AEffGUIEditor* editor;
    double scale;
    CBitmap* background = nullptr;
    std::vector<CView*> views;
    CView* modalView = nullptr;
    CView* mouseView = nullptr;
    std::vector<CRect> damage;  // to redraw on the next idle
    std::vector<CRect> shown;   // redrawn, to show in the window
    Image offscreen;
    std::unique_ptr<CDrawContext> context;
    std::unique_ptr<PlatformWindow> window;
};
