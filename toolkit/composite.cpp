/*
 * Composites premultiplied ARGB pixels: over blends one word onto another, and paintSpan lays a
 * placed picture onto part of a row, either copying pixels one for one or sampling the picture
 * bilinearly in 16-bit fixed point.
 */
#include "toolkit/composite.h"

#include <algorithm>
#include <cmath>

namespace {

std::uint32_t times(std::uint32_t c, std::uint32_t a)
{
    // A channel times an alpha over 255, rounded: 255 times 255 gives t = 65153, then (65153 +
    // 254) >> 8 = 255.
    const std::uint32_t t = c * a + 0x80;
    return (t + (t >> 8)) >> 8;
}

std::uint32_t channel(std::uint32_t p, int shift)
{
    return (p >> shift) & 0xff;
}

// Fixed point with 16 fraction bits: picture coordinates while sampling.
constexpr int kFractionBits = 16;
constexpr double kOne = 1 << kFractionBits;

// The picture between its four pixels nearest (u, v), weighed in 1/128
// steps; pixels beyond the picture's edge are transparent.
std::uint32_t sample(const ImageView& p, std::int64_t u, std::int64_t v)
{
    const std::int64_t x0 = u >> kFractionBits, y0 = v >> kFractionBits;
    const auto at = [&p](std::int64_t x, std::int64_t y) {
        return x < 0 || y < 0 || x >= p.width || y >= p.height ? 0u
                                                               : p.pixels[static_cast<std::size_t>(y) * p.width + x];
    };
    const std::uint32_t tl = at(x0, y0), tr = at(x0 + 1, y0), bl = at(x0, y0 + 1), br = at(x0 + 1, y0 + 1);
    // Weights in 1/128 steps, doubled so that the four weights sum to 65536: a fraction of one
    // half on both axes gives wx = wy = 128 and 16384 for each of the four pixels.
    const std::uint32_t wx = ((u >> (kFractionBits - 7)) & 0x7f) << 1, wy = ((v >> (kFractionBits - 7)) & 0x7f) << 1;
    const std::uint32_t wbr = wx * wy, wtr = (wx << 8) - wbr, wbl = (wy << 8) - wbr, wtl = 65536 - wtr - wbl - wbr;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((channel(tl, shift) * wtl + channel(tr, shift) * wtr + channel(bl, shift) * wbl +
                 channel(br, shift) * wbr) >>
                16)
               << shift;
    return out;
}

}  // namespace

std::uint32_t over(std::uint32_t src, std::uint32_t dst)
{
    const std::uint32_t alpha = src >> 24;
    if (alpha == 0xff)
        return src;
    if (src == 0)
        return dst;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= std::min<std::uint32_t>(channel(src, shift) + times(channel(dst, shift), 0xff - alpha), 0xff) << shift;
    return out;
}

void paintSpan(Image& target, int y, int x0, int x1, const ImageView& picture, const Placement& at)
{
    if (!picture.pixels || picture.width <= 0 || picture.height <= 0)
        return;
    // row(y) is not checked, so y and the span from x0 to x1 must lie inside target.
    std::uint32_t* row = target.row(y);
    if (at.density == 1 && at.x == std::floor(at.x) && at.y == std::floor(at.y)) {
        const long v = y - static_cast<long>(at.y);
        if (v < 0 || v >= picture.height)
            return;
        const std::uint32_t* src = picture.pixels + static_cast<std::size_t>(v) * picture.width;
        const long dx = static_cast<long>(at.x);
        // Only where the span meets the picture's columns: a picture 10 wide at x 3 covers row
        // pixels 3 to 12.
        for (int x = std::max<long>(x0, dx); x < std::min<long>(x1, dx + picture.width); ++x)
            row[x] = over(src[x - dx], row[x]);
        return;
    }
    // The picture position of a pixel's centre, less half a picture pixel:
    // the pixel sits between the picture pixels around that point.
    const auto position = [&](int i, double origin) { return ((i + 0.5 - origin) * at.density - 0.5); };
    const double v = position(y, at.y);
    if (v < -0.5 || v >= picture.height - 0.5)
        return;
    const auto fixed = [](double p) { return static_cast<std::int64_t>(std::floor(p * kOne + 0.5)); };
    for (int x = x0; x < x1; ++x) {
        const double u = position(x, at.x);
        if (u >= -0.5 && u < picture.width - 0.5)
            row[x] = over(sample(picture, fixed(u), fixed(v)), row[x]);
    }
}
