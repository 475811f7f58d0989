// The existing-file dialog (template 102): asked from the split worker,
// owned by the progress dialog.
#include <string>

#include "splitter/resource_ids.h"
#include "splitter/work_dialogs.h"

namespace morvanta {
namespace {

struct Question {
    const char *file_name;
    bool skip_offered;
};

INT_PTR CALLBACK existing_file_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: {
            const Question *q = reinterpret_cast<const Question *>(lparam);
            SendDlgItemMessageA(dialog, IDC_EXISTING_ICON, STM_SETICON,
                                reinterpret_cast<WPARAM>(LoadIcon(nullptr, IDI_QUESTION)), 0);
            std::string text = std::string("The file \"") + q->file_name + "\" already exists. Overwrite it?";
            SetDlgItemTextA(dialog, IDC_EXISTING_TEXT, text.c_str());
            EnableWindow(GetDlgItem(dialog, IDC_EXISTING_SKIP), q->skip_offered);
            // The focus goes to the default button, so Enter never replaces a file.
            SetFocus(GetDlgItem(dialog, IDC_EXISTING_CANCEL));
            return FALSE;
        }
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case IDC_EXISTING_YES: EndDialog(dialog, INT_PTR(OverwriteChoice::Yes)); return TRUE;
                case IDC_EXISTING_YES_TO_ALL: EndDialog(dialog, INT_PTR(OverwriteChoice::YesToAll)); return TRUE;
                case IDC_EXISTING_SKIP: EndDialog(dialog, INT_PTR(OverwriteChoice::Skip)); return TRUE;
                case IDC_EXISTING_CANCEL: EndDialog(dialog, INT_PTR(OverwriteChoice::Cancel)); return TRUE;
                case IDCANCEL: return TRUE;  // the Escape key does nothing here
            }
            return FALSE;
        case WM_CLOSE:
            EndDialog(dialog, INT_PTR(OverwriteChoice::Cancel));
            return TRUE;
    }
    return FALSE;
}

}  // namespace

OverwriteChoice ask_existing_file(HINSTANCE instance, HWND owner, const char *file_name, bool skip_offered) {
    Question q{file_name, skip_offered};
    INT_PTR answer = DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_EXISTING_FILE), owner, existing_file_proc,
                                     reinterpret_cast<LPARAM>(&q));
    switch (answer) {
        case INT_PTR(OverwriteChoice::Yes): return OverwriteChoice::Yes;
        case INT_PTR(OverwriteChoice::YesToAll): return OverwriteChoice::YesToAll;
        case INT_PTR(OverwriteChoice::Skip): return OverwriteChoice::Skip;
        default: return OverwriteChoice::Cancel;  // the dialog could not be shown either
    }
}

}  // namespace morvanta
