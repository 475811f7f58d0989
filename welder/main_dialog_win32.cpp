// Quorin's main window: pick a first volume, check the output path, weld.
#include <windows.h>

#include <cstring>

#include "package/paths.h"
#include "platform/dropped_file_win32.h"
#include "platform/message_box_host_win32.h"
#include "platform/output_place.h"
#include "platform/win32/controls.h"
#include "welder/output_proposal.h"
#include "welder/resource_ids.h"
#include "welder/weld_words.h"
#include "welder/welder_windows.h"
#include "platform/stack_guard_win32.h"

namespace morvanta {
namespace {

// Posted by the window to itself: load the command line's first volume.
constexpr UINT kLoadStartVolume = WM_APP + 2;

// Quorin's words for a name the user chose, dropped or named that cannot be used.
const ChooserTexts kChooserTexts = {
    "Quorin",
    "The path of this file holds characters that Windows cannot pass on to Quorin!\n"
    "Please rename the file or its folder, using only letters of your system's language!",
    "The chosen path is longer than 260 characters!\nPlease choose a file in a folder with a shorter path!"};

// The main dialog holds the program's state (DWLP_USER).
Welder &welder_of(HWND dialog) { return *reinterpret_cast<Welder *>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// A field's whole text: a path too long is told, never cut short.
std::string path_field(HWND dialog, int id) { return control_text(dialog, id); }

void copy_path(char *buffer, size_t size, const std::string &path) {
    std::strncpy(buffer, path.c_str(), size - 1);
    buffer[size - 1] = 0;
}

void load_chosen_first_volume(HWND dialog, const std::string &path);

MORVANTA_STACK_CHECKED void browse_first_volume(HWND dialog) {
    WeldState &state = welder_of(dialog).state;
    state.output_path = path_field(dialog, IDC_OUTPUT);
    char file[kMaxPath + 1];
    copy_path(file, sizeof file, state.first_volume_path);
    const FileChoice choice = {GetOpenFileNameW, "Choose a First Volume of a Package",
                               "Morvanta Packages (*.exe; *.mrv; *.zip)\0*.exe;*.mrv;*.zip\0All Files (*.*)\0*.*\0",
                               &kChooserTexts};
    if (!choose_file(dialog, choice, file, sizeof file)) return;
    load_chosen_first_volume(dialog, file);
}

// A first volume chosen in the picker, dropped on the window or named on the
// command line: loaded, and the output path proposed from it.
void load_chosen_first_volume(HWND dialog, const std::string &path) {
    Welder &w = welder_of(dialog);
    WeldState &state = w.state;
    state.first_volume_path = path;
    w.reload_needed = false;
    if (!run_loading_dialog(w, dialog)) {
        state.first_volume_path.clear();
        SetDlgItemTextA(dialog, IDC_FIRST_VOLUME, "");
        return;
    }
    SetDlgItemTextA(dialog, IDC_FIRST_VOLUME, state.first_volume_path.c_str());
    state.output_path = propose_output_path(state.output_path, state.first_volume_path, state.source_file_name);
    w.proposed_output = state.output_path;
    SetDlgItemTextA(dialog, IDC_OUTPUT, state.output_path.c_str());
    w.output_filter = output_filter(state.source_file_name);
}

MORVANTA_STACK_CHECKED void browse_output_file(HWND dialog) {
    Welder &w = welder_of(dialog);
    WeldState &state = w.state;
    state.output_path = path_field(dialog, IDC_OUTPUT);
    char file[kMaxPath];
    copy_path(file, sizeof file, state.output_path);
    // No overwrite prompt: the engine asks about existing files.
    if (!choose_file(dialog, FileChoice{GetSaveFileNameW, "Weld as", w.output_filter.c_str(), &kChooserTexts}, file,
                     sizeof file))
        return;
    state.output_path = file;
    w.proposed_output.clear();
    SetDlgItemTextA(dialog, IDC_OUTPUT, file);
}

// The output, looked at before the work: a bare name goes into the folder
// Quorin proposed; a plain mistake gets a warning that names the path and
// why, and the window stays.
MORVANTA_STACK_CHECKED bool output_place_ok(Welder &w, HWND dialog) {
    WeldState &state = w.state;
    std::string output = state.output_path;
    if (output.find_first_of("\\/:") == std::string::npos)
        output = join_path(local_folder(w.proposed_output.empty() ? state.first_volume_path : w.proposed_output), output);
    char concerned[kMaxPath + 1];
    unsigned long error = 0;
    PlaceProblem problem = check_output_file(native_file_ops(), output.c_str(), concerned, read_last_error, &error);
    if (problem == PlaceProblem::None) {
        state.output_path = output;
        state.output_named = output != w.proposed_output;
        return true;
    }
    char reason[256];
    system_error_text(error, reason, sizeof reason);
    char text[kPlaceTextSize];
    // A path too long is named whole (shortened in the middle), not cut at 260 characters.
    place_problem_text(problem, problem == PlaceProblem::TooLong ? output.c_str() : concerned, reason, text);
    show_box(dialog, text, BoxIcon::Warning, BoxModality::Task);
    return false;
}

void weld(HWND dialog) {
    Welder &w = welder_of(dialog);
    WeldState &state = w.state;
    state.first_volume_path = path_field(dialog, IDC_FIRST_VOLUME);
    state.output_path = path_field(dialog, IDC_OUTPUT);
    if (state.first_volume_path.empty()) {
        show_box(dialog, "Please specify a first volume of a package to weld!", BoxIcon::Warning, BoxModality::Task);
        return;
    }
    if (state.output_path.empty()) {
        show_box(dialog, "Please specify an output file!", BoxIcon::Warning, BoxModality::Task);
        return;
    }
    if (!output_place_ok(w, dialog)) return;
    if (w.reload_needed && !run_loading_dialog(w, dialog)) return;
    if (state.encrypted == 1 && run_password_dialog(w, dialog) == 0) return;
    WeldResult result = run_weld_dialog(w, dialog);
    w.reload_needed = true;
    WeldMessage message = weld_result_message(result);
    if (message.text) show_box(dialog, message.text, message.icon, message.modality);
    if (message.fatal) ExitProcess(UINT(-1));
}

void open_help(HWND dialog) { open_help_page(dialog, welder_of(dialog).program_folder.c_str(), "quorin_window.htm"); }

INT_PTR CALLBACK main_dialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != WM_INITDIALOG && !GetWindowLongPtrA(dialog, DWLP_USER))
        return FALSE;  // messages that come before WM_INITDIALOG
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongPtrA(dialog, DWLP_USER, lparam);
            Welder &w = *reinterpret_cast<Welder *>(lparam);
            w.state.first_volume_path.clear();
            w.state.first_loaded = false;
            w.reload_needed = false;
            HICON icon = LoadIconA(w.instance, MAKEINTRESOURCEA(IDI_QUORIN));
            SetClassLongPtrA(dialog, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
            create_tooltips(dialog);
            DragAcceptFiles(dialog, TRUE);
            // The first volume named on the command line is loaded at once;
            // without one the picker opens. Either over the window shown first.
            ShowWindow(dialog, SW_SHOW);
            if (!w.start_volume.empty())
                PostMessageA(dialog, kLoadStartVolume, 0, 0);
            else
                PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_BROWSE_FIRST, BN_CLICKED), 0);
            return TRUE;
        }
        case kLoadStartVolume:
            if (!welder_of(dialog).start_volume_exact) {
                // Refused before it is read; the picker opens as without an argument.
                show_box(dialog, kChooserTexts.not_exact, BoxIcon::Warning, BoxModality::Task);
                PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_BROWSE_FIRST, BN_CLICKED), 0);
                return TRUE;
            }
            welder_of(dialog).state.output_path = path_field(dialog, IDC_OUTPUT);
            load_chosen_first_volume(dialog, welder_of(dialog).start_volume);
            return TRUE;
        case WM_DROPFILES: {
            bool exact = true;
            std::string path = take_dropped_file(dialog, reinterpret_cast<HDROP>(wparam), &exact);
            if (!exact) show_box(dialog, kChooserTexts.not_exact, BoxIcon::Warning, BoxModality::Task);
            if (path.empty()) return TRUE;
            welder_of(dialog).state.output_path = path_field(dialog, IDC_OUTPUT);
            load_chosen_first_volume(dialog, path);
            return TRUE;
        }
        case WM_HELP:  // F1 anywhere in the dialog
            open_help(dialog);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case IDC_BROWSE_FIRST: browse_first_volume(dialog); return TRUE;
                case IDC_BROWSE_OUTPUT: browse_output_file(dialog); return TRUE;
                case IDC_WELD: weld(dialog); return TRUE;
                case IDC_HELP_BUTTON: open_help(dialog); return TRUE;
                case IDC_ABOUT: run_about_dialog(welder_of(dialog), dialog); return TRUE;
                case IDC_EXIT:
                case IDCANCEL:
                    EndDialog(dialog, 0);
                    return TRUE;
            }
            break;
    }
    return FALSE;
}

}  // namespace

void run_main_dialog(Welder &welder) {
    DialogBoxParamA(welder.instance, MAKEINTRESOURCEA(IDD_MAIN), nullptr, main_dialog,
                    reinterpret_cast<LPARAM>(&welder));
}

}  // namespace morvanta
