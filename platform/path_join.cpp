/*
 * Joins a folder and a name, adding kPathSeparator only where the folder lacks a closing slash or
 * backslash.
 */
#include "platform/path_join.h"


namespace morvanta {

std::string join_path(const std::string &folder, const std::string &name) {
    if (folder.empty()) return name;
    char last = folder.back();
    bool ends_with_separator = last == kPathSeparator || last == '/' || last == '\\';
    return ends_with_separator ? folder + name : folder + kPathSeparator + name;
}

}  // namespace morvanta
