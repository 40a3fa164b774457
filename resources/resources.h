// The panel's images, compiled into the plug-in so that the single shared
// library works wherever it is copied. Each is a PNG file's bytes, found by its
// resource number and scale (10001 at scale 1 is bmp10001.png, at scale 2
// bmp10001@2x.png, the same picture drawn twice as large).
#pragma once

#include <cstddef>

struct TarnwellResource {
    const unsigned char* data;  // null when there is no such resource
    std::size_t size;
};

TarnwellResource tarnwellResource(int number, int scale);
