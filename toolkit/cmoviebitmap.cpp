/*
 * Shows one image of a vertical strip of subPixmaps images, each heightOfOneImage tall, chosen by
 * the value; it declines the wheel.
 */
#include "toolkit/cmoviebitmap.h"

#include <cmath>

#include "toolkit/cdrawcontext.h"

CMovieBitmap::CMovieBitmap(const CRect& rect, CControlListener* l, long t, int images, int imageHeight, CBitmap* bitmap,
                           const CPoint& off)
    : CControl(rect, l, t, bitmap), subPixmaps(images), heightOfOneImage(imageHeight), offset(off)
{
}

int CMovieBitmap::imageIndex() const
{
    if (subPixmaps < 1)
        return 0;
    // Value 0.5 over 5 images gives round(0.5 × 4) = 2, drawn from offset.y plus two image
    // heights.
    return static_cast<int>(std::lround(boundedValue() * (subPixmaps - 1)));
}

void CMovieBitmap::draw(CDrawContext* context)
{
    context->drawBitmap(background, size, CPoint(offset.x, offset.y + imageIndex() * heightOfOneImage));
}

bool CMovieBitmap::onWheel(const CPoint&, float, int)
{
    return false;
}
