/*
 * Asks Windows for the system, Windows, temporary and documents folders and hands them to
 * fill_system_folders. Each query is judged by itself, so one that fails passes null without
 * spoiling the others.
 */
#include <windows.h>
#include <shlobj.h>

#include "platform/system_folders.h"
#include "platform/stack_guard_win32.h"

namespace morvanta {

MORVANTA_STACK_CHECKED void resolve_system_folders(void *owner_window, SpecialValues *values) {
    char system[kMaxPath + 2], windows[kMaxPath + 2], temporary[kMaxPath + 2], documents[MAX_PATH + 1];
    UINT n = GetSystemDirectoryA(system, sizeof system);
    // Zero means failure; a buffer too small returns the size needed, so n is then not below
    // sizeof and the buffer must not be used.
    bool system_ok = n > 0 && n < sizeof system;
    n = GetWindowsDirectoryA(windows, sizeof windows);
    bool windows_ok = n > 0 && n < sizeof windows;
    DWORD t = GetTempPathA(sizeof temporary, temporary);
    bool temporary_ok = t > 0 && t < sizeof temporary;

    bool documents_ok = false;
    LPITEMIDLIST items = nullptr;
    if (SHGetSpecialFolderLocation(static_cast<HWND>(owner_window), CSIDL_PERSONAL, &items) == S_OK && items) {
        documents_ok = SHGetPathFromIDListA(items, documents) && documents[0];
        // The caller owns the item list, so it is freed even when it gave no path.
        CoTaskMemFree(items);
    }
    fill_system_folders(values, system_ok ? system : nullptr, windows_ok ? windows : nullptr,
                        temporary_ok ? temporary : nullptr, documents_ok ? documents : nullptr);
}

}  // namespace morvanta
