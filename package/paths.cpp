/*
 * Cuts paths and stored names at their separators by scanning C strings, writing into the caller's
 * buffers or in place and allocating nothing.
 */
#include "package/paths.h"

#include <cstring>

namespace morvanta {

void split_path(const char *path, char *folder, char *file_name, char *base_name, char *extension) {
    const char *sep = std::strrchr(path, '\\');
    if (!sep) sep = std::strrchr(path, '/');
    const char *name = sep ? sep + 1 : path;
    const char *dot = std::strrchr(name, '.');
    size_t name_length = std::strlen(name);

    if (folder) {
        size_t n = sep ? size_t(sep - path) : 0;
        std::memcpy(folder, path, n);
        // A drive root keeps the separator that follows its colon.
        if (n > 0 && path[n - 1] == ':') folder[n++] = '\\';
        folder[n] = 0;
    }
    if (file_name) std::memcpy(file_name, name, name_length + 1);
    if (base_name) {
        // A leading dot counts too: ".cfg" gives an empty base name and the extension "cfg".
        size_t n = dot ? size_t(dot - name) : name_length;
        std::memcpy(base_name, name, n);
        base_name[n] = 0;
    }
    if (extension) {
        const char *ext = dot ? dot + 1 : name + name_length;
        std::memcpy(extension, ext, std::strlen(ext) + 1);
    }
}

void convert_separators(char *path) {
    char *p = std::strstr(path, "://");
    bool address = p != nullptr;
    p = address ? p + 3 : path;
    for (; *p; ++p) {
        if (*p == '/') *p = '\\';
        else if (address && *p == ':') *p = '|';
        else if (!address && *p == '|') *p = ':';
    }
}

const char *stored_file_name(const char *name) {
    const char *part = name;
    // Each separator moves the start on, so "C:x/y.txt" gives "y.txt"; a name that ends in a
    // separator leaves an empty part, which gives null below.
    for (const char *p = name; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') part = p + 1;
    if (!part[0] || std::strcmp(part, ".") == 0 || std::strcmp(part, "..") == 0) return nullptr;
    return part;
}

}  // namespace morvanta
