/*
 * Gets a password from the first line of a file or standard input, or by prompting on the
 * terminal. Both ways fill the caller's string directly, so its content counts only when the
 * result reports success.
 */
#include "cli/password_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/console.h"
#include "cli/system_error.h"

namespace morvanta {

bool read_password_file(const std::string &path, std::string *password, std::string *error) {
    bool from_stdin = path == "-";
    clear_system_error();
    std::FILE *file = from_stdin ? stdin : std::fopen(path.c_str(), "rb");
    if (!file) {
        *error = "cannot open the password file '" + path + "': " + last_system_error();
        return false;
    }
    password->clear();
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\n') password->push_back(char(c));
    // The error flag has to be read before fclose, after which the stream may no longer be used.
    // Standard input is left open.
    bool failed = std::ferror(file) != 0;
    if (!from_stdin) std::fclose(file);
    if (failed) {
        *error = "cannot read the password file '" + path + "'";
        return false;
    }
    // A carriage return is dropped only as part of a line end: "abc\r\n" gives "abc", but "abc\r"
    // at the very end of the file keeps it.
    if (c == '\n' && !password->empty() && password->back() == '\r') password->pop_back();
    return true;
}

PasswordResult ask_password(bool twice, std::string *password) {
    // The prompts go to standard error, so that must be a terminal as well as standard input;
    // standard output may be redirected.
    if (!stdin_is_terminal() || !stderr_is_terminal()) return PasswordResult::NoTerminal;
    std::fputs("Password: ", stderr);
    std::fflush(stderr);
    LineResult result = read_terminal_line(password, false);
    if (result != LineResult::Ok) return PasswordResult::Cancelled;
    if (!twice) return PasswordResult::Ok;
    std::string again;
    std::fputs("Password again: ", stderr);
    std::fflush(stderr);
    result = read_terminal_line(&again, false);
    if (result != LineResult::Ok) return PasswordResult::Cancelled;
    return again == *password ? PasswordResult::Ok : PasswordResult::Mismatch;
}

}  // namespace morvanta
