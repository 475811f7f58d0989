// The password dialog, asked before every weld of an encrypted package.
#include "welder/resource_ids.h"
#include "welder/welder_windows.h"

namespace morvanta {
namespace {

INT_PTR CALLBACK password_dialog(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case IDC_OK_BUTTON:
                case IDOK:
                    // Any length, empty included; the old password goes.
                    g_welder.state.password = control_text(dialog, IDC_PASSWORD);
                    EndDialog(dialog, 1);
                    return TRUE;
                case IDC_CANCEL_BUTTON:
                case IDCANCEL:
                    EndDialog(dialog, 0);
                    return TRUE;
            }
            break;
    }
    return FALSE;
}

}  // namespace

int run_password_dialog(HWND owner) {
    return int(DialogBoxParamA(g_welder.instance, MAKEINTRESOURCEA(IDD_PASSWORD), owner, password_dialog, 0));
}

}  // namespace morvanta
