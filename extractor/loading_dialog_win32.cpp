// The loading dialog: reads the own file on a loading thread. Its Cancel, the
// Escape key and the close box end the program at once, also mid-read.
#include "extractor/extractor_windows.h"
#include "extractor/resource_ids.h"
#include "platform/message_box_host_win32.h"

namespace morvanta {
namespace {

HWND g_loading_dialog = nullptr;  // owner of the loader's boxes

DWORD WINAPI loading_thread(LPVOID param) {
    HWND dialog = static_cast<HWND>(param);
    const Host host = window_host(&g_loading_dialog);
    // The window thread reads the state only after the dialog has ended.
    if (!load_own_file(&g_extractor.state, &host))
        fail(dialog, "Cannot find the program's own file!\nTry to run it from a shorter path!");
    PostMessageA(dialog, kWorkerDone, 0, 0);
    return 0;
}

INT_PTR CALLBACK loading_dialog(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            g_loading_dialog = dialog;
            release_own_file(&g_extractor.state);
            start_worker(loading_thread, dialog);
            return TRUE;
        case kWorkerDone:
            EndDialog(dialog, 0);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wparam) == IDC_CANCEL_BUTTON || LOWORD(wparam) == IDCANCEL) ExitProcess(0);
            return TRUE;
    }
    return FALSE;
}

}  // namespace

void run_loading_dialog(HWND owner) {
    DialogBoxParamA(g_extractor.instance, MAKEINTRESOURCEA(IDD_LOADING), owner, loading_dialog, 0);
}

}  // namespace morvanta
