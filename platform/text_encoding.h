// Names stored as UTF-8 (a ZIP entry whose name is flagged so) in the form
// this system's file functions take: on Windows the ANSI code page, on POSIX
// the UTF-8 bytes themselves. Fixed buffers only, for the stub.
#pragma once

#include <cstddef>

namespace morvanta {

// Converts the UTF-8 text into out[capacity]. False, with out empty, when the
// text is no valid UTF-8, when a character has no exact form in the code page
// (never a look-alike or a question mark in its place), or when it does not fit.
bool utf8_to_local(const char *utf8, char *out, size_t capacity);

}  // namespace morvanta
