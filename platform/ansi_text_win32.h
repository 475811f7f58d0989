// Names the system hands over in UTF-16 (the command line, dropped files) and
// their form in the ANSI code page, which the programs use for every path.
// A character the code page lacks becomes a look-alike or a "?" there, and the
// ANSI form then names another file, or none: such a name is never used.
#pragma once

#include <windows.h>

#include <string>

namespace morvanta {

// Whether the ANSI code page holds wide exactly (nothing replaced by a
// look-alike or a default character). Its ANSI form, as the system makes it,
// goes to ansi when that is not null.
bool ansi_code_page_holds(const wchar_t *wide, std::string *ansi);

// The first argument of the program's command line after its own name, in
// the form the code page gives it (empty when there is none); *held tells
// whether the code page holds it exactly.
std::string first_command_line_argument(bool *held);

}  // namespace morvanta
