// Joins a folder and a file name with the platform's separator: a backslash on
// Windows, a slash elsewhere; none is added when the folder ends with one.
#pragma once

#include <string>

namespace morvanta {

#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

std::string join_path(const std::string &folder, const std::string &name);

}  // namespace morvanta
