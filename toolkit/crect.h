// Points and rectangles in panel pixels; right and bottom are exclusive. At a
// scale s a panel pixel covers s × s pixels of the window.
#pragma once

#include <cmath>

struct CPoint {
    int x = 0;
    int y = 0;

    CPoint() = default;
    constexpr CPoint(int x_, int y_) : x(x_), y(y_) { }
    bool operator==(const CPoint&) const = default;
};

struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) { }
    bool operator==(const CRect&) const = default;

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool pointInside(const CPoint& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool rectOverlap(const CRect& r) const
    {
        return left < r.right && r.left < right && top < r.bottom && r.top < bottom;
    }
};

// The window pixels that a panel rectangle covers at scale s. Edges go to the
// nearest pixel, so rectangles that meet on the panel meet in the window.
inline CRect toWindow(const CRect& r, double s)
{
    auto edge = [s](int v) { return static_cast<int>(std::lround(v * s)); };
    return CRect(edge(r.left), edge(r.top), edge(r.right), edge(r.bottom));
}

// The panel pixel under a window pixel at scale s.
inline CPoint toPanel(const CPoint& p, double s)
{
    return CPoint(static_cast<int>(std::floor(p.x / s)), static_cast<int>(std::floor(p.y / s)));
}

// The smallest panel rectangle whose window rectangle covers r at scale s.
inline CRect toPanel(const CRect& r, double s)
{
    return CRect(static_cast<int>(std::floor(r.left / s)), static_cast<int>(std::floor(r.top / s)),
                 static_cast<int>(std::ceil(r.right / s)), static_cast<int>(std::ceil(r.bottom / s)));
}
