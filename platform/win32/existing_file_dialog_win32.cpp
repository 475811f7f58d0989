/*
 * Asks what to do about a file that already exists and turns the button pressed into an
 * OverwriteChoice. The question's data sits on the asking function's stack and reaches the dialog
 * procedure through DWLP_USER. The procedure fills the controls on opening and later ends the
 * dialog with the choice as its result, which the asking function maps back, taking any other
 * value as Cancel.
 */
#include <windows.h>

#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/stack_guard_win32.h"

namespace morvanta {
namespace {

// Borrowed pointers only: they need to last just as long as the modal call.
struct FileQuestion {
    const ExistingFileDialog *dialog;
    const char *file_name;
    bool skip_offered;
};

// Appends text to buffer (size chars), cut short rather than overrun.
void append(char *buffer, int size, const char *text) {
    int length = lstrlenA(buffer);
    // The limit of lstrcpynA counts the terminating zero: with size 10 and length 7, at most two
    // characters and the zero are added. A full buffer is left as it is.
    if (length < size - 1) lstrcpynA(buffer + length, text, size - length);
}

MORVANTA_STACK_CHECKED INT_PTR CALLBACK existing_file_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    const FileQuestion *q = reinterpret_cast<const FileQuestion *>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongPtrA(dialog, DWLP_USER, lparam);
            q = reinterpret_cast<const FileQuestion *>(lparam);
            const ExistingFileDialog &d = *q->dialog;
            SendMessageA(GetDlgItem(dialog, d.icon_id), STM_SETICON, reinterpret_cast<WPARAM>(LoadIcon(nullptr, IDI_QUESTION)),
                                0);
            // Has to start out empty, since append measures the text already there to find where
            // to write.
            char text[2 * MAX_PATH + 128] = {};
            append(text, sizeof text, d.text_before);
            append(text, sizeof text, q->file_name);
            append(text, sizeof text, d.text_after);
            // A long name is shortened so that the question stays whole.
            set_fitting_text(dialog, d.text_id, text);
            EnableWindow(GetDlgItem(dialog, d.skip_id), q->skip_offered);
            // The focus goes to the default button, so Enter never replaces a file.
            SetFocus(GetDlgItem(dialog, d.cancel_id));
            // FALSE keeps the focus set above; TRUE would let the system move it to the first
            // control.
            return FALSE;
        }
        case WM_COMMAND: {
            if (!q) return FALSE;
            const ExistingFileDialog &d = *q->dialog;
            const int id = LOWORD(wparam);
            OverwriteChoice answer;
            // Escape arrives as IDCANCEL. A template whose cancel_id is IDCANCEL itself therefore
            // answers Cancel on Escape even when escape_cancels is false.
            if (id == d.yes_id) answer = OverwriteChoice::Yes;
            else if (id == d.yes_to_all_id) answer = OverwriteChoice::YesToAll;
            else if (id == d.skip_id) answer = OverwriteChoice::Skip;
            else if (id == d.cancel_id || (id == IDCANCEL && d.escape_cancels)) answer = OverwriteChoice::Cancel;
            else return id == IDCANCEL;  // Escape, where it does nothing
            EndDialog(dialog, INT_PTR(answer));
            return TRUE;
        }
        // Answered here because the default handling would turn it into IDCANCEL, which does
        // nothing when escape_cancels is false.
        case WM_CLOSE:
            EndDialog(dialog, INT_PTR(OverwriteChoice::Cancel));
            return TRUE;
    }
    return FALSE;
}

}  // namespace

OverwriteChoice ask_existing_file(HINSTANCE instance, HWND owner, const ExistingFileDialog &dialog,
                                  const char *file_name, bool skip_offered) {
    FileQuestion q = {&dialog, file_name, skip_offered};
    INT_PTR answer = DialogBoxParamA(instance, MAKEINTRESOURCEA(dialog.template_id), owner, existing_file_proc,
                                     reinterpret_cast<LPARAM>(&q));
    // Matched value by value instead of cast, because DialogBoxParamA returns -1 when it cannot
    // create the dialog.
    switch (answer) {
        case INT_PTR(OverwriteChoice::Yes): return OverwriteChoice::Yes;
        case INT_PTR(OverwriteChoice::YesToAll): return OverwriteChoice::YesToAll;
        case INT_PTR(OverwriteChoice::Skip): return OverwriteChoice::Skip;
        default: return OverwriteChoice::Cancel;  // the dialog could not be shown either
    }
}

}  // namespace morvanta
