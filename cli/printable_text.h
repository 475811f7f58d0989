// Texts that come from a package (names, the stored source name, the
// designer's texts) are outside input: before they reach a terminal every
// control character is shown as \xNN, so no escape sequence is ever sent.
#pragma once

#include <string>

namespace morvanta {

// The text on one line: control characters (line breaks too) and the C1
// controls in UTF-8 form as \xNN; every other byte as it is.
std::string printable(const std::string &text);

// Whether the text holds a control character; such a name is no plain file
// name, and the tool never creates a file from it.
bool has_control_characters(const std::string &text);

// Whether a file name from a package names a file of that very name in a
// folder here: a bare file name without control characters; on Windows also
// no device name (NUL, CON.txt, COM1) and no ending Windows drops ("trail.",
// "trail "), which would name another file than the one stored.
bool is_plain_local_file_name(const std::string &name);

}  // namespace morvanta
