/*
 * Shows a modal About box whose controls, texts and callbacks come from the caller's AboutBox. A
 * pointer to that structure goes in as the creation parameter and is kept in DWLP_USER for later
 * messages; it stays valid because the modal call returns only after the box has closed.
 */
#include <windows.h>
#include <shellapi.h>

#include "platform/win32/dialogs.h"

namespace morvanta {
namespace {

INT_PTR CALLBACK about_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    // Null for messages that come before WM_INITDIALOG, such as WM_SETFONT, hence the checks
    // below.
    const AboutBox *box = reinterpret_cast<const AboutBox *>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrA(dialog, DWLP_USER, lparam);
            box = reinterpret_cast<const AboutBox *>(lparam);
            if (box->open) box->open(dialog);
            if (box->text_id) SetDlgItemTextA(dialog, box->text_id, box->text);
            // TRUE lets the system focus the first control itself.
            if (!box->focus_id) return TRUE;
            SetFocus(GetDlgItem(dialog, box->focus_id));
            return FALSE;  // the focus is set
        case WM_DESTROY:
            if (box && box->close) box->close(dialog);
            return FALSE;
        case WM_COMMAND: {
            if (!box) break;
            const int id = LOWORD(wparam);
            if (box->homepage_id && id == box->homepage_id) {
                ShellExecuteA(dialog, "open", box->homepage, nullptr, nullptr, SW_SHOWNORMAL);
                return TRUE;
            }
            // The close box ends up here too: the default handling of WM_CLOSE sends IDCANCEL.
            if (id == box->ok_id || id == IDOK || id == IDCANCEL) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            break;
        }
    }
    return FALSE;
}

}  // namespace

void show_about_box(HINSTANCE instance, HWND owner, const AboutBox &box) {
    DialogBoxParamA(instance, MAKEINTRESOURCEA(box.template_id), owner, about_proc, reinterpret_cast<LPARAM>(&box));
}

}  // namespace morvanta
