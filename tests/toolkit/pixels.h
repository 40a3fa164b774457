// Pixel checks for panel tests: what a rectangle of the frame's offscreen
// image must hold when it shows given parts of bitmaps over the background,
// at a whole scale: scale 2 must show the bitmaps' twice-as-large pictures,
// pixel for pixel, at twice the position.
#pragma once

#include <cairo.h>

#include <cstring>
#include <initializer_list>

#include "toolkit/cbitmap.h"
#include "toolkit/crect.h"

namespace pixels {

// The part of bitmap at offset, drawn into dest (panel pixels).
struct Layer {
    CBitmap* bitmap;
    CRect dest;
    int offsetX, offsetY;
};

// The bitmap's picture at scale as plain window pixels, sharing its data.
inline cairo_surface_t* picture(CBitmap* bitmap, int scale)
{
    cairo_surface_t* s = bitmap->getSurface(scale);
    cairo_surface_flush(s);
    return cairo_image_surface_create_for_data(cairo_image_surface_get_data(s), CAIRO_FORMAT_ARGB32,
                                               cairo_image_surface_get_width(s), cairo_image_surface_get_height(s),
                                               cairo_image_surface_get_stride(s));
}

// True when rect of surface (panel pixels) equals the background with the
// layers drawn over it in order, byte for byte.
inline bool shows(cairo_surface_t* surface, const CRect& rect, CBitmap* background, std::initializer_list<Layer> layers,
                  int scale = 1)
{
    const CRect window = toWindow(rect, scale);
    cairo_surface_t* expected = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, window.width(), window.height());
    cairo_t* cr = cairo_create(expected);
    cairo_surface_t* back = picture(background, scale);
    cairo_set_source_surface(cr, back, -window.left, -window.top);
    cairo_paint(cr);
    cairo_surface_destroy(back);
    for (const Layer& l : layers) {
        const CRect d = toWindow(l.dest, scale);
        cairo_save(cr);
        cairo_rectangle(cr, d.left - window.left, d.top - window.top, d.width(), d.height());
        cairo_clip(cr);
        cairo_surface_t* p = picture(l.bitmap, scale);
        cairo_set_source_surface(cr, p, d.left - window.left - l.offsetX * scale, d.top - window.top - l.offsetY * scale);
        cairo_paint(cr);
        cairo_surface_destroy(p);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(expected);
    cairo_surface_flush(surface);

    const unsigned char* got = cairo_image_surface_get_data(surface);
    const int gotStride = cairo_image_surface_get_stride(surface);
    const unsigned char* want = cairo_image_surface_get_data(expected);
    const int wantStride = cairo_image_surface_get_stride(expected);
    bool same = cairo_image_surface_get_width(surface) >= window.right &&
                cairo_image_surface_get_height(surface) >= window.bottom;
    for (int y = 0; y < window.height() && same; ++y)
        same = std::memcmp(got + (window.top + y) * gotStride + window.left * 4, want + y * wantStride,
                           window.width() * 4) == 0;
    cairo_surface_destroy(expected);
    return same;
}

// The common case: rect shows image index of a strip of images imageHeight high.
inline bool showsStripImage(cairo_surface_t* surface, const CRect& rect, CBitmap* background, CBitmap* strip,
                            int index, int imageHeight, int scale = 1)
{
    return shows(surface, rect, background, {{strip, rect, 0, index * imageHeight}}, scale);
}

}  // namespace pixels
