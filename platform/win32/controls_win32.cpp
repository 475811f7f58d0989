#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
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

void create_tooltips(HWND window, const Tooltip *tips, unsigned count) {
    HWND tooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
    if (!tooltip) return;
    SendMessageA(tooltip, TTM_SETMAXTIPWIDTH, 0, 200);
    SendMessageA(tooltip, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(10000, 0));
    for (UINT_PTR id = 0; id < count; ++id) {
        TOOLINFOA tool = {};
        tool.cbSize = TTTOOLINFOA_V2_SIZE;  // understood by every comctl32 version
        tool.uFlags = TTF_SUBCLASS;
        tool.hwnd = GetDlgItem(window, tips[id].control);
        tool.uId = id;
        tool.lpszText = const_cast<char *>(tips[id].text);
        GetClientRect(tool.hwnd, &tool.rect);
        SendMessageA(tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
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
    ofn.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY;
    if (choice.hook) {
        ofn.Flags |= OFN_ENABLEHOOK;
        ofn.lpfnHook = choice.hook;
        ofn.lCustData = choice.hook_data;
    }
    return choice.kind == FileChooser::Open ? GetOpenFileNameA(&ofn) != FALSE : GetSaveFileNameA(&ofn) != FALSE;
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

void open_help_page(HWND owner, const char *program_folder, const char *page) {
    char path[2 * MAX_PATH + 8] = {};
    lstrcpynA(path, program_folder, MAX_PATH + 1);
    int length = lstrlenA(path);
    lstrcpynA(path + length, "Help\\", sizeof path - length);
    length = lstrlenA(path);
    lstrcpynA(path + length, page, sizeof path - length);
    ShellExecuteA(owner, "open", path, nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace morvanta
