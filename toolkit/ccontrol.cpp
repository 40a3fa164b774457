/*
 * Holds the base behaviour of controls. Each keeps a reference on its background bitmap and tracks
 * redraws by the bits of the last drawn value. User input becomes clamped values reported to the
 * listener inside begin and end edit gestures.
 */
#include "toolkit/ccontrol.h"

#include <bit>
#include <cmath>

#include "toolkit/aeffguieditor.h"
#include "toolkit/cbitmap.h"
#include "toolkit/ccontrollistener.h"
#include "toolkit/cframe.h"

long CControlListener::controlModifierClicked(CDrawContext*, CControl*, long)
{
    return 0;
}

CControl::CControl(const CRect& rect, CControlListener* l, long t, CBitmap* bitmap)
    : CView(rect), listener(l), tag(t), background(bitmap)
{
    if (background)
        background->remember();
}

CControl::~CControl()
{
    if (background)
        background->forget();
}

bool CControl::isDirty() const
{
    // Bits are compared, not values, so a NaN value that is already drawn does not stay dirty
    // forever.
    return CView::isDirty() || std::bit_cast<std::uint32_t>(getValue()) != drawnBits;
}

void CControl::setDirty(bool state)
{
    CView::setDirty(state);
    // The value counts as drawn only when the dirty flag is cleared.
    if (!state)
        drawnBits = std::bit_cast<std::uint32_t>(getValue());
}

bool CControl::onWheel(const CPoint&, float distance, int)
{
    // A non-finite distance opens no gesture.
    if (!std::isfinite(distance))
        return false;
    beginEdit();
    userValue(getValue() + distance * wheelInc);
    endEdit();
    return true;
}

void CControl::beginEdit()
{
    if (getFrame() && getFrame()->getEditor())
        getFrame()->getEditor()->beginEdit(static_cast<int>(tag));
}

void CControl::endEdit()
{
    if (getFrame() && getFrame()->getEditor())
        getFrame()->getEditor()->endEdit(static_cast<int>(tag));
}

bool CControl::startDrag(int buttons)
{
    if (!(buttons & kLButton))
        return false;
    beginEdit();
    // Control-click resets to the default and closes the gesture itself; returning false means no
    // drag is tracked.
    if (buttons & kControl) {
        userValue(getDefaultValue());
        endEdit();
        return false;
    }
    return true;
}

void CControl::userValue(float v)
{
    // The negated test also catches NaN, mapping it to 0 like negatives; 1.3 becomes 1.0.
    if (!(v >= 0.0f))
        v = 0.0f;
    if (v > 1.0f)
        v = 1.0f;
    setValue(v);
    if (listener)
        listener->valueChanged(getFrame() ? getFrame()->getDrawContext() : nullptr, this);
}

float CControl::boundedValue() const
{
    const float v = getValue();
    if (!(v >= 0.0f))
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}
