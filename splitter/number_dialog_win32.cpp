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
// dialog's own result on 32-bit Windows).
struct NumberAsk {
    NumberQuestion question;
    NumberDialogLayout layout;
    uint32_t number;
};
NumberAsk *g_ask = nullptr;

INT_PTR CALLBACK number_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            const NumberDialogLayout &layout = g_ask->layout;
            SendDlgItemMessageA(dialog, IDC_NUMBER_ARROWS, UDM_SETRANGE32, WPARAM(layout.low), LPARAM(layout.high));
            SetDlgItemTextA(dialog, IDC_NUMBER, layout.start);
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case IDC_DIALOG_OK:
                case IDOK: {
                    char text[256] = {};
                    GetDlgItemTextA(dialog, IDC_NUMBER, text, sizeof text);
                    const uint32_t number = number_dialog_result(text);
                    if (!number_dialog_takes(g_ask->question, number)) {
                        // Refused, not turned into a rule that says something else.
                        MessageBeep(MB_ICONWARNING);
                        HWND field = GetDlgItem(dialog, IDC_NUMBER);
                        SetFocus(field);
                        SendMessageA(field, EM_SETSEL, 0, -1);
                        return TRUE;
                    }
                    g_ask->number = number;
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
    g_ask = &ask;
    DialogBoxParamA(instance, MAKEINTRESOURCEA(ask.layout.template_id), owner, number_proc, 0);
    g_ask = nullptr;
    return ask.number;
}

}  // namespace morvanta
