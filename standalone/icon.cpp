// tarnwell-icon: the application's icon, made at build time from the panel's
// artwork: the Room Size knob at its middle position on the panel around it,
// at twice the panel's size, drawn into a square.
//   tarnwell-icon BACKGROUND@2x.png KNOBS@2x.png SIZE OUTPUT.png
#include <cairo.h>

#include <cstdio>
#include <cstdlib>

#include "tarnwell_identity.h"

namespace {

// The Room Size knob's place on the panel (panel pixels) and the knob strip's frames.
constexpr double kKnobLeft = 173, kKnobTop = 40, kKnobWidth = 40, kKnobHeight = 38;
constexpr int kKnobFrames = 41;
// The square of panel around the knob that the icon shows (panel pixels).
constexpr double kMargin = 8;

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: tarnwell-icon BACKGROUND@2x.png KNOBS@2x.png SIZE OUTPUT.png\n");
        return 2;
    }
    cairo_surface_t* background = cairo_image_surface_create_from_png(argv[1]);
    cairo_surface_t* knobs = cairo_image_surface_create_from_png(argv[2]);
    const int size = std::atoi(argv[3]);
    if (cairo_surface_status(background) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_status(knobs) != CAIRO_STATUS_SUCCESS || size <= 0) {
        std::fprintf(stderr, TARNWELL_PROGRAM "-icon: cannot read the artwork\n");
        return 1;
    }
    cairo_surface_t* icon = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(icon);
    // Panel pixels to icon pixels: the knob and its margin fill the square.
    const double side = kKnobWidth + 2 * kMargin;
    const double left = kKnobLeft - kMargin, top = kKnobTop - kMargin - (kKnobWidth - kKnobHeight) / 2;
    cairo_scale(cr, size / side, size / side);
    cairo_translate(cr, -left, -top);
    cairo_scale(cr, 0.5, 0.5);  // the pictures are at twice the panel's size
    cairo_set_source_surface(cr, background, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    cairo_paint(cr);
    const double frame = cairo_image_surface_get_height(knobs) / kKnobFrames;
    cairo_rectangle(cr, 2 * kKnobLeft, 2 * kKnobTop, 2 * kKnobWidth, frame);
    cairo_clip(cr);
    cairo_set_source_surface(cr, knobs, 2 * kKnobLeft, 2 * kKnobTop - frame * (kKnobFrames / 2));
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    cairo_paint(cr);
    cairo_destroy(cr);
    const bool written = cairo_surface_write_to_png(icon, argv[4]) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(icon);
    cairo_surface_destroy(knobs);
    cairo_surface_destroy(background);
    return written ? 0 : 1;
}
