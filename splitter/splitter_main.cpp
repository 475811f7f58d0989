// The splitter's program: an uninstall request removes the stored settings;
// otherwise it finds its own folder and runs the main window, which loads the
// settings at start and saves them at a normal end.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "splitter/main_window_model.h"
#include "splitter/settings_model.h"
#include "splitter/settings_store.h"
#include "splitter/splitter_windows.h"
#include "platform/stack_guard_win32.h"

MORVANTA_STACK_CHECKED int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    using namespace morvanta;
    if (is_uninstall_request(GetCommandLineA())) {
        remove_settings();
        return 0;
    }
    Splitter splitter;  // the program's state, for the main dialog's whole run
    splitter.instance = instance;
    // A path cut off at the buffer's end (the call then fills all of it) is
    // refused as a folder too long.
    char program_file[MAX_PATH + 1] = {};
    DWORD length = GetModuleFileNameA(nullptr, program_file, sizeof program_file);
    const bool whole = length > 0 && length < sizeof program_file;
    if (whole) splitter.settings.programFolder = find_program_folder(program_file);
    if (!whole || !program_folder_fits(splitter.settings.programFolder)) {
        MessageBoxA(nullptr, "The folder of Morvanta is too long!\nPlease move Morvanta to a folder with a shorter path!",
                    "Morvanta", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        return -1;
    }
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    CoInitialize(nullptr);  // the folder browser is a shell object
    run_main_dialog(splitter);
    return 0;
}
