/*
 * Turns GetLastError on Windows, or errno elsewhere, into text. Code 0 reads as an early end of
 * file, which is right only if clear_system_error ran just before the operation.
 */
#include "cli/system_error.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#endif

namespace morvanta {

#ifdef _WIN32

std::string last_system_error() {
    DWORD code = GetLastError();
    char text[512];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                             sizeof text, nullptr);
    std::string reason(text, n);
    // Windows ends its messages with a full stop and line break, which would split a one-line
    // message.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
        reason.pop_back();
    if (code == 0) return "unexpected end of file";
    return reason.empty() ? "error " + std::to_string(code) : reason;
}

void clear_system_error() { SetLastError(0); }

#else

std::string last_system_error() { return errno ? std::strerror(errno) : "unexpected end of file"; }

void clear_system_error() { errno = 0; }

#endif

}  // namespace morvanta
