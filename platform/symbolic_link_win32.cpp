// resolve_symbolic_link on Windows: apart from file_win32.cpp, so that a
// program that keeps no std::string (the extractor stub) links none.
#include "platform/file.h"

namespace morvanta {

std::string resolve_symbolic_link(const std::string &path) { return path; }

}  // namespace morvanta
