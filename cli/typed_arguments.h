// Whether the arguments the tool received are what the user typed. On Windows
// they reach it through the ANSI code page, where a character it lacks becomes
// a look-alike ("ｒｅｐｏｒｔ.txt" becomes "report.txt", another file): such
// an argument is refused before anything is read or written.
#pragma once

#include <string>

namespace morvanta {

// True when every argument after the program's name is exactly what was
// typed (always on POSIX, where arguments are bytes); otherwise false and
// the first argument that is not, in the form the tool received it.
bool arguments_as_typed(std::string *altered);

}  // namespace morvanta
