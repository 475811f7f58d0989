// Joins a folder and a file name with the platform's separator: a backslash on
// Windows, a slash elsewhere; none is added when the folder ends with one.
#pragma once

#include <cstddef>
#include <string>

namespace morvanta {

#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

std::string join_path(const std::string &folder, const std::string &name);

// The same into a buffer of capacity bytes, for code that keeps no strings
// (the extractor stub); false, with out empty, when the result does not fit.
bool join_path(char *out, size_t capacity, const char *folder, const char *name);

}  // namespace morvanta
