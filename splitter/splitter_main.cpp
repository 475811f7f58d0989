// The splitter's program: an uninstall request removes the stored settings;
// otherwise the settings are loaded at start and saved at a normal end.
#include <windows.h>

#include "splitter/package_settings.h"
#include "splitter/resource_ids.h"
#include "splitter/settings_model.h"
#include "splitter/settings_store.h"
#include "platform/message_box_host_win32.h"

namespace morvanta {
namespace {

// The one settings record of the run, and the window that owns its boxes.
PackageSettings g_settings;
HWND g_main_window = nullptr;

INT_PTR CALLBACK main_dialog(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    const Host host = window_host(&g_main_window);
    switch (message) {
        case WM_INITDIALOG:
            g_main_window = dialog;
            load_settings(&g_settings, &host);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wparam) != IDCANCEL) return FALSE;
            [[fallthrough]];
        case WM_CLOSE:
            save_settings(g_settings, &host);
            EndDialog(dialog, 0);
            return TRUE;
    }
    return FALSE;
}

}  // namespace
}  // namespace morvanta

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    using namespace morvanta;
    if (is_uninstall_request(GetCommandLineA())) {
        remove_settings();
        return 0;
    }
    char program_file[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, program_file, MAX_PATH);
    g_settings.programFolder = find_program_folder(program_file);
    DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_MAIN), nullptr, main_dialog, 0);
    return 0;
}
