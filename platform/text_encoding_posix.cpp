/*
 * Copies UTF-8 text into the caller's buffer unchanged once it has been checked. Malformed text,
 * or text that does not fit with its terminating zero, gives false, with out left empty if it has
 * any room.
 */
#include <cstring>

#include "platform/text_encoding.h"

namespace morvanta {
namespace {

// Whether text is well-formed UTF-8: no stray continuation bytes, no overlong
// forms, no surrogates, nothing past U+10FFFF.
bool valid_utf8(const unsigned char *p) {
    while (*p) {
        unsigned c = *p++;
        if (c < 0x80) continue;
        int more = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
        if (more < 0 || c > 0xF4) return false;
        // The lead byte's own bits: E2 82 AC has more = 2, mask 0x0F, and value runs 0x2, 0x82,
        // 0x20AC.
        unsigned value = c & (0x3F >> more);
        for (int i = 0; i < more; ++i, ++p) {
            // The terminating zero fails this test too, so a sequence cut short never reads past
            // the end.
            if ((*p & 0xC0) != 0x80) return false;
            value = value << 6 | (*p & 0x3F);
        }
        if ((more == 2 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) ||
            (more == 3 && (value < 0x10000 || value > 0x10FFFF)))
            return false;
    }
    return true;
}

}  // namespace

bool utf8_to_local(const char *utf8, char *out, size_t capacity) {
    if (capacity) out[0] = 0;
    size_t n = std::strlen(utf8);
    if (n + 1 > capacity || !valid_utf8(reinterpret_cast<const unsigned char *>(utf8))) return false;
    std::memcpy(out, utf8, n + 1);
    return true;
}

}  // namespace morvanta
