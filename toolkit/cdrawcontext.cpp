#include "toolkit/cdrawcontext.h"

#include <cairo.h>

#include "toolkit/cbitmap.h"

CDrawContext::CDrawContext(cairo_surface_t* target, double s)
    : cr(cairo_create(target)), scale(s), imageScale(imageScaleFor(s))
{
}

CDrawContext::~CDrawContext()
{
    cairo_destroy(cr);
}

// Clips are whole window pixels, so that neighbouring parts neither overlap
// nor leave a seam between them at a fractional scale.
void CDrawContext::addRect(const CRect& panelRect)
{
    const CRect r = toWindow(panelRect, scale);
    cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
}

void CDrawContext::drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset)
{
    if (!bitmap || !bitmap->getSurface() || dest.isEmpty())
        return;
    cairo_save(cr);
    addRect(dest);
    cairo_clip(cr);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, bitmap->getSurface(imageScale), dest.left - offset.x, dest.top - offset.y);
    cairo_paint(cr);
    cairo_restore(cr);
}

void CDrawContext::setClip(const CRect* rects, int count)
{
    cairo_reset_clip(cr);
    if (count <= 0)
        return;
    for (int i = 0; i < count; ++i)
        addRect(rects[i]);
    cairo_clip(cr);
}
