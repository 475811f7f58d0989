// The operating system's reason for the last failed file operation, as a
// short text for messages ("No such file or directory").
#pragma once

#include <string>

namespace morvanta {

std::string last_system_error();
// Clears the reason, so that a failure the system gives none for (a file that
// ends early) is not blamed on an older one.
void clear_system_error();

}  // namespace morvanta
