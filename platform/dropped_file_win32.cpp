#include "platform/dropped_file_win32.h"

#include <shellapi.h>

namespace morvanta {

std::string take_dropped_file(HWND window, HDROP drop) {
    char path[MAX_PATH + 1] = {};
    UINT length = DragQueryFileA(drop, 0, nullptr, 0);
    bool fits = IsWindowEnabled(window) && length > 0 && length <= MAX_PATH && DragQueryFileA(drop, 0, path, sizeof path) == length;
    DragFinish(drop);
    return fits ? std::string(path, length) : std::string();
}

}  // namespace morvanta
