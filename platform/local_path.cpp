/*
 * Takes paths apart, joins them and makes comparison keys purely as text, by the rules of the
 * given style and without asking the file system. local_folder cuts where local_file_name says the
 * name begins, so the two agree on every path.
 */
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
    // C: joined with a gives C:a, in the drive's current folder; an added separator would mean the
    // drive's root.
    if (ends_with_separator(folder, style) || (style == PathStyle::Windows && folder.back() == ':'))
        return folder + name;
    return folder + (style == PathStyle::Windows ? '\\' : '/') + name;
}

std::string file_name_key(const std::string &name, PathStyle style) {
    std::string key;
    file_name_key(name, &key, style);
    return key;
}

void file_name_key(const std::string &name, std::string *key, PathStyle style) {
    *key = name;
    if (style == PathStyle::Posix) return;
    while (!key->empty() && (key->back() == '.' || key->back() == ' ')) key->pop_back();
    for (char &c : *key) {
        // Where char is signed, bytes from 0x80 up are negative and would fail the 0xE0 test.
        unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || u >= 0xE0) c = char(u - 0x20);
    }
}

}  // namespace morvanta
