// Drawing onto the frame's offscreen image: bitmaps composited over what is
// already there, inside an optional clip. Callers give panel pixels; at scale
// s the image is s times the panel's size, and bitmaps are drawn from their
// twice-as-large pictures where s is 1.5 or more.
#pragma once

#include "toolkit/crect.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
class CBitmap;

class CDrawContext {
public:
    CDrawContext(cairo_surface_t* target, double scale);
    ~CDrawContext();

    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    // Draws the part of bitmap that starts at offset into dest.
    void drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset);
    // Limits drawing to the union of rects (count 0 lifts the limit).
    void setClip(const CRect* rects, int count);

    // Which drawing of the bitmaps serves scale: 1 or 2.
    static int imageScaleFor(double scale) { return scale >= 1.5 ? 2 : 1; }

private:
    void addRect(const CRect& panelRect);

    cairo_t* cr;
    double scale;
    int imageScale;
};
