#include "toolkit/cbitmap.h"

#include <cairo.h>

#include <cstring>

#include "resources/resources.h"

namespace {

struct Reader {
    const unsigned char* data;
    std::size_t left;
};

cairo_status_t readPng(void* closure, unsigned char* out, unsigned int length)
{
    auto* r = static_cast<Reader*>(closure);
    if (length > r->left)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, r->data, length);
    r->data += length;
    r->left -= length;
    return CAIRO_STATUS_SUCCESS;
}

// The resource's image, or null when there is none or it does not decode.
cairo_surface_t* decode(int number, int scale)
{
    const TarnwellResource res = tarnwellResource(number, scale);
    if (!res.data)
        return nullptr;
    Reader reader{res.data, res.size};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readPng, &reader);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

}  // namespace

CBitmap::CBitmap(int resourceNumber) : number(resourceNumber), surface(decode(resourceNumber, 1))
{
    if (!surface)
        return;
    width = cairo_image_surface_get_width(surface);
    height = cairo_image_surface_get_height(surface);
}

CBitmap::~CBitmap()
{
    if (surface)
        cairo_surface_destroy(surface);
    if (doubleSurface)
        cairo_surface_destroy(doubleSurface);
}

cairo_surface_t* CBitmap::getSurface(int imageScale) const
{
    if (imageScale != 2 || !surface)
        return surface;
    if (!doubleSurface) {
        doubleSurface = decode(number, 2);
        if (!doubleSurface)
            return surface;
        cairo_surface_set_device_scale(doubleSurface, 2, 2);
    }
    return doubleSurface;
}

void CBitmap::forget()
{
    if (--refCount == 0)
        delete this;
}
