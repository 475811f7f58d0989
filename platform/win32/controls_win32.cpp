#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <cstdlib>

#include "platform/win32/controls.h"
#include "platform/stack_guard_win32.h"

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

const char kPathNotHeldText[] =
    "The path of this file holds characters that Windows cannot hand to this program!\n"
    "Please rename the file or its folder, using letters of your system's language!";

namespace {

// The ANSI form of wide into ansi (size bytes), when the code page holds it
// exactly: no character replaced by a look-alike or the default one, and the
// same characters back.
MORVANTA_STACK_CHECKED bool exact_ansi(const wchar_t *wide, char *ansi, int size) {
    BOOL defaulted = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, ansi, size, nullptr, &defaulted);
    if (n <= 0 || defaulted) return false;
    wchar_t back[MAX_PATH + 1];
    if (MultiByteToWideChar(CP_ACP, 0, ansi, -1, back, MAX_PATH + 1) <= 0) return false;
    for (int i = 0;; ++i) {
        if (back[i] != wide[i]) return false;
        if (!wide[i]) return true;
    }
}

struct Chooser {
    const FileChoice *choice;
    HWND owner;
};

MORVANTA_STACK_CHECKED UINT_PTR CALLBACK chooser_hook(HWND hook, UINT message, WPARAM, LPARAM lparam) {
    if (message != WM_NOTIFY) return 0;
    const OFNOTIFYW *notify = reinterpret_cast<const OFNOTIFYW *>(lparam);
    if (notify->hdr.code != CDN_FILEOK) return 0;
    const Chooser *chooser = reinterpret_cast<const Chooser *>(notify->lpOFN->lCustData);
    HWND dialog = GetParent(hook);  // the hook is a child of the chooser, which owns the box
    char path[2 * MAX_PATH + 2];
    bool fit = exact_ansi(notify->lpOFN->lpstrFile, path, sizeof path);
    if (!fit) {
        char caption[128] = {};
        GetWindowTextA(chooser->owner, caption, sizeof caption);
        MessageBoxA(dialog, kPathNotHeldText, caption, MB_OK | MB_ICONWARNING | MB_TASKMODAL);
    } else if (chooser->choice->check) {
        fit = chooser->choice->check(dialog, path, chooser->choice->check_data);
    }
    if (fit) return 0;
    SetWindowLongPtrA(hook, DWLP_MSGRESULT, 1);  // the chooser stays open
    return 1;
}

// text, zero-terminated (or up to its empty text with list), in wide form.
void widen(const char *text, bool list, wchar_t *wide, int size) {
    int length = lstrlenA(text) + 1;
    if (list)
        while (text[length]) length += lstrlenA(text + length) + 1;
    if (list) ++length;
    int n = MultiByteToWideChar(CP_ACP, 0, text, length, wide, size - 2);
    wide[n > 0 ? n : 0] = 0;
    wide[(n > 0 ? n : 0) + 1] = 0;
}

}  // namespace

MORVANTA_STACK_CHECKED bool choose_file(HWND owner, const FileChoice &choice, char *path, unsigned size) {
    wchar_t file[MAX_PATH + 1], title[64], filter[3 * MAX_PATH];
    widen(path, false, file, MAX_PATH + 1);
    widen(choice.title, false, title, 64);
    widen(choice.filter, true, filter, 3 * MAX_PATH);
    Chooser chooser = {&choice, owner};
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = size < MAX_PATH + 1 ? size : MAX_PATH + 1;
    ofn.lpstrTitle = title;
    ofn.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_ENABLEHOOK;
    ofn.lpfnHook = chooser_hook;
    ofn.lCustData = reinterpret_cast<LPARAM>(&chooser);
    // The hook has let only a name the code page holds pass.
    return choice.show(&ofn) != FALSE && exact_ansi(file, path, int(size));
}

MORVANTA_STACK_CHECKED FolderChoice choose_folder(HWND owner, const char *title, char (&path)[MAX_PATH + 1]) {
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
