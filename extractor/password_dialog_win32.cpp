// The password dialog, asked before every extraction of an encrypted package.
#include <cstdlib>

#include "extractor/extractor_windows.h"
#include "extractor/resource_ids.h"

namespace morvanta {
namespace {

// The field's whole text, any length, empty included.
void take_password(HWND dialog) {
    HWND field = GetDlgItem(dialog, IDC_PASSWORD);
    int length = GetWindowTextLengthA(field);
    // One byte more than the length holds the terminating zero, so an empty field still gets a
    // one-byte block.
    char *text = static_cast<char *>(std::malloc(size_t(length) + 1));
    if (!text) fail(dialog, kMemoryProblemText);
    int got = GetWindowTextA(field, text, length + 1);
    // GetWindowTextA returns 0 for an empty field and on failure; both end as an empty password,
    // not as uninitialised bytes.
    text[got > 0 ? got : 0] = 0;
    if (!set_password(&g_extractor.state, text)) fail(dialog, kMemoryProblemText);
    std::free(text);
}

INT_PTR CALLBACK password_dialog(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case IDC_OK_BUTTON:
                case IDOK:
                    // The password goes into the state before the dialog ends, so it is in place
                    // when run_password_dialog returns 1.
                    take_password(dialog);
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

// Gives 1 after OK and 0 after Cancel, Escape or the close box; extract() stops on 0.
int run_password_dialog(HWND owner) {
    return int(DialogBoxParamA(g_extractor.instance, MAKEINTRESOURCEA(IDD_PASSWORD), owner, password_dialog, 0));
}

}  // namespace morvanta
