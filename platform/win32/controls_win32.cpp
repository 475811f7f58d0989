#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <cstdlib>

#include "platform/stack_guard_win32.h"
#include "platform/text_encoding.h"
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

namespace {

void warn(HWND owner, const ChooserTexts &texts, const char *text) {
    MessageBoxA(owner, text, texts.caption, MB_OK | MB_ICONWARNING | MB_TASKMODAL);
}

// The chosen path's exact ANSI form, taken at OK: a wide path of MAX_PATH
// characters takes at most twice as many bytes.
struct Chooser {
    const FileChoice *choice;
    char path[2 * MAX_PATH + 2];
};

MORVANTA_STACK_CHECKED UINT_PTR CALLBACK chooser_hook(HWND hook, UINT message, WPARAM, LPARAM lparam) {
    if (message != WM_NOTIFY) return 0;
    const OFNOTIFYW *notify = reinterpret_cast<const OFNOTIFYW *>(lparam);
    if (notify->hdr.code != CDN_FILEOK) return 0;
    Chooser *chooser = reinterpret_cast<Chooser *>(notify->lpOFN->lCustData);
    const FileChoice &choice = *chooser->choice;
    HWND dialog = GetParent(hook);  // the hook is a child of the chooser, which owns the box
    bool fit = wide_to_local(notify->lpOFN->lpstrFile, chooser->path, sizeof chooser->path);
    if (!fit)
        warn(dialog, *choice.texts, choice.texts->not_exact);
    else if (choice.check)
        fit = choice.check(dialog, chooser->path, choice.check_data);
    if (fit) return 0;
    SetWindowLongPtrW(hook, DWLP_MSGRESULT, 1);  // the chooser stays open
    return 1;
}

// text in wide form into wide[size]: one zero-terminated text, or with list
// the texts up to an empty one; empty when it does not fit.
void widen(const char *text, bool list, wchar_t *wide, int size) {
    int length = 0;
    do length += lstrlenA(text + length) + 1;
    while (list && text[length]);
    int made = MultiByteToWideChar(CP_ACP, 0, text, length, wide, size - 1);
    if (made <= 0) made = 0, wide[made++] = 0;
    wide[made] = 0;  // the list's end
}

}  // namespace

MORVANTA_STACK_CHECKED bool choose_file(HWND owner, const FileChoice &choice, char *path, unsigned size) {
    wchar_t file[MAX_PATH + 1], title[128], filter[3 * MAX_PATH];
    widen(path, false, file, MAX_PATH + 1);
    widen(choice.title, false, title, 128);
    widen(choice.filter, true, filter, 3 * MAX_PATH);
    Chooser chooser = {&choice, {}};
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
    if (!choice.show(&ofn)) {
        // A name longer than the room given is no cancel: the user is told.
        if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) warn(owner, *choice.texts, choice.texts->too_long);
        return false;
    }
    // The hook has let only a name the code page holds pass.
    if (!wide_to_local(file, chooser.path, sizeof chooser.path)) return false;
    if (unsigned(lstrlenA(chooser.path)) >= size) {
        warn(owner, *choice.texts, choice.texts->too_long);
        return false;
    }
    lstrcpyA(path, chooser.path);
    return true;
}

MORVANTA_STACK_CHECKED FolderChoice choose_folder(HWND owner, const char *title, char (&path)[MAX_PATH + 1]) {
    BROWSEINFOA browse = {};
    browse.hwndOwner = owner;
    browse.lpszTitle = title;
    LPITEMIDLIST items = SHBrowseForFolderA(&browse);
    if (!items) return FolderChoice::Cancelled;
    wchar_t wide[MAX_PATH + 1];
    wide[0] = 0;
    bool resolved = SHGetPathFromIDListW(items, wide) && wide[0];
    CoTaskMemFree(items);
    if (!resolved) return FolderChoice::Unresolved;
    return wide_to_local(wide, path, sizeof path) ? FolderChoice::Chosen : FolderChoice::NotExact;
}

}  // namespace morvanta
