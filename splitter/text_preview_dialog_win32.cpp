// "Description Text Preview" (template 142) and "About Text Preview" (104):
// a designer text with its special sequences expanded as the extractor would,
// from a copy that lives only while the preview is open.
#include <windows.h>

#include <string>

#include "platform/message_box_host_win32.h"
#include "splitter/advanced_dialogs_model.h"
#include "splitter/resource_ids.h"
#include "splitter/splitter_dialogs.h"

namespace morvanta {
namespace {

struct Preview {
    TextPreview which;
    const PackageSettings *settings;
    std::string text;  // the copy to show
};

INT_PTR CALLBACK text_preview_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: {
            const Preview *p = reinterpret_cast<const Preview *>(lparam);
            const Host host = window_host(&dialog);
            int control = p->which == TextPreview::Description ? IDC_DESCRIPTION_PREVIEW_TEXT : IDC_ABOUT_PREVIEW_TEXT;
            SetDlgItemTextA(dialog, control, designer_text_preview(*p->settings, p->text, &host).c_str());
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case IDC_DIALOG_OK:
                case IDOK:
                case IDCANCEL: EndDialog(dialog, 0); return TRUE;
            }
            break;
    }
    return FALSE;
}

}  // namespace

void run_text_preview(HINSTANCE instance, HWND owner, TextPreview which, const PackageSettings &settings,
                      const char *text) {
    Preview preview{which, &settings, text};
    DialogBoxParamA(instance, MAKEINTRESOURCEA(int(which)), owner, text_preview_proc,
                    reinterpret_cast<LPARAM>(&preview));
}

}  // namespace morvanta
