#include "platform/local_path.h"

#include <cstring>

namespace morvanta {
namespace {

bool has_drive(const char *path, PathStyle style) {
    return style == PathStyle::Windows && path[0] && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

}  // namespace

const char *local_file_name(const char *path, PathStyle style) {
    const char *name = has_drive(path, style) ? path + 2 : path;
    for (const char *p = name; *p; ++p)
        if (is_path_separator(*p, style)) name = p + 1;
    return name;
}

std::string local_folder(const std::string &path, PathStyle style) {
    const char *start = path.c_str();
    size_t end = size_t(local_file_name(start, style) - start);  // the folder with its separator
    size_t root = has_drive(start, style) ? 2 : 0;                // "C:" stays whole
    if (end > root && is_path_separator(path[root], style)) ++root;  // so does the root's separator
    // Separators that end the folder go, except the root's.
    while (end > root && is_path_separator(path[end - 1], style)) --end;
    return path.substr(0, end > root ? end : root);
}

bool ends_with_separator(const std::string &path, PathStyle style) {
    return !path.empty() && is_path_separator(path.back(), style);
}

std::string join_path(const std::string &folder, const std::string &name, PathStyle style) {
    if (folder.empty()) return name;
    if (ends_with_separator(folder, style) || (style == PathStyle::Windows && folder.back() == ':'))
        return folder + name;
    return folder + (style == PathStyle::Windows ? '\\' : '/') + name;
}

std::string file_name_key(const std::string &name, PathStyle style) {
    if (style == PathStyle::Posix) return name;
    std::string key = name;
    while (!key.empty() && (key.back() == '.' || key.back() == ' ')) key.pop_back();
    for (char &c : key) {
        unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || u >= 0xE0) c = char(u - 0x20);
    }
    return key;
}

bool is_windows_device_name(const std::string &name) {
    // The part before the first dot, without the spaces Windows drops there.
    size_t end = name.find('.');
    if (end == std::string::npos) end = name.size();
    while (end > 0 && name[end - 1] == ' ') --end;
    std::string base;
    for (size_t i = 0; i < end; ++i) {
        char c = name[i];
        base += (c >= 'a' && c <= 'z') ? char(c - 0x20) : c;
    }
    static const char *const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char *device : kDevices)
        if (base == device) return true;
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
           base[3] >= '0' && base[3] <= '9';
}

bool has_windows_dropped_ending(const std::string &name) {
    return !name.empty() && (name.back() == '.' || name.back() == ' ');
}

}  // namespace morvanta
