// The package's About box: the designer's about text, expanded.
#include "extractor/extractor_windows.h"
#include "extractor/resource_ids.h"

namespace morvanta {
namespace {

// Returns TRUE for the messages it handles; FALSE leaves the rest to the system's default dialog
// handling.
INT_PTR CALLBACK about_dialog(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            SetDlgItemTextA(dialog, IDC_LABEL, g_extractor.texts.header.about_box_text);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case IDC_OK_BUTTON:
                // Windows sends IDOK for Enter and IDCANCEL for Escape, so both keys close the box
                // too.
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
    // Modal: returns only after EndDialog, so the about text must be ready before.
    DialogBoxParamA(g_extractor.instance, MAKEINTRESOURCEA(IDD_ABOUT), owner, about_dialog, 0);
}

}  // namespace morvanta
