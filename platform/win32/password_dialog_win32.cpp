/*
 * Asks for a password in a modal dialog and hands the field's text over as an allocated string.
 * Request and result share one structure on the asking function's stack, found through DWLP_USER.
 * Confirming stores the text there before ending the dialog with 1; cancelling ends it with 0 and
 * leaves the pointer null.
 */
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/box_texts.h"

namespace morvanta {
namespace {

struct PasswordRun {
    const PasswordDialog *dialog;
    char *password;
};

INT_PTR CALLBACK password_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    PasswordRun *run = reinterpret_cast<PasswordRun *>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrA(dialog, DWLP_USER, lparam);
            return TRUE;
        case WM_COMMAND: {
            if (!run) break;
            const int id = LOWORD(wparam);
            if (id == run->dialog->ok_id || id == IDOK) {
                // The old password goes whatever the new one is.
                run->password = control_text_copy(dialog, run->dialog->field_id);
                // An empty field still gives an allocated empty string, so null here means that
                // memory ran out.
                if (!run->password) {
                    MessageBoxA(dialog, kMemoryProblemText, run->dialog->caption, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
                    ExitProcess(UINT(-1));
                }
                EndDialog(dialog, 1);
                return TRUE;
            }
            if (id == run->dialog->cancel_id || id == IDCANCEL) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            break;
        }
    }
    return FALSE;
}

}  // namespace

bool ask_password(HINSTANCE instance, HWND owner, const PasswordDialog &dialog, char **password) {
    PasswordRun run = {&dialog, nullptr};
    INT_PTR answer = DialogBoxParamA(instance, MAKEINTRESOURCEA(dialog.template_id), owner, password_proc,
                                     reinterpret_cast<LPARAM>(&run));
    *password = run.password;
    // A dialog that could not be created returns -1 and counts as not confirmed, with *password
    // null.
    return answer == 1 && run.password;
}

}  // namespace morvanta
