// Names Windows treats specially, in buffer form: apart from the string forms
// in local_path.cpp, so that a program that keeps no std::string (the
// extractor stub) links none.
#include <cstring>

#include "platform/local_path.h"

namespace morvanta {

bool is_windows_device_name(const char *name) {
    // The part before the first dot, without the spaces Windows drops there.
    size_t end = std::strcspn(name, ".");
    while (end > 0 && name[end - 1] == ' ') --end;
    if (end > 7) return false;  // longer than CONOUT$
    char base[8] = {};
    for (size_t i = 0; i < end; ++i) {
        char c = name[i];
        base[i] = (c >= 'a' && c <= 'z') ? char(c - 0x20) : c;
    }
    static const char *const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char *device : kDevices)
        if (std::strcmp(base, device) == 0) return true;
    return end == 4 && (std::strncmp(base, "COM", 3) == 0 || std::strncmp(base, "LPT", 3) == 0) && base[3] >= '0' &&
           base[3] <= '9';
}

bool has_windows_reserved_character(const char *name) {
    for (const char *c = name; *c; ++c)
        if ((unsigned char)*c < 0x20) return true;
    return std::strpbrk(name, "<>:\"/\\|?*") != nullptr;
}

bool has_windows_dropped_ending(const char *name) {
    size_t n = std::strlen(name);
    return n > 0 && (name[n - 1] == '.' || name[n - 1] == ' ');
}

}  // namespace morvanta
