// The source file dialog ("Choose a File to Split"), a file dropped on the
// window, and the output folder browser ("Split to").
#include <windows.h>

#include <cstring>

#include "package/constants.h"
#include "platform/dropped_file_win32.h"
#include "platform/win32/controls.h"
#include "splitter/chosen_file_check_win32.h"
#include "splitter/main_window_model.h"
#include "splitter/splitter_windows.h"
#include "platform/stack_guard_win32.h"

namespace morvanta {

// Read back first, because the refresh at the end rewrites the fields from the settings and would
// undo typing that had not reached them yet. The chooser also starts from the file name as it
// stands in the window. A cancelled chooser leaves the source setting as it was read back.
MORVANTA_STACK_CHECKED void browse_source_file(HWND dialog) {
    read_back_controls(dialog);
    PackageSettings &s = splitter_of(dialog).settings;
    char file[kMaxPath + 1] = {};
    // Copies at most kMaxPath bytes into the zero-filled array of kMaxPath + 1, so the last byte
    // stays 0 and a longer path is cut but still terminated.
    std::strncpy(file, s.sourceFile.c_str(), kMaxPath);
    FileChoice choice = {GetOpenFileNameW, "Choose a File to Split", "All Files (*.*)\0*.*\0", &kChooserTexts};
    check_at_ok(&choice, check_source_file);
    if (!choose_file(dialog, choice, file, sizeof file)) return;
    choose_source_file(&s, file);
    refresh_controls(dialog);
}

void drop_source_file(HWND dialog, HDROP drop) {
    bool exact = true;
    std::string path = take_dropped_file(dialog, drop, &exact);
    // This warning does not end the function by itself; only an empty path does, on the next line.
    if (!exact) show_box(dialog, kChooserTexts.not_exact, BoxIcon::Warning, BoxModality::Task);
    if (path.empty()) return;
    // The same check as the chooser's OK; a refused file leaves the window as it was.
    ChosenFileCheck check{check_source_file(path, native_file_ops()), path};
    if (check.verdict != ChosenFileVerdict::Fit) {
        warn_about_chosen_file(dialog, check);
        return;
    }
    // Only an accepted file gets this far. The other fields are read into the settings before the
    // refresh writes them all back.
    read_back_controls(dialog);
    choose_source_file(&splitter_of(dialog).settings, path);
    refresh_controls(dialog);
}

MORVANTA_STACK_CHECKED void browse_output_folder(HWND dialog) {
    char path[MAX_PATH + 1] = {};
    FolderChoice chosen = choose_folder(dialog, "Split to", path);
    if (chosen == FolderChoice::Cancelled) return;
    // Every outcome handled from here to the assignment returns early, so the previous output
    // folder stays in the settings and the window is not refreshed.
    if (chosen == FolderChoice::Unresolved) {
        show_box(dialog, "Cannot resolve the specified path!\nTry to choose another folder!", BoxIcon::Error,
                 BoxModality::Task);
        return;
    }
    if (chosen == FolderChoice::NotExact) {
        show_box(dialog, kChooserTexts.not_exact, BoxIcon::Warning, BoxModality::Task);
        return;
    }
    splitter_of(dialog).settings.outputFolder = path;
    refresh_controls(dialog);
}

}  // namespace morvanta
