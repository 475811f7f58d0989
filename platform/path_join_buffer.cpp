// join_path into a buffer: apart from the string forms in local_path.cpp, so
// that a program that keeps no std::string (the extractor stub) links none.
#include <cstring>

#include "platform/path_join.h"

namespace morvanta {

bool join_path(char *out, size_t capacity, const char *folder, const char *name) {
    size_t f = std::strlen(folder), n = std::strlen(name);
    bool separator = f > 0 && !is_path_separator(folder[f - 1]);
    if (f + (separator ? 1 : 0) + n + 1 > capacity) {
        if (capacity) out[0] = 0;
        return false;
    }
    std::memmove(out, folder, f);
    if (separator) out[f++] = kPathSeparator;
    std::memcpy(out + f, name, n + 1);
    return true;
}

}  // namespace morvanta
