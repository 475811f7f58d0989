#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <cstdlib>

#include "platform/win32/controls.h"

namespace morvanta {

char *control_text_copy(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    int length = GetWindowTextLengthA(control);
    char *text = static_cast<char *>(std::malloc(size_t(length) + 1));
    if (!text) return nullptr;
    int got = GetWindowTextA(control, text, length + 1);
    text[got > 0 ? got : 0] = 0;
    return text;
}

bool choose_file(HWND owner, const FileChoice &choice, char *path, unsigned size) {
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = choice.filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = size;
    ofn.lpstrTitle = choice.title;
    ofn.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | (choice.hook ? OFN_ENABLEHOOK : 0);
    ofn.lpfnHook = choice.hook;
    ofn.lCustData = choice.hook_data;
    return choice.show(&ofn) != FALSE;
}

FolderChoice choose_folder(HWND owner, const char *title, char (&path)[MAX_PATH + 1]) {
    BROWSEINFOA browse = {};
    browse.hwndOwner = owner;
    browse.lpszTitle = title;
    LPITEMIDLIST items = SHBrowseForFolderA(&browse);
    if (!items) return FolderChoice::Cancelled;
    path[0] = 0;
    bool resolved = SHGetPathFromIDListA(items, path) && path[0];
    CoTaskMemFree(items);
    return resolved ? FolderChoice::Chosen : FolderChoice::Unresolved;
}

}  // namespace morvanta
