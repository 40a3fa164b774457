// An image from the plug-in's resources, shared by reference count: the
// creator holds the first reference, every user remembers one, and the last
// forget frees the bitmap. Its width and height are those of the panel; the
// same picture drawn twice as large serves high-resolution windows.
#pragma once

#include <atomic>

#include "toolkit/image.h"

class CBitmap {
public:
    // Finds resource number (e.g. 10001); a missing resource gives an empty
    // bitmap of width and height 0.
    explicit CBitmap(int resourceNumber);

    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    void remember() { ++refCount; }
    void forget();
    int getNbReference() const { return refCount; }

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // The picture drawn at imageScale (1 or 2) times the size; the plain one
    // where there is no such drawing. Empty for an empty bitmap, and when the
    // artwork could not be inflated. The first call inflates the artwork:
    // only drawing asks for it.
    ImageView getPicture(int imageScale) const;

private:
    ~CBitmap() = default;

    std::atomic<int> refCount{1};
    int number;
    int width;
    int height;
    bool hasTwice;
};
