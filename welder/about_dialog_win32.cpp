// The About box: the homepage and e-mail lines, the rights notice, and a
// button that opens the homepage.
#include <windows.h>
#include <shellapi.h>

#include "welder/resource_ids.h"
#include "welder/welder_windows.h"

namespace morvanta {
namespace {

INT_PTR CALLBACK about_dialog(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            SetFocus(GetDlgItem(dialog, IDC_OK_BUTTON));
            return FALSE;  // the focus is set
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case IDC_HOMEPAGE:
                    ShellExecuteA(dialog, "open", MORVANTA_HOMEPAGE, nullptr, nullptr, SW_SHOWNORMAL);
                    return TRUE;
                case IDC_OK_BUTTON:
                case IDOK:
                case IDCANCEL:
                    EndDialog(dialog, 0);
                    return TRUE;
            }
            break;
    }
    return FALSE;
}

}  // namespace

void run_about_dialog(HWND owner) {
    DialogBoxParamA(g_welder.instance, MAKEINTRESOURCEA(IDD_ABOUT), owner, about_dialog, 0);
}

}  // namespace morvanta
