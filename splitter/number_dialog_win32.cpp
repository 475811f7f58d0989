// The number dialogs: "Leading Zeros" (template 140), "Size in KB's" (146)
// and "Size in MB's" (147). One procedure serves all three; the template and
// the arrows' range differ.
#include <windows.h>
#include <commctrl.h>

#include "splitter/advanced_dialogs_model.h"
#include "splitter/resource_ids.h"
#include "splitter/splitter_dialogs.h"

namespace morvanta {
namespace {

// The open dialog's range, and the number that OK takes (it may not fit the
// dialog's own result on 32-bit Windows); the dialog holds it (DWLP_USER).
struct NumberAsk {
    NumberQuestion question;
    NumberDialogLayout layout;
    uint32_t number;
};

INT_PTR CALLBACK number_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lparam);
        const NumberDialogLayout &layout = reinterpret_cast<NumberAsk *>(lparam)->layout;
        SendDlgItemMessageA(dialog, IDC_NUMBER_ARROWS, UDM_SETRANGE32, WPARAM(layout.low), LPARAM(layout.high));
        SetDlgItemTextA(dialog, IDC_NUMBER, layout.start);
        return TRUE;
    }
    auto *ask = reinterpret_cast<NumberAsk *>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (!ask) return FALSE;  // messages that come before WM_INITDIALOG
    switch (message) {
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case IDC_DIALOG_OK:
                case IDOK: {
                    char text[256] = {};
                    GetDlgItemTextA(dialog, IDC_NUMBER, text, sizeof text);
                    const uint32_t number = number_dialog_result(text);
                    if (!number_dialog_takes(ask->question, number)) {
                        // Refused, not turned into a rule that says something else.
                        MessageBeep(MB_ICONWARNING);
                        HWND field = GetDlgItem(dialog, IDC_NUMBER);
                        SetFocus(field);
                        SendMessageA(field, EM_SETSEL, 0, -1);
                        return TRUE;
                    }
                    ask->number = number;
                    EndDialog(dialog, 0);
                    return TRUE;
                }
                case IDCANCEL:  // the close box and Escape: nothing chosen
                    EndDialog(dialog, 0);
                    return TRUE;
            }
            break;
    }
    return FALSE;
}

}  // namespace

uint32_t ask_number(HINSTANCE instance, HWND owner, NumberQuestion question) {
    NumberAsk ask{question, number_dialog_layout(question), 0};
    DialogBoxParamA(instance, MAKEINTRESOURCEA(ask.layout.template_id), owner, number_proc,
                    reinterpret_cast<LPARAM>(&ask));
    return ask.number;
}

}  // namespace morvanta
