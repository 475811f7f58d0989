// Quorin's command line: an optional first volume ("Open with", "Send To").
#pragma once

#include <string>

namespace morvanta {

// The first argument of a Windows command line's arguments (WinMain's
// lpCmdLine): quotes group spaces and are dropped, an unquoted argument ends
// at a space or tab. Empty when there is none.
std::string first_command_argument(const char *arguments);

}  // namespace morvanta
