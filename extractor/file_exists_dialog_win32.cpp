// The file-exists dialog (template 102) of ZIP mode: asked from the
// extraction worker, owned by the extraction dialog.
#include "extractor/extractor_windows.h"
#include "extractor/resource_ids.h"
#include "extractor/text_buffer.h"

namespace morvanta {
namespace {

INT_PTR CALLBACK file_exists_dialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: {
            SendDlgItemMessageA(dialog, IDC_EXISTS_ICON, STM_SETICON,
                                reinterpret_cast<WPARAM>(LoadIcon(nullptr, IDI_QUESTION)), 0);
            TextBuffer<kMaxPath + 64> text;
            text.add("The file \"").add(reinterpret_cast<const char *>(lparam)).add("\" already exists.\nOverwrite it?");
            SetDlgItemTextA(dialog, IDC_EXISTS_TEXT, text.c_str());
            // The focus goes to the default button, so Enter never replaces a file.
            SetFocus(GetDlgItem(dialog, IDC_EXISTS_CANCEL));
            return FALSE;
        }
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case IDC_EXISTS_YES: EndDialog(dialog, INT_PTR(OverwriteChoice::Yes)); return TRUE;
                case IDC_EXISTS_YES_TO_ALL: EndDialog(dialog, INT_PTR(OverwriteChoice::YesToAll)); return TRUE;
                case IDC_EXISTS_SKIP: EndDialog(dialog, INT_PTR(OverwriteChoice::Skip)); return TRUE;
                case IDC_EXISTS_CANCEL:
                case IDCANCEL:  // the close box too
                    EndDialog(dialog, INT_PTR(OverwriteChoice::Cancel));
                    return TRUE;
            }
            return FALSE;
    }
    return FALSE;
}

}  // namespace

OverwriteChoice ask_file_exists(HWND owner, const char *file_name) {
    INT_PTR answer = DialogBoxParamA(g_extractor.instance, MAKEINTRESOURCEA(IDD_FILE_EXISTS), owner,
                                     file_exists_dialog, reinterpret_cast<LPARAM>(file_name));
    switch (answer) {
        case INT_PTR(OverwriteChoice::Yes): return OverwriteChoice::Yes;
        case INT_PTR(OverwriteChoice::YesToAll): return OverwriteChoice::YesToAll;
        case INT_PTR(OverwriteChoice::Skip): return OverwriteChoice::Skip;
        default: return OverwriteChoice::Cancel;  // the dialog could not be shown either
    }
}

}  // namespace morvanta
