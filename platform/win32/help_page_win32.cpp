#include <windows.h>
#include <shellapi.h>

#include "platform/win32/controls.h"
#include "platform/stack_guard_win32.h"

namespace morvanta {

MORVANTA_STACK_CHECKED void open_help_page(HWND owner, const char *program_folder, const char *page) {
    if (!*program_folder) return;  // not known: a page beside the current folder would be another's
    char path[2 * MAX_PATH + 8] = {};
    lstrcpynA(path, program_folder, MAX_PATH + 1);
    int length = lstrlenA(path);
    lstrcpynA(path + length, "Help\\", sizeof path - length);
    length = lstrlenA(path);
    lstrcpynA(path + length, page, sizeof path - length);
    ShellExecuteA(owner, "open", path, nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace morvanta
