/*
 * Answers terminal questions through POSIX calls and reads a line from standard input, changing
 * the terminal's echo setting only for the length of that read.
 */
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "cli/console.h"
#include "cli/interrupt.h"

namespace morvanta {

bool stdin_is_terminal() { return isatty(STDIN_FILENO) == 1; }
bool stderr_is_terminal() { return isatty(STDERR_FILENO) == 1; }

size_t terminal_width() {
    struct winsize size;
    // Some terminals report zero columns, which also falls back to 80.
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

LineResult read_terminal_line(std::string *line, bool echo) {
    line->clear();
    struct termios saved, quiet;
    bool restore = false;
    if (!echo && tcgetattr(STDIN_FILENO, &saved) == 0) {
        quiet = saved;
        quiet.c_lflag &= tcflag_t(~ECHO);
        // Still echoes the Enter key's newline, so the cursor leaves the prompt line.
        quiet.c_lflag |= ECHONL;
        restore = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    // Byte by byte from the descriptor: a Ctrl-C interrupts the read (the
    // handler is installed without SA_RESTART) and is seen at once.
    LineResult result = LineResult::Ok;
    for (;;) {
        char c;
        ssize_t n = ::read(STDIN_FILENO, &c, 1);
        // Another signal, such as a window resize, just restarts the read.
        if (n < 0 && errno == EINTR && !interrupted()) continue;
        if (n < 0 || interrupted()) {
            result = LineResult::Interrupted;
            break;
        }
        if (n == 0) {
            // Input ending after "abc" without a newline still counts as a line.
            result = line->empty() ? LineResult::End : LineResult::Ok;
            break;
        }
        if (c == '\n') break;
        line->push_back(c);
    }
    if (restore) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // No Enter was echoed, so the newline is written here.
    if (result == LineResult::Interrupted && !echo) std::fputc('\n', stderr);
    return result;
}

}  // namespace morvanta
