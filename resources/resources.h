// The panel's images, compiled into the plug-in so that the single shared
// library works wherever it is copied, and decoded when it is built so that
// it decodes nothing when it runs. Each is found by its resource number and
// scale (10001 at scale 1 is bmp10001.png, at scale 2 bmp10001@2x.png, the
// same picture drawn twice as large).
#pragma once

#include <cstdint>

struct TarnwellPicture {
    // Premultiplied ARGB words (alpha in the top byte), row after row; null
    // when there is no such image.
    const std::uint32_t* pixels;
    int width;
    int height;
};

TarnwellPicture tarnwellPicture(int number, int scale);
