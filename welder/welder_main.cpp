// Quorin, the welder: finds its own folder (the help page lies below it) and
// runs its main window. An argument names a first volume to load at once.
#include <windows.h>
#include <commctrl.h>

#include <shellapi.h>

#include <cstring>

#include "package/paths.h"
#include "platform/text_encoding.h"
#include "welder/command_line.h"
#include "welder/welder_windows.h"
#include "platform/stack_guard_win32.h"

namespace {

// Whether the first argument as the ANSI command line gives it is exactly the
// one typed, its wide form: a character the code page lacks reaches the ANSI
// form as a look-alike, which names another file.
MORVANTA_STACK_CHECKED bool first_argument_exact(const std::string &ansi) {
    char exact[2 * MAX_PATH + 2];
    if (ansi.size() >= sizeof exact) return true;  // no path Windows opens: the load says so
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    bool same = arguments && count > 1 && morvanta::wide_to_local(arguments[1], exact, sizeof exact) &&
                std::strcmp(exact, ansi.c_str()) == 0;
    LocalFree(arguments);
    return same;
}

}  // namespace

MORVANTA_STACK_CHECKED int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR arguments, int) {
    using namespace morvanta;
    Welder welder;  // the program's state, for the main dialog's whole run
    welder.instance = instance;
    // A path cut off at the buffer's end (the call then fills all of it) is
    // no folder of ours: without one, help pages are not opened.
    char program_file[MAX_PATH + 1] = {};
    DWORD length = GetModuleFileNameA(nullptr, program_file, sizeof program_file);
    if (length > 0 && length < sizeof program_file) {
        std::string folder = split_path(program_file).folder;
        if (folder.empty() || folder.back() != '\\') folder += '\\';
        welder.program_folder = folder;
    }
    welder.start_volume = first_command_argument(arguments);
    if (!welder.start_volume.empty()) welder.start_volume_exact = first_argument_exact(welder.start_volume);

    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    run_main_dialog(welder);
    return 0;
}
