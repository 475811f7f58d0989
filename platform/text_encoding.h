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

#ifdef _WIN32
// The same for a name the system hands over in UTF-16 (a dropped or chosen
// file, the command line): false, with out empty, when the code page lacks a
// character of it (its ANSI form would be a look-alike or a question mark,
// naming another file or none) or it does not fit.
bool wide_to_local(const wchar_t *wide, char *out, size_t capacity);
#endif

}  // namespace morvanta
