/*
 * Draws the --plot picture. During a render, PlotRecorder::add gathers, per bin of about one
 * millisecond, the input and output extremes and the output energy. drawPlot then paints three
 * panels with cairo: the input waveform, the output waveform, and the energy decay of the tail
 * with its fitted RT60 line. An SVG is streamed to the TempFile's descriptor while it is drawn; a
 * PNG is drawn in memory and written out at the end. releasePlotFonts frees cairo's and
 * fontconfig's static data.
 */
#include "tools/render/plot.h"

#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "tools/render/decay.h"
#include "words/render_error.h"

namespace {

// Canvas size in pixels; each panel spans kWidth - kLeft - kRight = 1080 pixels across.
const int kWidth = 1200, kHeight = 900;
const double kLeft = 90, kRight = 30;  // margins of every panel
const double kDecayFloorDb = -90;
// A waveform gets at most this many columns, about one per pixel of the 1080-pixel panel.
const int kColumns = 1000;
using Extremes = PlotRecorder::Extremes;

struct Panel {
    double x, y, w, h;
};

struct Colour {
    double r, g, b, a;
};
const Colour kLeftColour{0.12, 0.38, 0.75, 0.85};
const Colour kRightColour{0.90, 0.45, 0.10, 0.65};
const Colour kOverColour{0.85, 0.0, 0.0, 1.0};
const Colour kFitColour{0.8, 0.1, 0.1, 0.9};

void setColour(cairo_t* cr, const Colour& c)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void label(cairo_t* cr, double x, double y, const std::string& text, double size = 13, bool right = false)
{
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    // Right alignment moves the start left by the text's advance, so the text ends at x.
    cairo_move_to(cr, right ? x - ext.x_advance : x, y);
    cairo_show_text(cr, text.c_str());
}

void frame(cairo_t* cr, const Panel& p, const std::string& title)
{
    cairo_set_source_rgb(cr, 0.97, 0.97, 0.97);
    cairo_rectangle(cr, p.x, p.y, p.w, p.h);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, p.x + 0.5, p.y + 0.5, p.w - 1, p.h - 1);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    label(cr, p.x, p.y - 8, title, 15);
}

// Ticks every second (or every 0.5 s, 5 s, ... so that about ten fit).
void timeAxis(cairo_t* cr, const Panel& p, double seconds, double offset = 0)
{
    const double steps[] = {0.1, 0.25, 0.5, 1, 2, 5, 10, 30, 60, 120, 300, 600};
    double step = steps[0];
    for (double s : steps) {
        step = s;
        // Takes the first step giving at most 12 ticks: 7 s skips 0.1, 0.25 and 0.5 (70, 28 and 14
        // ticks) and takes 1 s; past 7200 s the loop ends on 600.
        if (seconds / s <= 12)
            break;
    }
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    // The 1e-9 keeps the last tick when repeated adding of the step lands just above seconds.
    for (double t = 0; t <= seconds + 1e-9; t += step) {
        const double x = p.x + t / seconds * p.w;
        cairo_move_to(cr, x + 0.5, p.y + p.h);
        cairo_line_to(cr, x + 0.5, p.y + p.h + 5);
        cairo_stroke(cr);
        char text[32];
        std::snprintf(text, sizeof text, "%g s", t + offset);
        label(cr, x - 10, p.y + p.h + 18, text, 11);
    }
}

void extend(Extremes& c, const Extremes& e)
{
    c.minLeft = std::min(c.minLeft, e.minLeft);
    c.maxLeft = std::max(c.maxLeft, e.maxLeft);
    c.minRight = std::min(c.minRight, e.minRight);
    c.maxRight = std::max(c.maxRight, e.maxRight);
}

// The bins gathered into at most kColumns columns.
std::vector<Extremes> columnsOf(const std::vector<Extremes>& bins)
{
    // With 3000 bins there are 1000 columns and bin i goes to column i * 1000 / 3000, three bins
    // each; with 400 bins each column holds one bin. No bins still give one column.
    const size_t count = std::min<size_t>(kColumns, std::max<size_t>(bins.size(), 1));
    std::vector<Extremes> columns(count);
    for (size_t i = 0; i < bins.size(); ++i)
        extend(columns[i * count / bins.size()], bins[i]);
    return columns;
}

void waveform(cairo_t* cr, const Panel& p, const std::vector<Extremes>& bins, double seconds, const std::string& title)
{
    const std::vector<Extremes> columns = columnsOf(bins);
    bool over = false;
    for (const auto& c : columns)
        over = over || std::min(c.minLeft, c.minRight) < -1.0f || std::max(c.maxLeft, c.maxRight) > 1.0f;
    frame(cr, p, over ? title + "   (red: beyond full scale, 0 dBFS)" : title);
    const double mid = p.y + p.h / 2, half = p.h / 2 - 4;
    cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
    cairo_move_to(cr, p.x, mid + 0.5);
    cairo_line_to(cr, p.x + p.w, mid + 0.5);
    cairo_stroke(cr);
    // Drawn up to full scale; what lies beyond is marked at the edge instead of hidden.
    auto y = [&](float v) { return mid - std::clamp(static_cast<double>(v), -1.0, 1.0) * half; };
    // Columns share the panel width evenly; with 1000 columns dx is 1.08 pixels.
    const double dx = p.w / columns.size();
    for (int channel = 0; channel < 2; ++channel) {
        setColour(cr, channel == 0 ? kLeftColour : kRightColour);
        for (size_t i = 0; i < columns.size(); ++i) {
            const auto& c = columns[i];
            const float lo = channel == 0 ? c.minLeft : c.minRight;
            const float hi = channel == 0 ? c.maxLeft : c.maxRight;
            // Each column is at least 1 pixel high, so a silent stretch still shows as a line at
            // 0.
            cairo_rectangle(cr, p.x + i * dx, y(hi), std::max(dx, 1.0), std::max(1.0, y(lo) - y(hi)));
        }
        cairo_fill(cr);
    }
    setColour(cr, kOverColour);
    for (size_t i = 0; i < columns.size(); ++i) {
        const auto& c = columns[i];
        if (std::max(c.maxLeft, c.maxRight) > 1.0f)
            cairo_rectangle(cr, p.x + i * dx, p.y, std::max(dx, 2.0), 4);
        if (std::min(c.minLeft, c.minRight) < -1.0f)
            cairo_rectangle(cr, p.x + i * dx, p.y + p.h - 4, std::max(dx, 2.0), 4);
    }
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    label(cr, p.x - 8, p.y + 12, "+1", 11, true);
    label(cr, p.x - 8, mid + 4, "0", 11, true);
    label(cr, p.x - 8, p.y + p.h - 2, "-1", 11, true);
    timeAxis(cr, p, seconds);
    setColour(cr, kLeftColour);
    label(cr, p.x + p.w - 120, p.y - 8, "left", 13);
    setColour(cr, kRightColour);
    label(cr, p.x + p.w - 70, p.y - 8, "right", 13);
}

void decayPanel(cairo_t* cr, const Panel& p, const PlotRecorder& data, DecayStart start)
{
    // The tail is what follows the input and the last change: fitting on the input would
    // measure the music, fitting across a change two decays.
    const size_t first =
        std::min(data.energy.size(), static_cast<size_t>((start.decayFrom + data.binFrames - 1) / data.binFrames));
    const std::vector<double> tail(data.energy.begin() + static_cast<std::ptrdiff_t>(first), data.energy.end());
    const double binSeconds = data.binFrames / data.sampleRate;
    const std::vector<double> curve = energyDecayCurveDb(tail);
    const Rt60Estimate rt = estimateRt60(curve, binSeconds);
    // At least one bin long, so x() does not divide by zero when the curve is empty.
    const double seconds = std::max(binSeconds, curve.size() * binSeconds);
    char title[160];
    const bool silent = std::all_of(tail.begin(), tail.end(), [](double e) { return e == 0; });
    std::snprintf(title, sizeof title, "Output energy decay after the input%s, from %.2f s (dB)   %s",
                  start.decayFrom > start.inputFrames ? " and the last change" : "", start.decayFrom / data.sampleRate,
                  tail.empty() ? "no tail to measure (--tail 0)"
                  : silent     ? "the output is silent there"
                               : describeRt60(rt).c_str());
    frame(cr, p, title);

    auto x = [&](double t) { return p.x + t / seconds * p.w; };
    // 0 dB is the panel's top and kDecayFloorDb its bottom: -45 dB falls halfway, and anything
    // below -90 dB rests on the bottom edge.
    auto y = [&](double db) { return p.y + std::clamp(db / kDecayFloorDb, 0.0, 1.0) * p.h; };
    cairo_set_line_width(cr, 1);
    for (double db = 0; db >= kDecayFloorDb; db -= 10) {
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        cairo_move_to(cr, p.x, y(db) + 0.5);
        cairo_line_to(cr, p.x + p.w, y(db) + 0.5);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        char text[16];
        std::snprintf(text, sizeof text, "%.0f", db);
        label(cr, p.x - 8, y(db) + 4, text, 11, true);
    }

    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_set_line_width(cr, 2);
    // The curve starts at the panel's left edge: time 0 here is the first tail bin, not the start
    // of the render.
    for (size_t i = 0; i < curve.size(); ++i) {
        const double t = i * binSeconds;
        if (i == 0)
            cairo_move_to(cr, x(t), y(curve[i]));
        else
            cairo_line_to(cr, x(t), y(curve[i]));
    }
    cairo_stroke(cr);

    if (rt.valid && !silent) {
        // The fitted line from where the fit starts over its 60 dB fall (or to the panel's
        // edge), so that its length is the RT60 it is named with.
        const double end = std::min(seconds, rt.startSeconds + rt.seconds);
        const double endDb = rt.startDb + rt.slopeDbPerSecond * (end - rt.startSeconds);
        setColour(cr, kFitColour);
        const double dash[] = {6, 4};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_set_line_width(cr, 1.5);
        cairo_move_to(cr, x(rt.startSeconds), y(rt.startDb));
        cairo_line_to(cr, x(end), y(endDb));
        cairo_stroke(cr);
        // The dash is cleared so that the time axis drawn next is solid.
        cairo_set_dash(cr, nullptr, 0, 0);
        char text[64];
        std::snprintf(text, sizeof text, "fitted line: RT60 %.2f s", rt.seconds);
        // Below the line's end, clear of the curve that runs above it.
        label(cr, std::min(x(end) + 6, p.x + p.w - 170), std::min(p.y + p.h - 6, y(endDb) + 16), text, 12);
    }
    cairo_set_line_width(cr, 1);
    timeAxis(cr, p, seconds, 0);
}

cairo_status_t writeToFd(void* closure, const unsigned char* data, unsigned int length)
{
    const int fd = *static_cast<int*>(closure);
    // write may take only part of the data; the loop resumes after what was written until all is
    // out, and 0 or an error ends it with a cairo write error.
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n <= 0)
            return CAIRO_STATUS_WRITE_ERROR;
        data += n;
        length -= static_cast<unsigned int>(n);
    }
    return CAIRO_STATUS_SUCCESS;
}

bool endsWith(const std::string& path, const std::string& extension)
{
    if (path.size() < extension.size())
        return false;
    std::string end = path.substr(path.size() - extension.size());
    for (char& c : end)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == extension;
}

}  // namespace

PlotRecorder::PlotRecorder(double rate)
    : sampleRate(rate), binFrames(std::max(1, static_cast<int>(std::lround(rate / 1000.0))))
{
}

void PlotRecorder::add(const Block& b)
{
    auto extend = [](Extremes& c, float l, float r) {
        c.minLeft = std::min(c.minLeft, l);
        c.maxLeft = std::max(c.maxLeft, l);
        c.minRight = std::min(c.minRight, r);
        c.maxRight = std::max(c.maxRight, r);
    };
    // frames is the running count over all blocks, so a bin may span two blocks and continues
    // where the last block stopped.
    for (int i = 0; i < b.frames; ++i, ++frames) {
        const size_t bin = static_cast<size_t>(frames / binFrames);
        // frames rises by one per sample and binFrames is at least 1, so bin is at most one past
        // the end; input, output and energy grow together and stay the same length.
        if (bin == input.size()) {
            input.emplace_back();
            output.emplace_back();
            energy.push_back(0.0);
        }
        extend(input[bin], b.inLeft[i], b.inRight[i]);
        extend(output[bin], b.outLeft[i], b.outRight[i]);
        const double l = b.outLeft[i], r = b.outRight[i];
        // A non-finite sample would poison the whole curve; it counts as silence here.
        if (std::isfinite(l * l + r * r))
            energy[bin] += l * l + r * r;
    }
}

void checkPlotName(const std::string& path)
{
    if (!endsWith(path, ".png") && !endsWith(path, ".svg"))
        throw RenderError("--plot draws PNG or SVG: name the file .png or .svg, not '" + path + "'");
}

std::unique_ptr<TempFile> drawPlot(const std::string& path, const std::string& target, bool overwrite,
                                   const PlotRecorder& data, DecayStart start, const std::string& title)
{
    // Checked before the TempFile is made, so a wrong extension creates nothing.
    checkPlotName(path);
    auto file = std::make_unique<TempFile>(path, target, overwrite);
    int fd = file->fd();
    const bool svg = endsWith(path, ".svg");
    // cairo keeps &fd as its closure and calls writeToFd with it; fd is local, and the surface is
    // finished and destroyed before this function returns.
    cairo_surface_t* surface = svg ? cairo_svg_surface_create_for_stream(writeToFd, &fd, kWidth, kHeight)
                                   : cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_source_rgb(cr, 0, 0, 0);
    label(cr, kLeft, 30, title, 18);

    // At least one frame, so an empty recording does not give 0 seconds and divide by zero in the
    // time axes.
    const double seconds = std::max<int64_t>(data.frames, 1) / data.sampleRate;
    const double w = kWidth - kLeft - kRight;
    // Panels sit one below another, each title 8 pixels above its panel.
    waveform(cr, Panel{kLeft, 70, w, 210}, data.input, seconds, "Input");
    waveform(cr, Panel{kLeft, 350, w, 210}, data.output, seconds, "Output");
    decayPanel(cr, Panel{kLeft, 630, w, 230}, data, start);
    cairo_destroy(cr);

    cairo_status_t status = CAIRO_STATUS_SUCCESS;
    if (svg) {
        // Finishing the SVG surface flushes what is left of the stream, and write errors show up
        // in its status.
        cairo_surface_finish(surface);
        status = cairo_surface_status(surface);
    } else {
        // The PNG is encoded only now, from the finished image.
        status = cairo_surface_write_to_png_stream(surface, writeToFd, &fd);
    }
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw RenderError("cannot write plot '" + path + "': " + cairo_status_to_string(status));
    // The TempFile, holding the picture, goes back to the caller.
    return file;
}

void releasePlotFonts()
{
    cairo_debug_reset_static_data();
    FcFini();
}
