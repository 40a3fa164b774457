/*
 * Composites bitmaps onto the frame's offscreen image. drawBitmap maps a panel rectangle to window
 * pixels, crops it to the image and paints it row by row, with forEachSpan splitting each row into
 * the clip's merged runs.
 */
#include "toolkit/cdrawcontext.h"

#include <algorithm>

#include "toolkit/cbitmap.h"
#include "toolkit/composite.h"
#include "toolkit/image.h"

// The image scale is fixed here; the frame builds a new context when its scale changes.
CDrawContext::CDrawContext(Image& t, double s) : target(t), scale(s), imageScale(imageScaleFor(s)) { }

template <typename Paint> void CDrawContext::forEachSpan(int y, int left, int right, Paint paint)
{
    if (!clipped) {
        paint(left, right);
        return;
    }
    runs.clear();
    for (const CRect& r : clip)
        if (r.top <= y && y < r.bottom && r.left < right && left < r.right)
            runs.emplace_back(std::max(r.left, left), std::min(r.right, right));
    // Sorting by left edge lets a single pass merge the runs.
    std::sort(runs.begin(), runs.end());
    // Overlapping and touching runs merge, so that no pixel is painted twice.
    for (std::size_t i = 0; i < runs.size();) {
        int end = runs[i].second;
        std::size_t j = i + 1;
        // Runs (0,10), (10,20) and (30,40) become (0,20) and (30,40), since a run starting at the
        // current end touches it.
        for (; j < runs.size() && runs[j].first <= end; ++j)
            end = std::max(end, runs[j].second);
        paint(runs[i].first, end);
        i = j;
    }
}

void CDrawContext::drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset)
{
    if (!bitmap || bitmap->getWidth() == 0 || dest.isEmpty())
        return;
    const ImageView picture = bitmap->getPicture(imageScale);
    // The third value is picture pixels per window pixel. A 200-wide bitmap with a 400-wide double
    // picture at scale 1.5 gives 400/(200*1.5) = 1.33. Subtracting offset makes the part starting
    // at offset land on dest.
    const Placement at{(dest.left - offset.x) * scale, (dest.top - offset.y) * scale,
                       picture.width / (bitmap->getWidth() * scale)};
    // Whole window pixels, as the clip: neighbouring parts neither overlap nor
    // leave a seam between them at a fractional scale.
    const CRect area = toWindow(dest, scale);
    const int top = std::max(area.top, 0), bottom = std::min(area.bottom, target.height());
    const int left = std::max(area.left, 0), right = std::min(area.right, target.width());
    // The left < right test skips every row when dest lies wholly left or right of the image.
    for (int y = top; y < bottom && left < right; ++y)
        forEachSpan(y, left, right, [&](int x0, int x1) { paintSpan(target, y, x0, x1, picture, at); });
}

void CDrawContext::setClip(const CRect* rects, int count)
{
    clipped = count > 0;
    clip.clear();
    // The clip is converted to window pixels once, so forEachSpan compares it directly with image
    // rows.
    for (int i = 0; i < count; ++i)
        clip.push_back(toWindow(rects[i], scale));
}
