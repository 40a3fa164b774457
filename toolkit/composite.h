// Painting a picture over an image, one span of a row at a time, with the
// OVER operator on premultiplied 8-bit channels. The rounding is that of the
// frames this panel has always had: a channel times an alpha is
// t = c * a + 128, (t + t / 256) / 256, and sums stop at 255.
#pragma once

#include <cstdint>

#include "toolkit/image.h"

// Where a picture lies on the image: its top left corner at (x, y) in image
// pixels, and how many picture pixels one image pixel spans.
struct Placement {
    double x = 0;
    double y = 0;
    double density = 1;
};

// src over dst.
std::uint32_t over(std::uint32_t src, std::uint32_t dst);

// Paints the picture placed at `at` over pixels x0 to x1 (exclusive) of row y
// of target, where it covers them. At density 1 and a whole-pixel place each
// picture pixel lands on one image pixel unchanged; otherwise each image
// pixel takes the picture between its four nearest pixels (bilinear), as
// cairo's filter did, transparent beyond the picture's edge.
void paintSpan(Image& target, int y, int x0, int x1, const ImageView& picture, const Placement& at);
