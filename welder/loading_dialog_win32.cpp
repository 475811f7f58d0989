// The loading dialog: reads the chosen first volume on a loading thread. It
// has no buttons and cannot be cancelled.
#include "welder/resource_ids.h"
#include "welder/welder_windows.h"

namespace morvanta {
namespace {

HWND g_loading_dialog = nullptr;  // owner of the loader's boxes

DWORD WINAPI loading_thread(LPVOID param) {
    HWND dialog = static_cast<HWND>(param);
    const Host host = window_host(&g_loading_dialog);
    int result = load_first_volume(&g_welder.state, &host);
    PostMessageA(dialog, kWorkerDone, WPARAM(result), 0);
    return 0;
}

INT_PTR CALLBACK loading_dialog(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            g_loading_dialog = dialog;
            start_worker(loading_thread, dialog);
            return TRUE;
        case kWorkerDone:
            EndDialog(dialog, INT_PTR(wparam));
            return TRUE;
        case WM_COMMAND:
            return TRUE;  // Escape and Enter do nothing here
    }
    return FALSE;
}

}  // namespace

int run_loading_dialog(HWND owner) {
    return int(DialogBoxParamA(g_welder.instance, MAKEINTRESOURCEA(IDD_LOADING), owner, loading_dialog, 0));
}

}  // namespace morvanta
