/*
 * Allocates, fills and reads curve tables. table_init sizes data for n points plus a guard through
 * csd_mem_alloc. table_fill writes one of six curves over 0..1 and copies the last point into the
 * guard. The two lookups clamp a position and interpolate between neighbouring points. table_free
 * works out the byte count again from t->size, so size must not change between init and free.
 */
#include "dsp/table.h"

#include <climits>

#include "dsp/portable_maths.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Byte count of n points plus the guard, or -1 when it does not fit the allocator.
int table_bytes(int n)
{
    // Counted in long long so that a size near INT_MAX cannot wrap: n = 1024 gives 1025 × 4 = 4100
    // bytes, while n = -1 gives 0 and so -1.
    const long long bytes = (static_cast<long long>(n) + 1) * 4;
    return bytes > 0 && bytes <= INT_MAX ? static_cast<int>(bytes) : -1;
}

// Interpolation in double, rounded once.
float interpolate(const table* t, float u)
{
    // Maps u in 0..1 onto 0..size-1. With size 5 and u = 0.3, p = 1.2, so i = 1 and the result is
    // about 0.8 × data[1] + 0.2 × data[2]. At u = 1, i + 1 is the guard point.
    const float p = u * static_cast<float>(t->size - 1);
    const int i = static_cast<int>(p);
    const float f = p - static_cast<float>(i);
    const double fd = f;
    return static_cast<float>(static_cast<double>(t->data[i]) * (1.0 - fd) + static_cast<double>(t->data[i + 1]) * fd);
}

}  // namespace

void table_init(table* t, int n)
{
    t->size = n;
    const int bytes = table_bytes(n);
    // Where the size has no valid byte count, data stays null and table_fill then writes nothing.
    t->data = bytes > 0 ? static_cast<float*>(csd_mem_alloc(bytes)) : nullptr;
}

void table_free(table* t)
{
    csd_mem_free(t->data, table_bytes(t->size));
    t->data = nullptr;
}

void table_fill(table* t, int type, float lo, float hi)
{
    if (!t->data || t->size < 1)
        return;
    const int n = t->size;
    float* data = t->data;
    const float last = static_cast<float>(n - 1);

    switch (type) {
    case TABLE_CURVE_EXPONENTIAL: {
        // Goes geometrically from lo to hi as lo × (hi/lo)^x: lo = 20 and hi = 20000 give about
        // 632 at x = 0.5.
        const float r = hi / lo;
        const double ln_r = portable_log(static_cast<double>(r));
        for (int i = 0; i < n; ++i) {
            const double x = static_cast<float>(i) / last;
            data[i] = static_cast<float>(lo * portable_pow(2.0, x * ln_r / portable_log(2.0)));
        }
        break;
    }
    case TABLE_CURVE_LOG_FADER: {
        data[0] = 0.0f;
        const double h = hi == 0.0f ? 1.0 : hi;
        for (int i = 1; i < n; ++i) {
            const double x = static_cast<float>(i) / last;
            data[i] = static_cast<float>(h * portable_log10(x * 0.9 + 0.1) + h);
        }
        break;
    }
    case TABLE_CURVE_DECIBEL: {
        // Point 0 is minus infinity decibels; the clamp's limit there is 0.
        data[0] = 0.0f;
        const double w = lo * hi;
        for (int i = 1; i < n; ++i) {
            const double x = static_cast<float>(i) / last;
            // Puts x's decibels, divided by lo × hi, onto 0..1: with lo × hi = 60, x = 1 gives 1
            // and x = 0.001 (-60 dB) gives 0.
            const float v = static_cast<float>(20.0 * portable_log10(x) / w + 1.0);
            data[i] = csd_fast_clip(v, 0.0f, 1.0f);
        }
        break;
    }
    case TABLE_CURVE_HALF_SINE:
        for (int i = 0; i < n; ++i) {
            const float x = static_cast<float>(i) / last;
            data[i] = static_cast<float>(portable_sin(static_cast<double>(x - 0.5f) * kPi));
        }
        break;
    case TABLE_CURVE_QUARTER_SINE:
        for (int i = 0; i < n; ++i) {
            const double x = static_cast<float>(i) / last;
            data[i] = static_cast<float>(portable_sin(x * kPi * 0.5));
        }
        break;
    case TABLE_CURVE_QUARTER_COSINE:
        for (int i = 0; i < n; ++i) {
            const double x = static_cast<float>(i) / last;
            data[i] = static_cast<float>(portable_cos(x * kPi * 0.5));
        }
        break;
    default:
        break;  // unknown curve: the points stay as they are
    }
    // The guard lets interpolate read i + 1 at the last point.
    data[n] = data[n - 1];
}

float table_lookup_clip(table* t, float position)
{
    float u = position;
    if (u < 0.0f)
        u = 0.0f;
    else if (!(u <= 1.0f))  // above 1 or not a number
        u = 1.0f;
    return interpolate(t, u);
}

float table_lookup_clip_bipolar(table* t, float position)
{
    float u = (position + 1.0f) * 0.5f;
    if (!(u >= 0.0f))  // below 0 or not a number
        u = 0.0f;
    else if (u > 1.0f)
        u = 1.0f;
    return interpolate(t, u);
}
