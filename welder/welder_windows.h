// Quorin's windows (Windows only): the main dialog and the dialogs it runs.
// They share the program's one Welder, made at start-up and handed to each
// window (the main dialog keeps it in DWLP_USER, the work dialogs as their
// context); a worker touches it only while its modal dialog is open, the
// window thread only while none is.
#pragma once

#include <windows.h>

#include <string>

#include "package/host.h"
#include "platform/message_box_host_win32.h"
#include "welder/weld_engine.h"

namespace morvanta {

struct Welder {
    HINSTANCE instance = nullptr;
    std::string program_folder;  // ends with a backslash
    std::string start_volume;    // the first volume named on the command line, or empty
    bool start_volume_exact = true;  // false: it is not what was typed (a look-alike), and is not loaded
    WeldState state;

    // The main window's own: set after every weld, so that the first
    // volume's header is read again before the next weld, as the user may
    // have changed the volume since.
    bool reload_needed = false;
    // The output picker's filter, from the source file name of the last load.
    std::string output_filter = std::string("All files (*.*)") + '\0' + "*.*" + '\0' + '\0';
    // The output path Quorin proposed last: a path that differs from it the
    // user has named (typed or chosen in the save dialog), and a link there
    // is followed.
    std::string proposed_output;
};

// The main dialog (template 101), run modally without an owner over welder.
void run_main_dialog(Welder &welder);

// The loading dialog: load_first_volume on a loading thread, with the dialog
// owning its boxes. Whether the first volume loaded (false too when the dialog
// cannot be shown).
bool run_loading_dialog(Welder &welder, HWND owner);
// The password dialog: 1 with the new password in the state, 0 when cancelled.
int run_password_dialog(Welder &welder, HWND owner);
// The weld dialog: weld_package on a weld thread. Returns its result.
WeldResult run_weld_dialog(Welder &welder, HWND owner);
void run_about_dialog(const Welder &welder, HWND owner);

// The main dialog's eight tooltips, in one tooltip window.
void create_tooltips(HWND dialog);

// A box owned by owner, with the caption "Quorin".
void show_box(HWND owner, const char *text, BoxIcon icon, BoxModality modality);

}  // namespace morvanta
