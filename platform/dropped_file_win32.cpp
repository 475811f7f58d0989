#include "platform/dropped_file_win32.h"

#include <shellapi.h>

#include "platform/ansi_text_win32.h"
#include "platform/stack_guard_win32.h"

namespace morvanta {

MORVANTA_STACK_CHECKED std::string take_dropped_file(HWND window, HDROP drop, bool *held) {
    // The wide form is the name as it is; the ANSI form the system would give
    // may be a look-alike that names another file.
    *held = true;
    std::string path;
    wchar_t wide[MAX_PATH + 1] = {};
    UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    if (IsWindowEnabled(window) && length > 0 && length <= MAX_PATH &&
        DragQueryFileW(drop, 0, wide, MAX_PATH + 1) == length)
        *held = ansi_code_page_holds(wide, &path);
    DragFinish(drop);
    return *held && path.size() <= MAX_PATH ? path : std::string();
}

}  // namespace morvanta
