// The weld dialog: welds the package on a weld thread. Cancel, Escape and the
// close box only raise the cancel flag; the weld thread ends the dialog.
#include "platform/local_path.h"
#include "welder/resource_ids.h"
#include "welder/welder_windows.h"

namespace morvanta {
namespace {

HWND g_weld_dialog = nullptr;  // owner of the engine's boxes

DWORD WINAPI weld_thread(LPVOID param) {
    HWND dialog = static_cast<HWND>(param);
    const Host host = window_host(&g_weld_dialog);
    int code = weld_package(&g_welder.state, &host);
    PostMessageA(dialog, kWorkerDone, WPARAM(code), 0);
    return 0;
}

INT_PTR CALLBACK weld_dialog(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            g_weld_dialog = dialog;
            g_welder.state.cancel = 0;
            std::string name = local_file_name(g_welder.state.output_path);
            SetDlgItemTextA(dialog, IDC_LABEL, ("Extracting \"" + name + "\". Please wait...").c_str());
            start_worker(weld_thread, dialog);
            return TRUE;
        }
        case kWorkerDone:
            EndDialog(dialog, INT_PTR(wparam));
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wparam) == IDC_CANCEL_BUTTON || LOWORD(wparam) == IDCANCEL) g_welder.state.cancel = 1;
            return TRUE;
    }
    return FALSE;
}

}  // namespace

int run_weld_dialog(HWND owner) {
    return int(DialogBoxParamA(g_welder.instance, MAKEINTRESOURCEA(IDD_WELD), owner, weld_dialog, 0));
}

}  // namespace morvanta
