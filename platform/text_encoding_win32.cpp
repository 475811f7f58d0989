#include <windows.h>

#include "platform/text_encoding.h"

namespace morvanta {

bool utf8_to_local(const char *utf8, char *out, size_t capacity) {
    if (capacity) out[0] = 0;
    wchar_t wide[1024];
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, wide, int(sizeof wide / sizeof wide[0]));
    return n > 0 && wide_to_local(wide, out, capacity);
}

bool wide_to_local(const wchar_t *wide, char *out, size_t capacity) {
    if (capacity == 0) return false;
    // No best fit: a character without its own form gives the default one,
    // and says so.
    BOOL substituted = FALSE;
    int made = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, out, int(capacity), nullptr, &substituted);
    if (made <= 0 || substituted) {
        out[0] = 0;
        return false;
    }
    return true;
}

}  // namespace morvanta
