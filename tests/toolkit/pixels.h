// Pixel checks for panel tests: what a rectangle of the frame's offscreen
// image must hold when it shows given parts of bitmaps over the background,
// at a whole scale: scale 2 must show the bitmaps' twice-as-large pictures,
// pixel for pixel, at twice the position. The expected pixels are composited
// by cairo, whose frames the panel showed before it had a compositor of its
// own: the panel's stay the same bytes.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "toolkit/cbitmap.h"
#include "toolkit/crect.h"
#include "toolkit/image.h"

namespace pixels {

// The part of bitmap at offset, drawn into dest (panel pixels).
struct Layer {
    CBitmap* bitmap;
    CRect dest;
    int offsetX, offsetY;
};

// An image's pixels as a cairo image, sharing them; cairo only reads them.
inline cairo_surface_t* surfaceOf(const ImageView& image)
{
    return cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.pixels)), CAIRO_FORMAT_ARGB32, image.width,
        image.height, image.width * 4);
}

// The bitmap's picture at scale as plain window pixels.
inline cairo_surface_t* picture(CBitmap* bitmap, int scale)
{
    return surfaceOf(bitmap->getPicture(scale));
}

// True when rect of surface (panel pixels) equals the background with the
// layers drawn over it in order, byte for byte.
inline bool shows(const Image& image, const CRect& rect, CBitmap* background, std::initializer_list<Layer> layers,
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
        cairo_set_source_surface(cr, p, d.left - window.left - l.offsetX * scale,
                                 d.top - window.top - l.offsetY * scale);
        cairo_paint(cr);
        cairo_surface_destroy(p);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(expected);

    const unsigned char* want = cairo_image_surface_get_data(expected);
    const int wantStride = cairo_image_surface_get_stride(expected);
    bool same = image.width() >= window.right && image.height() >= window.bottom;
    for (int y = 0; y < window.height() && same; ++y)
        same = std::memcmp(image.pixels() + (window.top + y) * image.width() + window.left, want + y * wantStride,
                           window.width() * 4) == 0;
    cairo_surface_destroy(expected);
    return same;
}

// The common case: rect shows image index of a strip of images imageHeight high.
inline bool showsStripImage(const Image& image, const CRect& rect, CBitmap* background, CBitmap* strip, int index,
                            int imageHeight, int scale = 1)
{
    return shows(image, rect, background, {{strip, rect, 0, index * imageHeight}}, scale);
}

}  // namespace pixels
