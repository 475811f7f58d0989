// Headpiece: the extractor written ahead of a package's first volume. It finds
// its own file (the first volume) and runs the extractor window; it takes no
// arguments. It has no C runtime start-up (msvcrt.dll sets itself up when it
// loads): the start-up code, its unwind tables and sections would take room
// that the stub keeps for the package's data.
#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "extractor/extractor_windows.h"
#include "package/paths.h"
#include "platform/stack_guard_win32.h"

// It seeds the stack guard, so it protects no frame of its own: it never returns.
extern "C" __attribute__((no_stack_protector)) void __stdcall headpiece_entry() {
    using namespace morvanta;
#ifdef MORVANTA_STACK_GUARD
    seed_stack_guard();
#endif
    // The program's one state, handed to the window; zero at start, so it
    // takes no room in the file (see CMakeLists.txt).
    static Extractor extractor;
    extractor.instance = GetModuleHandleA(nullptr);
    char own_file[kMaxPath + 1] = {};
    DWORD n = GetModuleFileNameA(nullptr, own_file, kMaxPath);
    if (n == 0 || n >= kMaxPath) fail(nullptr, "Cannot find the program's own file!\nTry to run it from a shorter path!");
    ExtractorState &state = extractor.state;
    split_path(own_file, state.own_folder, state.own_file_name, nullptr, nullptr);
    size_t length = std::strlen(state.own_folder);
    if (length == 0 || state.own_folder[length - 1] != '\\') std::strcat(state.own_folder, "\\");

    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    run_main_window(extractor);
    ExitProcess(0);
}
