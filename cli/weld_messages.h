// The weld engine speaks in message-box texts; the tool says the same in one
// line that names the file, and picks the exit code that fits.
#pragma once

#include <string>

namespace morvanta {

// One line for an engine message about the volume the engine last opened
// (file_activity()), and the exit code for it.
std::string describe_weld_message(const std::string &text, int *exit_code);

// The same for a fatal end (no memory, a volume that cannot be read).
std::string describe_weld_fatal(const char *text);

}  // namespace morvanta
