// Passwords never come on the command line: they are typed on the terminal
// without echo, or read from the first line of a file.
#pragma once

#include <string>

namespace morvanta {

// The first line of path, without its line end ("\n" or "\r\n"); "-" reads
// standard input. False with a one-line reason when the file cannot be read.
bool read_password_file(const std::string &path, std::string *password, std::string *error);

enum class PasswordResult { Ok, NoTerminal, Mismatch, Cancelled };

// Asks on the terminal without echo; with twice, asks again and compares.
PasswordResult ask_password(bool twice, std::string *password);

}  // namespace morvanta
