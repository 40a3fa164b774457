// Drawing onto the frame's offscreen image: bitmaps composited over what is
// already there, inside an optional clip. Callers give panel pixels; at scale
// s the image is s times the panel's size, and bitmaps are drawn from their
// twice-as-large pictures where s is 1.5 or more.
#pragma once

#include <utility>
#include <vector>

#include "toolkit/crect.h"

class CBitmap;
class Image;

class CDrawContext {
public:
    CDrawContext(Image& target, double scale);

    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    // Draws the part of bitmap that starts at offset into dest.
    void drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset);
    // Limits drawing to the union of rects (count 0 lifts the limit).
    void setClip(const CRect* rects, int count);

    // Which drawing of the bitmaps serves scale: 1 or 2.
    static int imageScaleFor(double scale) { return scale >= 1.5 ? 2 : 1; }

private:
    // Calls paint(x0, x1) for each run of pixels of row y between left and
    // right that the clip lets through, each pixel once.
    template <typename Paint> void forEachSpan(int y, int left, int right, Paint paint);

    Image& target;
    double scale;
    int imageScale;
    bool clipped = false;
    std::vector<CRect> clip;                // window pixels
    std::vector<std::pair<int, int>> runs;  // scratch: the clip's runs on one row, first to last
};
