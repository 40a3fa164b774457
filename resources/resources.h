// The panel's images, compiled into the plug-in so that the single shared
// library works wherever it is copied. They are decoded when it is built and
// packed with zlib; the first call for pixels inflates them all, once for the
// process, on the panel's thread (never on the audio path). Each is found by
// its resource number and scale (10001 at scale 1 is bmp10001.png, at scale 2
// bmp10001@2x.png, the same picture drawn twice as large).
#pragma once

#include <cstdint>

struct TarnwellPicture {
    // Premultiplied ARGB words (alpha in the top byte), row after row; null
    // when there is no such image, when only the size was asked for, or when
    // the pixels could not be inflated (no memory): then the panel draws
    // without its artwork.
    const std::uint32_t* pixels;
    int width;
    int height;
};

// Width 0 and height 0 when there is no such image.
TarnwellPicture tarnwellPicture(int number, int scale);
// The size alone, with null pixels; inflates nothing.
TarnwellPicture tarnwellPictureSize(int number, int scale);
