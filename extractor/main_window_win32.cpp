// The extractor window: the designer's caption, description and picture, the
// extract path, and the buttons About, Browse, Extract and Cancel.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "extractor/extractor_windows.h"
#include "extractor/resource_ids.h"
#include "platform/system_folders.h"
#include "picture/compose_masked_bitmap.h"
#include "platform/message_box_host_win32.h"
#include "platform/win32/controls.h"

namespace morvanta {
namespace {

// 1 after every extraction: the own file's header and tail are read again
// before the next one.
bool g_reload_needed = false;
HWND g_window = nullptr;  // owner of the boxes of the window's own start-up

void fill_path_field(HWND window) {
    char text[2 * kMaxPath + 2];
    path_field_text(g_extractor.state, text);
    SetDlgItemTextA(window, IDC_PATH, text);
}

void read_path_field(HWND window) {
    char text[kMaxPath + 1] = {};
    GetDlgItemTextA(window, IDC_PATH, text, sizeof text);
    read_path_field(&g_extractor.state, &g_extractor.texts.values, text);
}

// The leftside picture, composed from the header's image and mask; a picture
// whose stored sizes do not fit its files is not drawn. The blocks go after.
void show_picture(HWND window) {
    PackageHeader &header = g_extractor.texts.header;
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

void open_window(HWND window) {
    ExtractorState &state = g_extractor.state;
    g_reload_needed = false;
    release_own_file(&state);
    HICON icon = LoadIconA(g_extractor.instance, MAKEINTRESOURCEA(IDI_HEADPIECE));
    SetClassLongPtrA(window, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
    HMENU menu = GetSystemMenu(window, FALSE);
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, IDM_ABOUT_EXTRACTOR, "&About Morvanta Extractor...");

    run_loading_dialog(window);
    resolve_system_folders(window, &g_extractor.texts.values);
    g_window = window;
    const Host host = window_host(&g_window);
    SetupResult result = read_own_package(&state, &g_extractor.texts, &host);
    if (result != SetupResult::Ok) fail(window, setup_failure_text(result));
    show_picture(window);
    fill_path_field(window);
    SetWindowTextA(window, g_extractor.texts.header.window_caption_text);
    SetDlgItemTextA(window, IDC_DESCRIPTION, g_extractor.texts.header.description_text);
}

void browse_file(HWND window) {
    read_path_field(window);
    char file[kMaxPath] = {};
    char start[2 * kMaxPath + 2];
    path_field_text(g_extractor.state, start);
    std::strncpy(file, start, sizeof file - 1);  // file ends with the zero it was made with
    // No overwrite prompt: the engine asks about existing files.
    const FileChoice choice = {GetSaveFileNameA, "Extract as", g_extractor.texts.save_filter};
    if (!choose_file(window, choice, file, sizeof file)) return;
    read_path_field(&g_extractor.state, &g_extractor.texts.values, file);
    fill_path_field(window);
}

void browse_folder(HWND window) {
    read_path_field(window);
    char folder[MAX_PATH + 1] = {};
    FolderChoice chosen = choose_folder(window, "Extract to", folder);
    if (chosen == FolderChoice::Cancelled) return;
    if (chosen == FolderChoice::Unresolved || std::strlen(folder) > kMaxPath) {
        show_box(window, kExtractorCaption, "Cannot resolve the specified path!\nTry to extract into another folder!",
                 BoxIcon::Error, BoxModality::Task);
        return;
    }
    std::strcpy(g_extractor.state.extract_folder, folder);
    fill_path_field(window);
}

void extract(HWND window) {
    ExtractorState &state = g_extractor.state;
    if (g_reload_needed) run_loading_dialog(window);
    if (state.encrypted == 1 && run_password_dialog(window) == 0) return;
    read_path_field(window);
    ExtractResult result = run_extraction_dialog(window);
    g_reload_needed = true;
    ExtractMessage message = extract_result_message(result);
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

INT_PTR CALLBACK main_window(HWND window, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            open_window(window);
            return TRUE;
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
                    if (g_extractor.state.auto_extract != 0) browse_folder(window);
                    else browse_file(window);
                    return TRUE;
                case IDC_EXTRACT:
                case IDOK:
                    extract(window);
                    return TRUE;
                case IDC_ABOUT: run_about_dialog(window); return TRUE;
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

void run_main_window() {
    DialogBoxParamA(g_extractor.instance, MAKEINTRESOURCEA(IDD_MAIN), nullptr, main_window, 0);
}

}  // namespace morvanta
