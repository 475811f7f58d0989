// The extractor window: the designer's caption, description and picture, the
// extract path, and the buttons About, Browse, Extract and Cancel.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "extractor/extractor_windows.h"
#include "extractor/resource_ids.h"
#include "extractor/zip_unpack.h"
#include "platform/system_folders.h"
#include "picture/compose_masked_bitmap.h"
#include "platform/message_box_host_win32.h"
#include "platform/output_place.h"
#include "platform/win32/controls.h"
#include "platform/stack_guard_win32.h"
#include "platform/box_texts.h"

namespace morvanta {
namespace {

// The extractor's words for a name chosen in its dialogs that cannot be used.
const ChooserTexts kChooserTexts = {
    kExtractorCaption,
    "The path you chose holds characters that Windows cannot pass on to the extractor!\n"
    "Please choose another folder, or rename it using only letters of your system's language!",
    "The chosen path is longer than 260 characters!\nPlease choose a shorter path!"};

MORVANTA_STACK_CHECKED void fill_path_field(const Extractor &x, HWND window) {
    char text[2 * kMaxPath + 2];
    path_field_text(x.state, text);
    SetDlgItemTextA(window, IDC_PATH, text);
}

// Takes the path field back, whole: a path over 260 characters is refused
// with a box, never cut short. False when it was refused.
bool read_path_field(Extractor &x, HWND window) {
    char *text = control_text_copy(window, IDC_PATH);
    if (!text) fail(window, kMemoryProblemText);
    const bool taken = read_path_field(&x.state, &x.texts, text);
    if (!taken) {
        char message[kPlaceTextSize];
        place_problem_text(PlaceProblem::TooLong, text, "", message);
        show_box(window, kExtractorCaption, message, BoxIcon::Warning, BoxModality::Task);
    }
    std::free(text);
    return taken;
}

// The place to write, looked at before the work: a plain mistake gets a
// warning that names the path and why, and the window stays.
MORVANTA_STACK_CHECKED bool output_place_ok(Extractor &x, HWND window) {
    const ExtractorState &state = x.state;
    char path[2 * kMaxPath + 2], concerned[kMaxPath + 1];
    path_field_text(state, path);
    unsigned long error = 0;
    PlaceProblem problem = state.auto_extract != 0 ? check_output_folder(files_of(&state), path, concerned, read_last_error, &error)
                                                   : check_output_file(files_of(&state), path, concerned, read_last_error, &error);
    if (problem == PlaceProblem::None) return true;
    char reason[256];
    system_error_text(error, reason, sizeof reason);
    char message[kPlaceTextSize];
    place_problem_text(problem, concerned, reason, message);
    show_box(window, kExtractorCaption, message, BoxIcon::Warning, BoxModality::Task);
    return false;
}

// The leftside picture, composed from the header's image and mask; a picture
// whose stored sizes do not fit its files is not drawn. The blocks go after.
void show_picture(Extractor &x, HWND window) {
    PackageHeader &header = x.texts.header;
    LeftsidePicture picture;
    if (open_leftside_picture(header.leftside_image, header.leftside_image_size, header.leftside_mask,
                              header.leftside_mask_size, &picture)) {
        compose_masked_bitmap(window, picture.width, picture.height, leftside_pixel_source(&picture),
                              GetDlgItem(window, IDC_PICTURE), kExtractorPictureCaptions);
    }
    std::free(header.leftside_image);
    std::free(header.leftside_mask);
    header.leftside_image = header.leftside_mask = nullptr;
    header.leftside_image_size = header.leftside_mask_size = 0;
}

void open_window(Extractor &x, HWND window) {
    ExtractorState &state = x.state;
    x.window = window;
    x.reload_needed = false;
    release_own_file(&state);
    HICON icon = LoadIconA(x.instance, MAKEINTRESOURCEA(IDI_HEADPIECE));
    SetClassLongPtrA(window, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
    HMENU menu = GetSystemMenu(window, FALSE);
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, IDM_ABOUT_EXTRACTOR, "&About Morvanta Extractor...");

    run_loading_dialog(x, window);
    resolve_system_folders(window, &x.texts.values);
    SetupResult result = read_own_package(&state, &x.texts);
    if (result == SetupResult::NoMemory) {
        MessageBoxA(window, kMemoryProblemText, memory_caption(x.texts.memory_place), MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        ExitProcess(UINT(-1));
    }
    if (result != SetupResult::Ok) fail(window, setup_failure_text(result));
    if (!take_stored_file_name(&state, &x.texts)) fail(window, kNoStoredFileNameText);
    show_picture(x, window);
    fill_path_field(x, window);
    SetWindowTextA(window, x.texts.header.window_caption_text);
    set_fitting_text(window, IDC_DESCRIPTION, x.texts.header.description_text);
}

MORVANTA_STACK_CHECKED void browse_file(Extractor &x, HWND window) {
    if (!read_path_field(x, window)) return;
    char file[kMaxPath] = {};
    char start[2 * kMaxPath + 2];
    path_field_text(x.state, start);
    std::strncpy(file, start, sizeof file - 1);  // file ends with the zero it was made with
    // No overwrite prompt: the engine asks about existing files.
    const FileChoice choice = {GetSaveFileNameW, "Extract as", x.texts.save_filter, &kChooserTexts};
    if (!choose_file(window, choice, file, sizeof file)) return;
    read_path_field(&x.state, &x.texts, file);
    fill_path_field(x, window);
}

MORVANTA_STACK_CHECKED void browse_folder(Extractor &x, HWND window) {
    if (!read_path_field(x, window)) return;
    char folder[MAX_PATH + 1] = {};
    FolderChoice chosen = choose_folder(window, "Extract to", folder);
    if (chosen == FolderChoice::Cancelled) return;
    if (chosen == FolderChoice::NotExact) {
        show_box(window, kExtractorCaption, kChooserTexts.not_exact, BoxIcon::Warning, BoxModality::Task);
        return;
    }
    if (chosen == FolderChoice::Unresolved || std::strlen(folder) > kMaxPath) {
        show_box(window, kExtractorCaption, "Cannot resolve the specified path!\nTry to extract into another folder!",
                 BoxIcon::Error, BoxModality::Task);
        return;
    }
    std::strcpy(x.state.extract_folder, folder);
    fill_path_field(x, window);
}

void extract(Extractor &x, HWND window) {
    ExtractorState &state = x.state;
    // The place is looked at first: a plain mistake is told before the
    // password is asked and the package read.
    if (!read_path_field(x, window) || !output_place_ok(x, window)) return;
    if (x.reload_needed) run_loading_dialog(x, window);
    if (state.encrypted == 1 && run_password_dialog(x, window) == 0) return;
    ExtractResult result = run_extraction_dialog(x, window);
    x.reload_needed = true;
    ExtractMessage message = extract_result_message(result);
    char entry_text[kEntryTextSize];
    if (result == ExtractResult::CannotUnpack && state.entry_refusal != EntryRefusal::None) {
        // An entry refused for its name is named, with why.
        entry_refusal_message(&state, entry_text);
        message.text = entry_text;
    }
    if (message.text) show_box(window, message.caption, message.text, message.icon, message.modality);
    if (message.after == AfterResult::EndsProcess) ExitProcess(UINT(-1));
    if (message.after == AfterResult::Closes) EndDialog(window, 0);
}

void about_extractor(HWND window) {
    MessageBoxA(window,
                "MORVANTA EXTRACTOR\n(C) 2026 The Morvanta authors. All rights reserved.\n\n"
                "Homepage: " MORVANTA_HOMEPAGE "\nE-mail: extractor@morvanta.example.org",
                "About Morvanta Extractor", MB_OK);
}

// The program's state is the window's DWLP_USER.
INT_PTR CALLBACK main_window(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(window, DWLP_USER, lparam);
        open_window(*reinterpret_cast<Extractor *>(lparam), window);
        return TRUE;
    }
    Extractor *x = reinterpret_cast<Extractor *>(GetWindowLongPtrA(window, DWLP_USER));
    if (!x) return FALSE;  // messages that come before WM_INITDIALOG
    switch (message) {
        case WM_SYSCOMMAND:
            if ((wparam & 0xFFF0) == IDM_ABOUT_EXTRACTOR) {
                about_extractor(window);
                SetWindowLongPtrA(window, DWLP_MSGRESULT, 0);
                return TRUE;
            }
            break;
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case IDC_BROWSE:
                    if (x->state.auto_extract != 0) browse_folder(*x, window);
                    else browse_file(*x, window);
                    return TRUE;
                case IDC_EXTRACT:
                case IDOK:
                    extract(*x, window);
                    return TRUE;
                case IDC_ABOUT: run_about_dialog(*x, window); return TRUE;
                case IDC_CANCEL_BUTTON:
                case IDCANCEL:
                    EndDialog(window, 0);
                    return TRUE;
            }
            break;
    }
    return FALSE;
}

}  // namespace

void run_main_window(Extractor &x) {
    DialogBoxParamA(x.instance, MAKEINTRESOURCEA(IDD_MAIN), nullptr, main_window, reinterpret_cast<LPARAM>(&x));
}

}  // namespace morvanta
