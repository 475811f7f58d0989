// The terminal: whether there is one, how wide it is, and reading a line from
// it with or without echo.
#pragma once

#include <cstddef>
#include <string>

namespace morvanta {

bool stdin_is_terminal();
bool stderr_is_terminal();
// Columns of the terminal on standard error; 80 when it cannot be told.
size_t terminal_width();

enum class LineResult { Ok, End, Interrupted };
// Reads one line from the terminal on standard input, without its line end.
// With echo off the typed characters are not shown (passwords); the terminal
// is restored before returning, also after Ctrl-C.
LineResult read_terminal_line(std::string *line, bool echo);

}  // namespace morvanta
