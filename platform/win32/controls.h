// Controls and the system's choosers, shared by the three programs: a
// control's text, tooltips from a table, the file and folder choosers, the
// help pages.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>

namespace morvanta {

// The whole text of a control, malloc'd (the caller frees it); null when no
// memory is left. Fixed buffers only, for the stub.
char *control_text_copy(HWND dialog, int id);
// The same as a string (not for the stub: control_text_string_win32.cpp).
std::string control_text(HWND dialog, int id);

// Sets a label's text so that every line of it shows, at any DPI: while the
// text wrapped at the label's width is wider or taller than the label, its
// longest run without spaces (a name, a path) is shortened in the middle with
// "...", keeping its end (the file name and extension).
void set_fitting_text(HWND dialog, int id, const char *text);

struct Tooltip {
    int control;
    const char *text;
};

// One topmost tooltip window for window, shown while it is inactive too and
// with ampersands as they are; a tool per table entry, numbered from 0 in
// table order, following the mouse by subclassing its control. The tips live
// as long as the window; a window whose tips cannot be made works without.
void create_tooltips(HWND window, const Tooltip *tips, unsigned count);
template <unsigned count>
void create_tooltips(HWND window, const Tooltip (&tips)[count]) {
    create_tooltips(window, tips, count);
}

// The words of a program's boxes about a name the user gave (chosen,
// dropped, or on the command line), kept beside the program's window code.
struct ChooserTexts {
    const char *caption;
    const char *not_exact;  // the ANSI code page does not hold the name exactly
    const char *too_long;   // the name passes the chooser's room (260 characters)
};

// The system's open or save dialog: GetOpenFileNameW or GetSaveFileNameW,
// named by the caller so that a program links only the one it shows. The wide
// dialog tells the name as the user chose it; its ANSI form, which the
// programs use, is taken only when it is exactly that name.
using FileChooser = BOOL(WINAPI *)(LPOPENFILENAMEW);
// Asked at the chooser's OK with the chosen path; false keeps the chooser open
// (the check has said why, in a box owned by chooser).
using ChosenPathCheck = bool (*)(HWND chooser, const char *path, LPARAM data);

struct FileChoice {
    FileChooser show;
    const char *title;
    const char *filter;  // pairs of zero-terminated texts, ending with an empty one; the first is chosen
    const ChooserTexts *texts;
    ChosenPathCheck check = nullptr;
    LPARAM check_data = 0;
};

// The system's open or save dialog, resizable, the read-only option hidden, no
// demand that the file exists (the programs check and ask themselves). path
// holds the starting file and receives the chosen one (size characters with
// the terminating zero). A name the code page does not hold exactly is refused
// at OK with texts->not_exact, the chooser staying open; a name longer than
// the chooser's room or path's is told with texts->too_long. False when the
// user cancelled or the name was too long.
bool choose_file(HWND owner, const FileChoice &choice, char *path, unsigned size);

enum class FolderChoice { Chosen, Cancelled, Unresolved, NotExact };

// The system's folder browser with title; Unresolved when the chosen item
// has no file-system path, NotExact when the code page does not hold that
// path exactly (the caller says so in its own words).
FolderChoice choose_folder(HWND owner, const char *title, char (&path)[MAX_PATH + 1]);

// Opens program_folder + "Help\" + page (program_folder ends with a
// backslash); failures go unreported.
void open_help_page(HWND owner, const char *program_folder, const char *page);

}  // namespace morvanta
