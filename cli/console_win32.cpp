/*
 * Answers what the tool asks of a Windows console: whether standard input and error are real
 * consoles, how wide the error console is, and what line the user types. Each call fetches its
 * handle afresh, so the functions share no state of their own.
 */
#include <windows.h>

#include <cstdio>
#include <vector>

#include "cli/console.h"
#include "cli/interrupt.h"

namespace morvanta {

// A console, not just a character device: _isatty() is true for NUL too.
static bool is_console(DWORD which) {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

bool stdin_is_terminal() { return is_console(STD_INPUT_HANDLE); }
bool stderr_is_terminal() { return is_console(STD_ERROR_HANDLE); }

size_t terminal_width() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) {
        // Both edges are inclusive: a window from column 0 to 119 is 120 wide.
        int columns = info.srWindow.Right - info.srWindow.Left + 1;
        if (columns > 0) return size_t(columns);
    }
    return 80;
}

LineResult read_terminal_line(std::string *line, bool echo) {
    line->clear();
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD saved = 0;
    bool restore = false;
    // Only a mode that was really changed is put back later; line input is forced on so that the
    // read lasts until Enter.
    if (!echo && GetConsoleMode(input, &saved))
        restore = SetConsoleMode(input, (saved & ~DWORD(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT) != 0;
    // Read as UTF-16 and hand back text in the ANSI code page, as the windows
    // of the programs get it: the console's own code page may differ.
    std::wstring wide;
    LineResult result = LineResult::Ok;
    for (;;) {
        wchar_t buffer[256];
        DWORD count = 0;
        BOOL ok = ReadConsoleW(input, buffer, 256, &count, nullptr);
        if (interrupted() || !ok) {
            result = interrupted() ? LineResult::Interrupted : LineResult::End;
            break;
        }
        if (count == 0) {
            result = wide.empty() ? LineResult::End : LineResult::Ok;
            break;
        }
        wide.append(buffer, count);
        // A 300-character line comes with CR LF as 256 and then 46 units, so the search covers
        // everything gathered so far.
        size_t end = wide.find(L'\n');
        if (end != std::wstring::npos) {
            wide.resize(end);
            break;
        }
    }
    if (!wide.empty() && wide.back() == L'\r') wide.pop_back();
    if (restore) SetConsoleMode(input, saved);
    if (!echo) std::fputc('\n', stderr);
    if (!wide.empty()) {
        // The first call only counts: in a double-byte code page one unit can become two bytes.
        int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
        std::vector<char> bytes(size_t(n > 0 ? n : 0));
        if (n > 0) WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), bytes.data(), n, nullptr, nullptr);
        line->assign(bytes.begin(), bytes.end());
    }
    return result;
}

}  // namespace morvanta
