/*
 * Owns the panel's views and its offscreen image, plus, when given a system window, the platform
 * window that shows them. Changes gather as damage rectangles from invalidRect and dirty views.
 * idle pumps the window's events, redraws the damage and shows those areas in window pixels. Mouse
 * events are converted to panel pixels and go to the view under the point, or during a drag to the
 * view that accepted the press.
 */
#include "toolkit/cframe.h"

#include "toolkit/aeffguieditor.h"
#include "toolkit/cbitmap.h"
#include "toolkit/cdrawcontext.h"
#include "toolkit/cview.h"
#include "toolkit/platform_window.h"

CFrame::CFrame(const CRect& rect, void* systemWindow, AEffGUIEditor* owner)
    : size(rect), editor(owner), scale(owner ? owner->getScale() : 1.0)
{
    makeOffscreen();
    // With no system window or an empty rectangle, the frame draws offscreen only.
    if (systemWindow && !rect.isEmpty())
        window.reset(PlatformWindow::create(systemWindow, this, getWindowSize()));
}

void CFrame::makeOffscreen()
{
    const CRect w = getWindowSize();
    offscreen = Image(w.width(), w.height());
    context = std::make_unique<CDrawContext>(offscreen, scale);
    // A new image starts blank, so the whole panel is damaged.
    damage.assign(1, CRect(0, 0, size.width(), size.height()));
}

void CFrame::setScale(double s)
{
    // The same scale keeps the image and the pending damage.
    if (s == scale)
        return;
    scale = s;
    makeOffscreen();
    if (window)
        window->resize(getWindowSize());
}

CFrame::~CFrame()
{
    // The window goes first: it must not deliver events to dying views.
    window.reset();
    for (CView* v : views)
        delete v;
    if (background)
        background->forget();
}

void CFrame::setBackground(CBitmap* bitmap)
{
    // Remembering before forgetting keeps the bitmap alive when the same one is set again.
    if (bitmap)
        bitmap->remember();
    if (background)
        background->forget();
    background = bitmap;
    invalidRect(CRect(0, 0, size.width(), size.height()));
}

bool CFrame::addView(CView* view)
{
    if (!view)
        return false;
    view->setFrame(this);
    view->setDirty(true);
    views.push_back(view);
    return true;
}

CView* CFrame::getView(int index) const
{
    // Out-of-range indices give null.
    return index >= 0 && index < getNbViews() ? views[index] : nullptr;
}

void CFrame::invalidRect(const CRect& rect)
{
    if (!rect.isEmpty())
        damage.push_back(rect);
}

int CFrame::idle()
{
    // Events are pumped first, so the changes they cause are drawn in the same idle.
    if (window)
        window->pumpEvents();
    const int count = redrawChanged();
    if (window) {
        for (const CRect& r : shown)
            window->show(toWindow(r, scale));
    }
    // Cleared even without a window, so damage does not pile up.
    shown.clear();
    return count;
}

// Every view that changed, and every view overlapping it, is drawn once over
// the background, clipped to the changed areas, in the frame's order.
int CFrame::redrawChanged()
{
    int count = 0;
    for (CView* v : views) {
        // Only dirty views are counted, not views redrawn because they overlap the damage.
        if (v->isDirty()) {
            damage.push_back(v->getViewSize());
            ++count;
        }
    }
    if (damage.empty())
        return 0;
    context->setClip(damage.data(), static_cast<int>(damage.size()));
    // The background is repainted under the clip first, because views composite over what is
    // already in the image.
    context->drawBitmap(background, CRect(0, 0, size.width(), size.height()), CPoint());
    for (CView* v : views) {
        bool touched = false;
        for (const CRect& r : damage)
            touched = touched || v->getViewSize().rectOverlap(r);
        if (!touched)
            continue;
        // Cleared before drawing: a value stored meanwhile marks it again.
        v->setDirty(false);
        v->draw(context.get());
    }
    // The modal view is drawn last, on top of everything.
    if (modalView)
        modalView->draw(context.get());
    context->setClip(nullptr, 0);
    // The damage just drawn becomes what idle shows; the swap avoids a copy.
    shown.swap(damage);
    damage.clear();
    return count;
}

CView* CFrame::viewAt(const CPoint& where) const
{
    // While a modal view is up, points outside it reach no view.
    if (modalView)
        return modalView->getViewSize().pointInside(where) ? modalView : nullptr;
    // Views are searched last to first, so the topmost drawn view wins.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if ((*it)->getMouseEnabled() && (*it)->getViewSize().pointInside(where))
            return *it;
    }
    return nullptr;
}

void CFrame::onMouseDown(const CPoint& where, int buttons)
{
    // A second press during a drag is ignored.
    if (mouseView)
        return;
    const CPoint p = toPanel(where, scale);
    CView* v = viewAt(p);
    // The view captures the mouse only if it accepts the press.
    if (v && v->onMouseDown(p, buttons))
        mouseView = v;
}

void CFrame::onMouseMoved(const CPoint& where, int buttons)
{
    if (!mouseView)
        return;
    mouseView->onMouseMoved(toPanel(where, scale), buttons);
    // Keeps the host serviced while the drag holds the event loop.
    if (editor)
        editor->doIdleStuff();
}

void CFrame::onMouseUp(const CPoint& where, int buttons)
{
    CView* v = mouseView;
    // Capture ends before the view hears the release, so the frame is free for a new press.
    mouseView = nullptr;
    if (v)
        v->onMouseUp(toPanel(where, scale), buttons);
}

bool CFrame::onWheel(const CPoint& where, float distance, int buttons)
{
    // The wheel is ignored while a drag is in progress.
    if (mouseView)
        return false;
    const CPoint p = toPanel(where, scale);
    CView* v = viewAt(p);
    return v && v->onWheel(p, distance, buttons);
}
