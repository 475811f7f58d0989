#include "platform/dropped_file_win32.h"

#include <shellapi.h>

#include "platform/stack_guard_win32.h"
#include "platform/text_encoding.h"

namespace morvanta {

MORVANTA_STACK_CHECKED std::string take_dropped_file(HWND window, HDROP drop, bool *exact) {
    // The wide form is the name as it is; a wide path of MAX_PATH characters
    // takes at most twice as many bytes in ANSI.
    wchar_t wide[MAX_PATH + 1] = {};
    char path[2 * MAX_PATH + 2] = {};
    UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    bool fits = IsWindowEnabled(window) && length > 0 && length <= MAX_PATH &&
                DragQueryFileW(drop, 0, wide, MAX_PATH + 1) == length;
    *exact = !fits || wide_to_local(wide, path, sizeof path);
    DragFinish(drop);
    return fits && *exact && lstrlenA(path) <= MAX_PATH ? std::string(path) : std::string();
}

}  // namespace morvanta
