// Draws the panel's eleven images. Run it to reproduce the committed PNGs:
//   tarnwell-artwork <output directory>
// Everything is drawn from code with cairo, in one palette: a dark lake-blue
// panel, cream print, brass knobs and amber light. Each image is drawn twice by
// the same code: at its own size (bmpNNNNN.png) and on a surface twice as large
// for high-resolution screens (bmpNNNNN@2x.png).
#include <cairo.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "editor/panel_layout.h"
#include "tarnwell_identity.h"

// The version the panel shows: major and minor of the product's one version.
#define TARNWELL_STRING(x) #x
// The two-step macro matters: TARNWELL_VERSION_MAJOR and TARNWELL_VERSION_MINOR are expanded to
// their values before TARNWELL_STRING turns each into a literal, so major 1 and minor 4 give "1"
// "." "4", which the compiler joins into "1.4".
#define TARNWELL_SHORT_VERSION(major, minor) TARNWELL_STRING(major) "." TARNWELL_STRING(minor)
// A string literal, not a variable, so it can be joined at compile time to other literals, as "v"
// kShortVersion and "Version " kShortVersion are below.
#define kShortVersion TARNWELL_SHORT_VERSION(TARNWELL_VERSION_MAJOR, TARNWELL_VERSION_MINOR)

namespace {

using namespace panel;

constexpr double kPi = 3.14159265358979323846;

// Components from 0 to 1, the range cairo takes for colour.
struct Rgb {
    double r, g, b;
};

// kPanelTop and kPanelBottom are the ends of the background's vertical gradient; kPlate is the
// middle of the plates' gradient, which plate() shifts by 0.02 each way.
constexpr Rgb kPanelTop{0.125, 0.184, 0.204};
constexpr Rgb kPanelBottom{0.078, 0.114, 0.129};
constexpr Rgb kPlate{0.157, 0.227, 0.251};
constexpr Rgb kPrint{0.914, 0.863, 0.745};
constexpr Rgb kPrintDim{0.592, 0.620, 0.588};
constexpr Rgb kAmber{1.0, 0.667, 0.200};
constexpr Rgb kBrassLight{0.878, 0.776, 0.553};
constexpr Rgb kBrassDark{0.447, 0.357, 0.196};

// Alpha defaults to 1, fully opaque.
void setColour(cairo_t* cr, Rgb c, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// Fills the current path with a pattern, which it then lets go.
void fillWith(cairo_t* cr, cairo_pattern_t* pattern)
{
    // cairo_set_source keeps its own reference to the pattern, so destroying it after the fill
    // drops only the caller's. cairo_fill also clears the path.
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

// Fills the current path with a gradient from `top` at y0 down to `bottom` at y1.
void fillDownwards(cairo_t* cr, double y0, Rgb top, double y1, Rgb bottom)
{
    // Both x coordinates are 0, so the gradient varies only with y and covers the path at any
    // width.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    fillWith(cr, p);
}

// Four quarter arcs, clockwise from the top right corner, each joined to the next by a straight
// side; e.g. (0, 0, 10, 6, 2) puts arc centres at (8, 2), (8, 4), (2, 4) and (2, 2). Radii above
// half of w or h make the arcs overlap.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // Without a new sub-path the first arc would draw a line from whatever point the last drawing
    // left current.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

enum class Align { Left, Centre, Right };

// y is the baseline; x is the text's left edge, centre or right edge depending on align. The
// advance, not the ink width, is used, so with an advance of 40, centred text at x = 50 starts at
// 30 and right-aligned text at 10.
void text(cairo_t* cr, const char* s, double x, double y, double size, Rgb colour, Align align = Align::Centre,
          bool bold = true, const char* family = "DejaVu Sans Condensed", bool italic = false)
{
    cairo_select_font_face(cr, family, italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s, &e);
    double left = x;
    if (align == Align::Centre)
        left = x - (e.x_advance / 2);
    else if (align == Align::Right)
        left = x - e.x_advance;
    setColour(cr, colour);
    cairo_move_to(cr, left, y);
    cairo_show_text(cr, s);
}

// The cast to unsigned char keeps bytes above 127 out of toupper's undefined negative range; the
// change is made byte by byte.
std::string upperCase(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void screw(cairo_t* cr, double x, double y)
{
    // The inner circle sits one unit up and left of the outer one, so the highlight falls on the
    // upper left of the head.
    cairo_pattern_t* p = cairo_pattern_create_radial(x - 1, y - 1, 0.5, x, y, 4);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.75, 0.77, 0.76);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.30, 0.33, 0.34);
    cairo_set_source(cr, p);
    cairo_arc(cr, x, y, 3.5, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 0.8);
    cairo_set_line_width(cr, 1);
    // The slot, a short diagonal across the head.
    cairo_move_to(cr, x - 2.2, y + 1.2);
    cairo_line_to(cr, x + 2.2, y - 1.2);
    cairo_stroke(cr);
}

// A slightly raised plate that groups the controls of one section.
void plate(cairo_t* cr, double x, double y, double w, double h)
{
    // The shadow, drawn first and offset 1 right and 1.5 down, so the plate drawn over it leaves
    // only a dark rim at its lower right.
    roundedRect(cr, x + 1, y + 1.5, w, h, 5);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
    roundedRect(cr, x, y, w, h, 5);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(p, 0, kPlate.r + 0.02, kPlate.g + 0.02, kPlate.b + 0.02);
    cairo_pattern_add_color_stop_rgb(p, 1, kPlate.r - 0.02, kPlate.g - 0.02, kPlate.b - 0.02);
    cairo_set_source(cr, p);
    // The path is kept so the faint outline stroke follows the same rounded rectangle.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.07);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// The knob's angle for a fraction of its strip: a sweep of 300 degrees, 0 at
// seven o'clock, full at five o'clock. Angles are cairo's (0 = three o'clock).
double knobAngle(double fraction)
{
    // Fraction 0 gives -240 degrees, the same as 120, which with cairo's y axis pointing down is
    // seven o'clock; 0.5 gives -90, twelve o'clock; 1 gives 60, five o'clock.
    return (-90.0 - 150.0 + 300.0 * fraction) * kPi / 180.0;
}

// The scale printed around a knob whose rectangle starts at (x, y).
void knobScale(cairo_t* cr, double x, double y)
{
    // The knob's centre relative to its rectangle's top left corner.
    const double cx = x + 20, cy = y + 19;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Eleven ticks at tenths of the sweep; i = 0, 5 and 10 (start, middle, end) are the longer,
    // brighter major ones.
    for (int i = 0; i <= 10; ++i) {
        const double a = knobAngle(i / 10.0);
        const bool major = i % 5 == 0;
        const double r0 = 15.5, r1 = major ? 18.5 : 17.5;
        setColour(cr, major ? kPrint : kPrintDim, major ? 0.95 : 0.7);
        cairo_set_line_width(cr, major ? 1.3 : 0.9);
        cairo_move_to(cr, cx + r0 * std::cos(a), cy + r0 * std::sin(a));
        cairo_line_to(cr, cx + r1 * std::cos(a), cy + r1 * std::sin(a));
        cairo_stroke(cr);
    }
}

// A level meter's recess and its L/R marks; the meter rectangle starts at x, y.
void meterSlot(cairo_t* cr, double x, double y, const char* side)
{
    // The recess starts 1.5 above and left of the meter rectangle; the side letter is centred 2
    // right of the meter's left edge, 70 below its top.
    roundedRect(cr, x - 1.5, y - 1.5, 7, 64, 1.5);
    cairo_set_source_rgb(cr, 0.03, 0.05, 0.06);
    cairo_fill(cr);
    text(cr, side, x + 2, y + 70, 6.5, kPrintDim);
}

// Segment k of 9 (0 at the bottom) of a meter: the same division the toolkit
// uses to light whole segments.
void segmentBounds(int k, double& top, double& bottom)
{
    // Bounds are rounded to whole rows and each top moves down one row, leaving a one-row gap
    // between segments. For a height of 63, segment 0 spans rows 57 to 63 and segment 8 rows 1 to
    // 7.
    const double height = kMeters[0].height();
    bottom = std::round(height - k * height / 9.0);
    top = std::round(height - (k + 1) * height / 9.0) + 1.0;
}

// An image being drawn: a surface scale times the image's size, drawn on in
// the image's own pixels.
class Image {
public:
    // The surface holds scale times the pixels, and cairo_scale lets every drawer use the 1x
    // coordinates, so scale 2 draws the same shapes at twice the resolution.
    Image(int width, int height, int scale)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * scale, height * scale)),
          cr(cairo_create(surface)), scale(scale)
    {
        cairo_scale(cr, scale, scale);
    }
    // The context is released before the surface it draws on.
    ~Image()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // Copying is removed because two copies would each destroy the same cairo context and surface.
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    cairo_t* context() const { return cr; }

    bool write(const std::string& dir, int number) const
    {
        char name[32];
        std::snprintf(name, sizeof name, scale == 1 ? "/bmp%05d.png" : "/bmp%05d@%dx.png", number, scale);
        const std::string path = dir + name;
        // Flushing makes sure all drawing has reached the surface before its pixels are read for
        // the PNG.
        cairo_surface_flush(surface);
        if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return false;
        }
        return true;
    }

private:
    cairo_surface_t* surface;
    cairo_t* cr;
    int scale;
};

// The horizon lies 58% of the way down the box. The reflection puts each peak below the horizon at
// 0.45 of its height above it, shifted down one unit: with h = 22 the first peak rises 10.12 above
// the horizon and its reflection reaches about 4.55 below horizon + 1.
void drawLakeEmblem(cairo_t* cr, double x, double y, double w, double h, double alpha)
{
    // Two peaks over still water, with their reflection.
    const double horizon = y + h * 0.58;
    cairo_move_to(cr, x, horizon);
    cairo_line_to(cr, x + w * 0.30, y + h * 0.12);
    cairo_line_to(cr, x + w * 0.47, y + h * 0.36);
    cairo_line_to(cr, x + w * 0.62, y + h * 0.02);
    cairo_line_to(cr, x + w, horizon);
    cairo_close_path(cr);
    setColour(cr, kPrint, alpha);
    cairo_fill(cr);
    cairo_move_to(cr, x, horizon + 1);
    cairo_line_to(cr, x + w * 0.30, horizon + 1 + (horizon - y - h * 0.12) * 0.45);
    cairo_line_to(cr, x + w * 0.47, horizon + 1 + (horizon - y - h * 0.36) * 0.45);
    cairo_line_to(cr, x + w * 0.62, horizon + 1 + (horizon - y - h * 0.02) * 0.45);
    cairo_line_to(cr, x + w, horizon + 1);
    cairo_close_path(cr);
    setColour(cr, kPrint, alpha * 0.3);
    cairo_fill(cr);
    setColour(cr, kAmber, alpha);
    cairo_set_line_width(cr, 1);
    for (int i = 0; i < 3; ++i) {
        const double yy = horizon + 2.5 + i * 3.0;
        cairo_move_to(cr, x + w * (0.1 + i * 0.12), yy);
        cairo_line_to(cr, x + w * (0.9 - i * 0.12), yy);
        cairo_stroke(cr);
    }
}

// The whole panel at kWidth by kHeight; the plates, labels and rules are at fixed positions, while
// knob scales, meter recesses and the room frame follow the rectangles from panel_layout.h.
bool background(const std::string& dir, int scale)
{
    Image image(kWidth, kHeight, scale);
    cairo_t* cr = image.context();

    // cairo_paint covers the whole surface with the gradient, with no path needed.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, kHeight);
    cairo_pattern_add_color_stop_rgb(p, 0, kPanelTop.r, kPanelTop.g, kPanelTop.b);
    cairo_pattern_add_color_stop_rgb(p, 1, kPanelBottom.r, kPanelBottom.g, kPanelBottom.b);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    // A fine brushed grain across the panel.
    for (int yy = 0; yy < kHeight; yy += 2) {
        // Every second row gets a white tint whose alpha comes from the row number: row 2 gives
        // 15838 % 13 = 4, so alpha 4 / 13 * 0.018, about 0.0055; the largest is 12 / 13 * 0.018.
        cairo_set_source_rgba(cr, 1, 1, 1, (yy * 7919 % 13) / 13.0 * 0.018);
        cairo_rectangle(cr, 0, yy, kWidth, 1);
        cairo_fill(cr);
    }
    // Half-unit offsets centre the 1-wide border on the outermost pixel rows and columns instead
    // of smearing it over two.
    cairo_rectangle(cr, 0.5, 0.5, kWidth - 1, kHeight - 1);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    // Section plates.
    plate(cr, 100, 6, 262, 112);   // reverb: pre-delay, size, resonance, bit rot
    plate(cr, 100, 122, 270, 87);  // room display and filters
    plate(cr, 372, 6, 72, 203);    // MIDI column and mode
    plate(cr, 448, 6, 150, 203);   // levels

    // Name and vendor.
    text(cr, TARNWELL_NAME, 50, 37, 17, kPrint, Align::Centre, true, "DejaVu Serif", true);
    text(cr, "STEREO REVERB", 50, 53, 7.5, kAmber);
    // The temporary upper-case string lives until the end of the whole call, so its c_str stays
    // valid while text() draws it.
    text(cr, upperCase(TARNWELL_VENDOR).c_str(), 50, 66, 6.5, kPrintDim);
    // The splash panel's area: an emblem that opens the about picture.
    roundedRect(cr, 12, 88, 66, 34, 4);
    // Dark fill, then the same path outlined faintly: the preserve keeps the path for the stroke.
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.10);
    cairo_stroke(cr);
    drawLakeEmblem(cr, 20, 91, 50, 22, 0.85);
    text(cr, "ABOUT", 45, 120, 5.5, kPrintDim);
    screw(cr, 10, 10);
    screw(cr, 10, 205);
    screw(cr, 90, 205);
    // Not bold, unlike the text() default.
    text(cr, "v" kShortVersion, 50, 200, 6.5, kPrintDim, Align::Centre, false);

    // First row of knobs, their switches.
    struct Knob {
        int parameter;
        const char* label;
    };
    const Knob row[] = {
        {kPreDelay, "PRE-DELAY"}, {kRoomSize, "ROOM SIZE"}, {kHPReson, "RESONANCE"}, {kBitRot, "BIT ROT"}};
    for (const Knob& k : row) {
        // Each label is centred over its knob's rectangle on the common baseline 30; the scale is
        // drawn around the knob's place in that rectangle.
        const CRect at = placeOf(k.parameter);
        knobScale(cr, at.left, at.top);
        text(cr, k.label, at.left + at.width() / 2.0, 30, 7.5, kPrint);
    }
    text(cr, "ON", 152, 101, 6.5, kPrintDim, Align::Left);
    text(cr, "ON", 352, 101, 6.5, kPrintDim, Align::Left);
    // The size knob and resonance share the tank and filter; a short rule
    // under the labels marks the pairs.
    setColour(cr, kAmber, 0.6);
    cairo_set_line_width(cr, 1);
    // Rules at y = 14.5 so a 1-wide line covers exactly one pixel row. The pair names are centred
    // on them: 161.5 is halfway between 122 and 201, 297.5 halfway between 258 and 337.
    cairo_move_to(cr, 122, 14.5);
    cairo_line_to(cr, 201, 14.5);
    cairo_move_to(cr, 258, 14.5);
    cairo_line_to(cr, 337, 14.5);
    cairo_stroke(cr);
    text(cr, "SPACE", 161.5, 19, 6, kAmber);
    text(cr, "COLOUR", 297.5, 19, 6, kAmber);

    // Room display frame and the filter labels.
    roundedRect(cr, kRoomDisplayRect.left - 2, kRoomDisplayRect.top - 2, kRoomDisplayRect.width() + 4,
                kRoomDisplayRect.height() + 4, 3);
    // The frame extends 2 beyond the room display on every side, so a dark border shows around the
    // room images.
    cairo_set_source_rgb(cr, 0.03, 0.05, 0.06);
    cairo_fill(cr);
    text(cr, "ROOM", 115, 165, 6.5, kPrintDim, Align::Centre);
    text(cr, "HIGH", 250, 137, 7.5, kPrint, Align::Right);
    text(cr, "PASS", 250, 147, 7.5, kPrint, Align::Right);
    text(cr, "LOW", 250, 177, 7.5, kPrint, Align::Right);
    text(cr, "PASS", 250, 187, 7.5, kPrint, Align::Right);
    text(cr, "Hz", 250, 157, 6, kPrintDim, Align::Right, false);
    text(cr, "Hz", 250, 197, 6, kPrintDim, Align::Right, false);

    // MIDI column.
    text(cr, "MIDI", 409, 17, 7.5, kPrint, Align::Right);
    text(cr, "HOLD", 409, 47, 7, kPrint, Align::Right);
    text(cr, "GATE", 409, 78, 7, kPrint, Align::Right);
    text(cr, "SIZE", 409, 108, 7, kPrint, Align::Right);
    // Line width is still 1 from the rules above.
    setColour(cr, kAmber, 0.5);
    cairo_move_to(cr, 380, 150.5);
    cairo_line_to(cr, 436, 150.5);
    cairo_stroke(cr);
    text(cr, "FREEZE", 425.5, 169, 7, kPrint);
    text(cr, "TANK", 392, 193, 6, kPrintDim);

    // Levels: a meter pair over each knob, a switch under it.
    struct Level {
        int parameter;
        // Points at the first of two consecutive kMeters entries: the left meter, with the right
        // one after it.
        const CRect* meters;  // left, right
        const char* name;
    };
    // INPUT uses meters 0 and 1, WET 2 and 3, DRY 4 and 5.
    const Level levels[] = {
        {kInLevel, &kMeters[0], "INPUT"}, {kWetLevel, &kMeters[2], "WET"}, {kDryLevel, &kMeters[4], "DRY"}};
    for (const Level& l : levels) {
        const CRect knob = placeOf(l.parameter), left = l.meters[0], right = l.meters[1];
        meterSlot(cr, left.left, left.top, "L");
        meterSlot(cr, right.left, right.top, "R");
        // Centred across the pair, from the left meter's left edge to the right meter's right
        // edge.
        text(cr, l.name, (left.left + right.right) / 2.0, 30, 7.5, kPrint);
        knobScale(cr, knob.left, knob.top);
        // 20 right of the knob rectangle's edge, the same offset knobScale() centres its scale on.
        text(cr, "LEVEL", knob.left + 20, 125, 6, kPrintDim);
    }
    // Meter scale: full, -6 dB and zero marks at the left of the first pair.
    text(cr, "0", 454, 46, 5.5, kPrintDim, Align::Right, false);
    text(cr, "-", 454, 101, 5.5, kPrintDim, Align::Right, false);
    screw(cr, 594, 10);
    screw(cr, 594, 205);

    // Written under the background's image number.
    return image.write(dir, kBackground);
}

bool knobStrip(const std::string& dir, int scale)
{
    // The strip is as wide as the pre-delay knob's rectangle and holds kKnobImages frames stacked
    // vertically, each kKnobImageHeight tall.
    Image image(placeOf(kPreDelay).width(), kKnobImages * kKnobImageHeight, scale);
    cairo_t* cr = image.context();
    for (int i = 0; i < kKnobImages; ++i) {
        // Frame i is centred horizontally and at row i * kKnobImageHeight + kKnobImageHeight / 2.
        const double cx = placeOf(kPreDelay).width() / 2.0, cy = kKnobImageHeight / 2.0 + i * kKnobImageHeight;
        // Shadow, brass skirt, dark cap.
        cairo_arc(cr, cx + 1, cy + 1.5, 14, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
        cairo_fill(cr);
        // The skirt's gradient runs diagonally, light brass at the upper left to dark at the lower
        // right.
        cairo_pattern_t* skirt = cairo_pattern_create_linear(cx - 13, cy - 13, cx + 13, cy + 13);
        cairo_pattern_add_color_stop_rgb(skirt, 0, kBrassLight.r, kBrassLight.g, kBrassLight.b);
        cairo_pattern_add_color_stop_rgb(skirt, 1, kBrassDark.r, kBrassDark.g, kBrassDark.b);
        cairo_arc(cr, cx, cy, 13.5, 0, 2 * kPi);
        fillWith(cr, skirt);
        cairo_pattern_t* cap = cairo_pattern_create_radial(cx - 3, cy - 4, 1, cx, cy, 11);
        cairo_pattern_add_color_stop_rgb(cap, 0, 0.33, 0.36, 0.37);
        cairo_pattern_add_color_stop_rgb(cap, 1, 0.10, 0.12, 0.13);
        cairo_arc(cr, cx, cy, 10.5, 0, 2 * kPi);
        fillWith(cr, cap);
        // Pointer.
        const double a = knobAngle(i / (kKnobImages - 1.0));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, 2.2);
        setColour(cr, kAmber);
        // Frame i points at fraction i / (kKnobImages - 1), so the first frame points to the
        // scale's start and the last to its end; the pointer runs from radius 3.5 to 12.5.
        cairo_move_to(cr, cx + 3.5 * std::cos(a), cy + 3.5 * std::sin(a));
        cairo_line_to(cr, cx + 12.5 * std::cos(a), cy + 12.5 * std::sin(a));
        cairo_stroke(cr);
    }
    return image.write(dir, kKnobStrip);
}

// A square push switch with a light window: off above, on below.
bool switchStrip(const std::string& dir, int scale)
{
    // Two frames, off at the top and on below, each kSwitchImageHeight tall.
    Image image(placeOf(kPreDelaySw).width(), 2 * kSwitchImageHeight, scale);
    cairo_t* cr = image.context();
    for (int on = 0; on < 2; ++on) {
        const double y = on * kSwitchImageHeight;
        roundedRect(cr, 2.5, y + 3.5, 21, 24, 3);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
        cairo_fill(cr);
        roundedRect(cr, 2, y + 2, 21, 24, 3);
        fillDownwards(cr, y + 2, {0.42, 0.45, 0.46}, y + 26, {0.16, 0.18, 0.19});
        // In the on frame the face, its window and its grip lines sit one row lower, so the switch
        // looks pressed in.
        roundedRect(cr, 4, y + 4 + on, 17, 20, 2);
        fillDownwards(cr, y + 4, {0.26, 0.28, 0.29}, y + 24, {0.19, 0.21, 0.22});
        // The window.
        roundedRect(cr, 7, y + 7 + on, 11, 5, 1.5);
        if (on) {
            setColour(cr, kAmber);
            cairo_fill(cr);
            // A soft amber halo around the lit window, fading to nothing at radius 10.
            cairo_pattern_t* glow = cairo_pattern_create_radial(12.5, y + 10, 0, 12.5, y + 10, 10);
            cairo_pattern_add_color_stop_rgba(glow, 0, kAmber.r, kAmber.g, kAmber.b, 0.35);
            cairo_pattern_add_color_stop_rgba(glow, 1, kAmber.r, kAmber.g, kAmber.b, 0);
            cairo_set_source(cr, glow);
            // The halo is painted only over the switch face's area.
            cairo_rectangle(cr, 4, y + 5, 17, 18);
            cairo_fill(cr);
            cairo_pattern_destroy(glow);
        } else {
            cairo_set_source_rgb(cr, 0.25, 0.18, 0.08);
            cairo_fill(cr);
        }
        // Grip lines.
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        cairo_set_line_width(cr, 1);
        for (int g = 0; g < 3; ++g) {
            cairo_move_to(cr, 8, y + 16.5 + on + g * 2.5);
            cairo_line_to(cr, 17, y + 16.5 + on + g * 2.5);
        }
        cairo_stroke(cr);
    }
    return image.write(dir, kSwitchStrip);
}

bool midiLed(const std::string& dir, int scale)
{
    // Frame 0 is drawn dark; every later frame index counts as lit.
    Image image(kMidiRect.width(), kMidiImages * kMidiImageHeight, scale);
    cairo_t* cr = image.context();
    for (int lit = 0; lit < kMidiImages; ++lit) {
        const double cx = kMidiRect.width() / 2.0, cy = kMidiImageHeight / 2.0 + lit * kMidiImageHeight;
        cairo_arc(cr, cx, cy, 5.5, 0, 2 * kPi);
        cairo_set_source_rgb(cr, 0.05, 0.07, 0.07);
        cairo_fill(cr);
        cairo_pattern_t* p = cairo_pattern_create_radial(cx - 1.5, cy - 1.5, 0.5, cx, cy, 4.5);
        if (lit) {
            cairo_pattern_add_color_stop_rgb(p, 0, 0.85, 1.0, 0.75);
            cairo_pattern_add_color_stop_rgb(p, 1, 0.20, 0.80, 0.30);
        } else {
            cairo_pattern_add_color_stop_rgb(p, 0, 0.20, 0.30, 0.22);
            cairo_pattern_add_color_stop_rgb(p, 1, 0.06, 0.14, 0.08);
        }
        cairo_arc(cr, cx, cy, 4.2, 0, 2 * kPi);
        fillWith(cr, p);
        if (lit) {
            cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 3, cx, cy, 8.5);
            cairo_pattern_add_color_stop_rgba(glow, 0, 0.3, 1.0, 0.4, 0.45);
            cairo_pattern_add_color_stop_rgba(glow, 1, 0.3, 1.0, 0.4, 0);
            cairo_set_source(cr, glow);
            // The glow is confined to its own frame's rectangle so it never spills into the
            // neighbouring frame of the strip.
            cairo_rectangle(cr, 0, cy - kMidiImageHeight / 2.0, kMidiRect.width(), kMidiImageHeight);
            cairo_fill(cr);
            cairo_pattern_destroy(glow);
        }
    }
    return image.write(dir, kMidiLed);
}

// A slider's scale labels sit in its top rows, which the handle leaves clear,
// so that the handle never hides one.
constexpr double kLabelBaseline = 9.5;
// The handle's drawing starts 13 rows down, below the labels' baseline at 9.5, and the ticks also
// start at this row.
constexpr double kHandleTop = 13;

bool sliderHandle(const std::string& dir, int scale)
{
    // The handle image is as tall as the slider's rectangle, so it lines up vertically with the
    // slider background; its rows above kHandleTop stay transparent.
    Image image(kHandleWidth, kHighPassRect.height(), scale);
    cairo_t* cr = image.context();
    // Shadow first, offset 1 right and 1.5 down.
    roundedRect(cr, 1.5, kHandleTop + 1.5, 11, 22, 2);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_fill(cr);
    roundedRect(cr, 0.5, kHandleTop, 11.5, 22, 2);
    // The brass gradient runs across the handle's width: light, middle, dark.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, kHandleWidth, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, kBrassLight.r, kBrassLight.g, kBrassLight.b);
    cairo_pattern_add_color_stop_rgb(p, 0.5, 0.70, 0.60, 0.40);
    cairo_pattern_add_color_stop_rgb(p, 1, kBrassDark.r, kBrassDark.g, kBrassDark.b);
    fillWith(cr, p);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_set_line_width(cr, 1);
    // Two groups of three grip lines, from kHandleTop + 2.5 and kHandleTop + 14.5, leaving rows 21
    // to 27 clear for the index mark.
    for (int g = 0; g < 3; ++g) {
        cairo_move_to(cr, 3, kHandleTop + 2.5 + g * 2.5);
        cairo_line_to(cr, 10, kHandleTop + 2.5 + g * 2.5);
        cairo_move_to(cr, 3, kHandleTop + 14.5 + g * 2.5);
        cairo_line_to(cr, 10, kHandleTop + 14.5 + g * 2.5);
    }
    cairo_stroke(cr);
    // The index mark, level with the groove.
    cairo_rectangle(cr, 5, 21, 3, 6);
    // The mark covers rows 21 to 27 and so spans the groove, which sliderBackground() puts at rows
    // 22 to 26.
    setColour(cr, kAmber);
    cairo_fill(cr);
    return image.write(dir, kSliderHandle);
}

// A slider background: groove, ticks and frequencies. position(f) gives the
// handle's left edge (0 to travel) for a frequency f.
template <typename Position>
bool sliderBackground(const std::string& dir, int scale, int number, const int* marks, const char* const* names,
                      int count, Position position)
{
    // Both filters' backgrounds use the high-pass rectangle's size.
    Image image(kHighPassRect.width(), kHighPassRect.height(), scale);
    cairo_t* cr = image.context();
    roundedRect(cr, 0, 0, kHighPassRect.width(), kHighPassRect.height(), 3);
    cairo_set_source_rgb(cr, 0.09, 0.13, 0.15);
    cairo_fill(cr);
    roundedRect(cr, 4, 22, 101, 4, 2);
    cairo_set_source_rgb(cr, 0.02, 0.03, 0.04);
    cairo_fill(cr);
    for (int i = 0; i < count; ++i) {
        // Ticks go under the handle's centre for each frequency: its left edge plus half its
        // width, rounded, then moved half a unit so a 1-wide line fills one pixel column. A left
        // edge of 40.3 with a 12-wide handle gives round(46.3) - 0.5 = 45.5.
        const double x = std::round(position(marks[i]) + kHandleWidth / 2.0) - 0.5;
        setColour(cr, kPrintDim);
        cairo_set_line_width(cr, 1);
        // A tick above the groove, from the handle's top to row 18, and one below it, rows 30 to
        // 33.
        cairo_move_to(cr, x, kHandleTop);
        cairo_line_to(cr, x, 18);
        cairo_move_to(cr, x, 30);
        cairo_line_to(cr, x, 33);
        cairo_stroke(cr);
        // Labels near either end are aligned to the image's edge instead of centred, so they stay
        // inside it: ticks left of 10 get left-aligned text at 1.5, ticks right of 99
        // right-aligned text ending at 107.5.
        const Align align = x < 10 ? Align::Left : (x > 99 ? Align::Right : Align::Centre);
        text(cr, names[i], align == Align::Left ? 1.5 : (align == Align::Right ? 107.5 : x), kLabelBaseline, 6.5,
             kPrint, align, false);
    }
    return image.write(dir, number);
}

bool sliderBackgrounds(const std::string& dir, int scale)
{
    // The handle's left edge runs from 0 to the slider's width less the handle's width.
    const double travel = kHighPassRect.width() - kHandleWidth;
    // The position of f on a filter's exponential curve, 0 to 1.
    const auto along = [](int parameter, int f) {
        const UnitsRange range = kParameters[parameter].range;
        return std::log(f / static_cast<double>(range.low)) / std::log(static_cast<double>(range.high) / range.low);
    };
    // High-pass: rising left to right.
    const int hpMarks[] = {100, 200, 500, 1000, 2000};
    const char* const hpNames[] = {"100", "200", "500", "1k", "2k"};
    auto hp = [&](int f) { return travel * along(kHPFilter, f); };
    // Low-pass: rising right to left.
    const int lpMarks[] = {500, 1000, 2000, 5000};
    const char* const lpNames[] = {"500", "1k", "2k", "5k"};
    // Mirrored, so the low-pass's highest frequency lies at the left end of the travel.
    auto lp = [&](int f) { return travel * (1.0 - along(kLPFilter, f)); };
    // The counts 5 and 4 are the lengths of the mark and name arrays. The && stops before the
    // low-pass image if the high-pass write fails.
    return sliderBackground(dir, scale, kHighPassBack, hpMarks, hpNames, 5, hp) &&
           sliderBackground(dir, scale, kLowPassBack, lpMarks, lpNames, 4, lp);
}

// Two meter images with the same nine segments: segments 0 to 5 green, 6 and 7 amber, 8 red; the
// unlit image scales each colour to 22% of its brightness.
bool meters(const std::string& dir, int scale)
{
    for (int lit = 0; lit < 2; ++lit) {
        Image image(kMeters[0].width(), kMeters[0].height(), scale);
        cairo_t* cr = image.context();
        for (int k = 0; k < 9; ++k) {
            double top, bottom;
            segmentBounds(k, top, bottom);
            Rgb c = k < 6 ? Rgb{0.35, 0.85, 0.45} : (k < 8 ? kAmber : Rgb{1.0, 0.30, 0.22});
            const double light = lit ? 1.0 : 0.22;
            cairo_set_source_rgb(cr, c.r * light, c.g * light, c.b * light);
            cairo_rectangle(cr, 0, top, kMeters[0].width(), bottom - top);
            cairo_fill(cr);
        }
        // The first write that fails ends the function with false.
        if (!image.write(dir, lit ? kMeterLit : kMeterUnlit))
            return false;
    }
    return true;
}

// 37 views of a room in one-point perspective; the back wall recedes and the
// listener shrinks as the room grows.
bool roomStrip(const std::string& dir, int scale)
{
    // kRoomImages frames stacked vertically, each kRoomImageHeight tall.
    Image image(kRoomDisplayRect.width(), kRoomImages * kRoomImageHeight, scale);
    cairo_t* cr = image.context();
    for (int i = 0; i < kRoomImages; ++i) {
        // Size runs from 0 in the first frame to 1 in the last.
        const double size = i / (kRoomImages - 1.0);
        const double y0 = i * static_cast<double>(kRoomImageHeight);
        // The clip keeps cairo_paint and every shape inside this frame; restoring at the end of
        // the loop drops the clip before the next frame.
        cairo_save(cr);
        cairo_rectangle(cr, 0, y0, kRoomDisplayRect.width(), kRoomImageHeight);
        cairo_clip(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y0 + kRoomImageHeight);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.05, 0.09, 0.11);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.03, 0.05, 0.06);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);

        const double cx = 32.5, cy = y0 + 27;
        // The back wall, centred at (32.5, 27) in the frame, shrinks from 44 by 34 at size 0 to 10
        // by 8 at size 1, so the room looks deeper.
        const double bw = 44 - 34 * size, bh = 34 - 26 * size;
        const double bx = cx - bw / 2, by = cy - bh / 2;
        // Floor.
        cairo_move_to(cr, 2, y0 + 58);
        // The floor runs from the view's lower corners to the back wall's bottom edge; its amber
        // tint grows from alpha 0.10 to 0.18 with size.
        cairo_line_to(cr, bx, by + bh);
        cairo_line_to(cr, bx + bw, by + bh);
        cairo_line_to(cr, 63, y0 + 58);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, kAmber.r, kAmber.g, kAmber.b, 0.10 + 0.08 * size);
        cairo_fill(cr);
        // Back wall.
        cairo_rectangle(cr, bx, by, bw, bh);
        cairo_set_source_rgba(cr, kPrint.r, kPrint.g, kPrint.b, 0.10);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, kPrint.r, kPrint.g, kPrint.b, 0.8);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // Edges to the corners of the view.
        const double corners[4][4] = {
            {2, y0 + 2, bx, by}, {63, y0 + 2, bx + bw, by}, {2, y0 + 58, bx, by + bh}, {63, y0 + 58, bx + bw, by + bh}};
        // Each row of corners joins a corner of the view to the matching corner of the back wall;
        // all four lines are stroked together.
        cairo_set_source_rgba(cr, kPrint.r, kPrint.g, kPrint.b, 0.55);
        for (const auto& c : corners) {
            cairo_move_to(cr, c[0], c[1]);
            cairo_line_to(cr, c[2], c[3]);
        }
        cairo_stroke(cr);
        // Sound rings on the back wall, more of them in a larger room.
        const int rings = 1 + static_cast<int>(size * 4);
        for (int r = 0; r < rings; ++r) {
            cairo_arc(cr, cx, by + bh, 3 + r * (bw / 2 - 3) / 4.0 + 0.01, kPi, 2 * kPi);
            cairo_set_source_rgba(cr, kAmber.r, kAmber.g, kAmber.b, 0.65 - r * 0.12);
            cairo_stroke(cr);
        }
        // The listener, standing on the floor near the front.
        const double h = 14;
        // The listener's feet rest 52 below the frame's top, the head 14 above them; body and legs
        // are 2 wide.
        const double fx = cx, fy = y0 + 52;
        cairo_arc(cr, fx, fy - h, 2.2, 0, 2 * kPi);
        setColour(cr, kPrint, 0.9);
        cairo_fill(cr);
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, fx, fy - h + 2);
        cairo_line_to(cr, fx, fy - 5);
        cairo_move_to(cr, fx - 2.5, fy);
        cairo_line_to(cr, fx, fy - 5);
        cairo_line_to(cr, fx + 2.5, fy);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    return image.write(dir, kRoomStrip);
}

bool splash(const std::string& dir, int scale)
{
    // The about picture, sized by kSplashShown.
    Image image(kSplashShown.width(), kSplashShown.height(), scale);
    cairo_t* cr = image.context();
    const double centre = kSplashShown.width() / 2.0;
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, kSplashShown.height());
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.07, 0.10, 0.14);
    cairo_pattern_add_color_stop_rgb(sky, 0.55, 0.16, 0.20, 0.24);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.05, 0.08, 0.09);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    // Mountains and their reflection in the tarn.
    const double horizon = 140;
    // Peak points as (x, y) pairs from left to right. Pass 0 fills the mountains; pass 1 mirrors
    // each peak below the horizon at half its height, so the peak at (190, 45) lands at 140 + 95 *
    // 0.5 = 187.5, filled at alpha 0.45.
    const double peaks[][2] = {{0, 110},  {60, 80},   {110, 100}, {190, 45}, {250, 95},
                               {300, 70}, {360, 105}, {430, 60},  {514, 100}};
    for (int pass = 0; pass < 2; ++pass) {
        cairo_move_to(cr, 0, horizon);
        for (const auto& pk : peaks) {
            const double y = pass == 0 ? pk[1] : horizon + (horizon - pk[1]) * 0.5;
            cairo_line_to(cr, pk[0], y);
        }
        cairo_line_to(cr, kSplashShown.width(), horizon);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 0.22, 0.30, 0.33, pass == 0 ? 1.0 : 0.45);
        cairo_fill(cr);
    }
    setColour(cr, kAmber, 0.55);
    cairo_set_line_width(cr, 1);
    for (int i = 0; i < 6; ++i) {
        const double y = horizon + 6 + i * 10;
        const double half = 200 - i * 28;
        cairo_move_to(cr, centre - half, y + 0.5);
        cairo_line_to(cr, centre + half, y + 0.5);
    }
    cairo_stroke(cr);
    // Border at half-unit offsets so it fills the outermost pixels; the line width is still 1.
    cairo_rectangle(cr, 0.5, 0.5, kSplashShown.width() - 1, kSplashShown.height() - 1);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.15);
    cairo_stroke(cr);

    text(cr, TARNWELL_NAME, centre, 62, 46, kPrint, Align::Centre, true, "DejaVu Serif", true);
    text(cr, "STEREO REVERB", centre, 84, 11, kAmber);
    text(cr, TARNWELL_VENDOR, centre, 178, 12, kPrint, Align::Centre, false, "DejaVu Serif");
    text(cr, "Version " kShortVersion, centre, 195, 9, kPrintDim, Align::Centre, false);
    // Right-aligned near the lower right corner.
    text(cr, "click to close", 506, 208, 7, kPrintDim, Align::Right, false);
    return image.write(dir, kSplashPicture);
}

}  // namespace

// Exits with 2 for a wrong argument count, 1 when any image fails to write (stopping at the
// first), 0 once all are written.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    // Each drawer writes its images for one scale and returns false on the first failed write;
    // meters and sliderBackgrounds write two images each.
    bool (*const images[])(const std::string&, int) = {
        background, knobStrip, switchStrip, midiLed, sliderHandle, splash, meters, roomStrip, sliderBackgrounds};
    // All 1x images are written first, then every image again at 2x.
    for (int scale : {1, 2})
        for (auto draw : images)
            if (!draw(dir, scale))
                return 1;
    return 0;
}
