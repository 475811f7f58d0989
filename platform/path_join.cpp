#include "platform/path_join.h"

#include <cstring>

namespace morvanta {

std::string join_path(const std::string &folder, const std::string &name) {
    if (folder.empty()) return name;
    char last = folder.back();
    bool ends_with_separator = last == kPathSeparator || last == '/' || last == '\\';
    return ends_with_separator ? folder + name : folder + kPathSeparator + name;
}

bool join_path(char *out, size_t capacity, const char *folder, const char *name) {
    size_t f = std::strlen(folder), n = std::strlen(name);
    bool separator = f > 0 && folder[f - 1] != kPathSeparator && folder[f - 1] != '/' && folder[f - 1] != '\\';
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
