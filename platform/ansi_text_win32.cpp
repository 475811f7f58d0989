#include "platform/ansi_text_win32.h"

#include <shellapi.h>

#include <cwchar>

namespace morvanta {

bool ansi_code_page_holds(const wchar_t *wide, std::string *ansi) {
    // No best fit: a character without its own place gives the default character.
    BOOL defaulted = FALSE;
    int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, nullptr, 0, nullptr, &defaulted);
    std::string exact(size > 0 ? size_t(size) : 0, '\0');
    bool held = size > 0 && !defaulted &&
                WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, &exact[0], size, nullptr, &defaulted) == size &&
                !defaulted;
    if (held) {
        // And back to the same characters (a code page may map two to one).
        int back = MultiByteToWideChar(CP_ACP, 0, exact.c_str(), -1, nullptr, 0);
        std::wstring again(back > 0 ? size_t(back) : 0, L'\0');
        held = back > 0 && MultiByteToWideChar(CP_ACP, 0, exact.c_str(), -1, &again[0], back) == back &&
               std::wcscmp(again.c_str(), wide) == 0;
    }
    if (ansi) {
        // What the system itself gives the ANSI functions: look-alikes included.
        int length = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
        ansi->assign(length > 0 ? size_t(length) : 0, '\0');
        if (length > 0) WideCharToMultiByte(CP_ACP, 0, wide, -1, &(*ansi)[0], length, nullptr, nullptr);
        if (!ansi->empty()) ansi->pop_back();  // the terminating zero
    }
    return held;
}

std::string first_command_line_argument(bool *held) {
    *held = true;
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::string first;
    if (arguments && count > 1) *held = ansi_code_page_holds(arguments[1], &first);
    if (arguments) LocalFree(arguments);
    return first;
}

}  // namespace morvanta
