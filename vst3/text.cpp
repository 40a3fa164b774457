/*
 * Converts and copies text for fixed-size VST 3 fields. copyText cuts UTF-8 at a sequence boundary
 * judged from lead bytes alone. toUtf16 decodes UTF-8 one character at a time and writes single
 * units or surrogate pairs until a malformed character or a full field stops it. toUtf8 works the
 * other way, joining surrogate pairs and refusing unpaired halves. sequenceLength is shared by
 * copyText and decode, and each function keeps one unit of room for the terminating NUL.
 */
#include "vst3/text.h"

namespace vst3 {

namespace {

// The bytes of the UTF-8 sequence that starts with this byte; 1 for a byte
// that starts none, so that such text is still cut somewhere.
std::size_t sequenceLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Decodes one UTF-8 character; false for a malformed one.
bool decode(const unsigned char*& at, char32_t& c)
{
    std::size_t length = sequenceLength(*at);
    if (length == 1) {
        // A continuation byte (0x80 to 0xBF) also gets length 1, but it is not ASCII, so it is
        // refused here.
        if (*at >= 0x80)
            return false;
        c = *at++;
        return true;
    }
    // The mask keeps the lead byte's payload bits, for example 0x1F for length 2; 0xC3 0xA9 gives
    // 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    c = *at & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        // A NUL is not a continuation byte, so a sequence cut short by the string's end fails here
        // before any byte past that NUL is read.
        if ((at[i] & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (at[i] & 0x3F);
    }
    at += length;
    return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

}  // namespace

void copyText(char8* field, std::size_t size, const char* text)
{
    if (!field || size == 0)
        return;
    std::size_t used = 0;
    if (text) {
        while (text[used] != '\0') {
            std::size_t length = sequenceLength(static_cast<unsigned char>(text[used]));
            // Using >= keeps one byte for the NUL: with size 4, "ab" followed by a 2-byte
            // character needs 2 + 2 = 4, so the character is dropped and the field holds "ab".
            if (used + length >= size)
                break;
            std::size_t i = 0;
            while (i < length && text[used + i] != '\0')
                ++i;
            // The lead byte announced more bytes than the string holds before its NUL, so the
            // partial sequence is left out.
            if (i < length)
                break;
            used += length;
        }
        std::memcpy(field, text, used);
    }
    field[used] = '\0';
}

void toUtf16(TChar* field, std::size_t units, const char* text)
{
    if (!field || units == 0)
        return;
    std::size_t used = 0;
    // Null text is read as empty, which yields an empty field.
    const auto* at = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*at != '\0') {
        char32_t c;
        if (!decode(at, c))
            break;
        std::size_t need = c >= 0x10000 ? 2 : 1;
        // With units 3, "a" followed by a supplementary character needs 1 + 2 = 3, which is not
        // below 3, so only "a" is kept.
        if (used + need >= units)
            break;
        if (need == 2) {
            // For U+1F600, the remainder 0xF600 gives a high unit of 0xD800 + 0x3D = 0xD83D and a
            // low unit of 0xDC00 + 0x200 = 0xDE00.
            c -= 0x10000;
            field[used++] = static_cast<TChar>(0xD800 + (c >> 10));
            field[used++] = static_cast<TChar>(0xDC00 + (c & 0x3FF));
        } else {
            field[used++] = static_cast<TChar>(c);
        }
    }
    field[used] = 0;
}

bool toUtf8(char* out, std::size_t size, const TChar* text, std::size_t units)
{
    // With null text nothing is written, not even a NUL.
    if (!out || size == 0 || !text)
        return false;
    std::size_t used = 0;
    // Reading stops at a NUL or after `units` units, whichever comes first, so the text need not
    // be terminated within `units`.
    for (std::size_t i = 0; i < units && text[i] != 0; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= units || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        unsigned char bytes[4];
        std::size_t length;
        if (c < 0x80) {
            bytes[0] = static_cast<unsigned char>(c);
            length = 1;
        } else if (c < 0x800) {
            bytes[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
            bytes[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            length = 2;
        } else if (c < 0x10000) {
            bytes[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
            bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            length = 3;
        } else {
            bytes[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
            bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            bytes[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            length = 4;
        }
        // On this false return, and on the surrogate failures above, out keeps the bytes already
        // written but gets no NUL.
        if (used + length >= size)
            return false;
        std::memcpy(out + used, bytes, length);
        used += length;
    }
    out[used] = '\0';
    return true;
}

}  // namespace vst3
