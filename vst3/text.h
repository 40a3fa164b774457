// Texts across the VST 3 boundary: 8-bit fields filled and cut to their size,
// and UTF-8 to and from the UTF-16 of String128 and the other TChar fields.
#pragma once

#include <cstddef>

#include "vst3/vst3_base.h"

namespace vst3 {

// Copies text into a field of `size` bytes, cut at a character boundary so
// that the field always ends with a NUL.
void copyText(char8* field, std::size_t size, const char* text);
template <std::size_t n> void copyText(char8 (&field)[n], const char* text)
{
    copyText(field, n, text);
}

// UTF-8 into a UTF-16 field of `units` units, NUL-terminated; a character
// that does not fit whole is left out, as is everything after it.
void toUtf16(TChar* field, std::size_t units, const char* text);
template <std::size_t n> void toUtf16(TChar (&field)[n], const char* text)
{
    toUtf16(field, n, text);
}

// UTF-16 (NUL-terminated, at most `units` units read) into UTF-8 of at most
// `size` bytes with its NUL. False for text that is not valid UTF-16 or does
// not fit.
bool toUtf8(char* out, std::size_t size, const TChar* text, std::size_t units);

}  // namespace vst3
