/*
 * A meter of nbLed segments that shows its level as a lit part from onBitmap and an unlit part
 * from offBitmap. The level drawn rises straight to the value but falls by at most decreaseStep
 * per redraw, and the meter counts as dirty while that level differs from the value. It has no
 * listener and takes no presses or wheel steps.
 */
#include "toolkit/cvumeter.h"

#include <cmath>

#include "toolkit/cbitmap.h"
#include "toolkit/cdrawcontext.h"
#include "toolkit/chorizontalslider.h"

CVuMeter::CVuMeter(const CRect& rect, CBitmap* on, CBitmap* off, int leds, int s)
    : CControl(rect, nullptr, 0, nullptr), onBitmap(on), offBitmap(off), nbLed(leds), style(s)
{
    if (onBitmap)
        onBitmap->remember();
    if (offBitmap)
        offBitmap->remember();
}

CVuMeter::~CVuMeter()
{
    if (onBitmap)
        onBitmap->forget();
    if (offBitmap)
        offBitmap->forget();
}

bool CVuMeter::isDirty() const
{
    return CView::isDirty() || getValue() != shown;
}

// Redrawing advances the fall: the frame clears the flag right before draw.
void CVuMeter::setDirty(bool state)
{
    CView::setDirty(state);
    if (state)
        return;
    float target = getValue();
    if (!std::isfinite(target))
        target = 0.0f;
    // A fall that ends within rounding of the target lands on it, so that 50
    // steps of 0.02 take 1.0 to exactly 0.
    const float next = shown - decreaseStep;
    // The level jumps up to any higher value; toward a lower one it steps down: from 1.0 with a
    // step of 0.02 toward 0 it shows 0.98.
    shown = (target < next - 1e-6f) ? next : target;
}

int CVuMeter::litSegments() const
{
    float v = shown;
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    // A level of 0.55 on 10 segments lights round(5.5) = 6.
    return static_cast<int>(std::lround(v * static_cast<float>(nbLed)));
}

void CVuMeter::draw(CDrawContext* context)
{
    if (nbLed < 1)
        return;
    const int lit = litSegments();
    if (style & kVertical) {
        // Segment boundaries sit at round(k × height / segments) from the bottom.
        const int h = size.height();
        // Height 100, 6 segments, 2 lit: litTop = round(100 - 33.3) = 67, and the lit bitmap is
        // drawn from its own row 67 so that it lines up with the meter.
        const int litTop = static_cast<int>(std::lround(h - lit * static_cast<double>(h) / nbLed));
        context->drawBitmap(offBitmap, CRect(size.left, size.top, size.right, size.top + litTop), CPoint());
        context->drawBitmap(onBitmap, CRect(size.left, size.top + litTop, size.right, size.bottom), CPoint(0, litTop));
    } else {
        const int w = size.width();
        const int litRight = static_cast<int>(std::lround(lit * static_cast<double>(w) / nbLed));
        context->drawBitmap(onBitmap, CRect(size.left, size.top, size.left + litRight, size.bottom), CPoint());
        context->drawBitmap(offBitmap, CRect(size.left + litRight, size.top, size.right, size.bottom),
                            CPoint(litRight, 0));
    }
}

bool CVuMeter::onMouseDown(const CPoint&, int)
{
    return false;
}

bool CVuMeter::onWheel(const CPoint&, float, int)
{
    return false;
}
