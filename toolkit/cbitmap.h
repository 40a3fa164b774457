// An image from the plug-in's resources, shared by reference count: the
// creator holds the first reference, every user remembers one, and the last
// forget frees the image. Its width and height are those of the panel; the
// same picture drawn twice as large serves high-resolution windows.
#pragma once

#include <atomic>

typedef struct _cairo_surface cairo_surface_t;

class CBitmap {
public:
    // Loads resource number (e.g. 10001); a missing or unreadable resource
    // gives an empty bitmap of width and height 0.
    explicit CBitmap(int resourceNumber);

    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    void remember() { ++refCount; }
    void forget();
    int getNbReference() const { return refCount; }

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // The decoded image (ARGB, premultiplied), null when empty.
    cairo_surface_t* getSurface() const { return surface; }
    // The image drawn at imageScale (1 or 2) times the size, as a surface
    // whose device scale makes it cover getWidth() × getHeight(); the image
    // itself where there is no such drawing. Decoded on first use.
    cairo_surface_t* getSurface(int imageScale) const;

private:
    ~CBitmap();

    std::atomic<int> refCount{1};
    int number;
    cairo_surface_t* surface = nullptr;
    mutable cairo_surface_t* doubleSurface = nullptr;  // once decoded
    int width = 0;
    int height = 0;
};
