// The source file dialog ("Choose a File to Split"), a file dropped on the
// window, and the output folder browser ("Split to").
#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <cstring>

#include "package/constants.h"
#include "platform/dropped_file_win32.h"
#include "splitter/chosen_file_check_win32.h"
#include "splitter/main_window_model.h"
#include "splitter/splitter_windows.h"

namespace morvanta {

void browse_source_file(HWND dialog) {
    read_back_controls(dialog);
    PackageSettings &s = g_splitter.settings;
    char file[kMaxPath + 1] = {};
    std::strncpy(file, s.sourceFile.c_str(), kMaxPath);
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog;
    ofn.lpstrFilter = "All Files (*.*)\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrTitle = "Choose a File to Split";
    ofn.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY;
    check_at_ok(&ofn, check_source_file);
    if (!GetOpenFileNameA(&ofn)) return;
    choose_source_file(&s, file);
    refresh_controls(dialog);
}

void drop_source_file(HWND dialog, HDROP drop) {
    std::string path = take_dropped_file(dialog, drop);
    if (path.empty()) return;
    // The same check as the chooser's OK; a refused file leaves the window as it was.
    ChosenFileCheck check{check_source_file(path, native_file_ops()), path};
    if (check.verdict != ChosenFileVerdict::Fit) {
        warn_about_chosen_file(dialog, check);
        return;
    }
    read_back_controls(dialog);
    choose_source_file(&g_splitter.settings, path);
    refresh_controls(dialog);
}

void browse_output_folder(HWND dialog) {
    BROWSEINFOA info = {};
    info.hwndOwner = dialog;
    info.lpszTitle = "Split to";
    LPITEMIDLIST item = SHBrowseForFolderA(&info);
    if (!item) return;
    char path[MAX_PATH] = {};
    bool resolved = SHGetPathFromIDListA(item, path) != FALSE;
    CoTaskMemFree(item);
    if (!resolved) {
        show_box(dialog, "Cannot resolve the specified path!\nTry to choose another folder!", BoxIcon::Error,
                 BoxModality::Task);
        return;
    }
    g_splitter.settings.outputFolder = path;
    refresh_controls(dialog);
}

}  // namespace morvanta
