// "First Volume Advanced Properties" (template 115): the leftside picture
// files, the extractor window's caption, description and about texts with
// their "*" menus and previews, and the first volume's custom stub. The
// caption reaches the settings while it is typed; the rest waits for OK.
#include <windows.h>

#include "platform/message_box_host_win32.h"
#include "platform/win32/controls.h"
#include "splitter/advanced_dialogs_model.h"
#include "splitter/chosen_file_check_win32.h"
#include "splitter/resource_ids.h"
#include "splitter/splitter_dialogs.h"

namespace morvanta {
namespace {

const char kBitmapFilter[] = "Bitmap Files (*.bmp)\0*.bmp\0";
const int kExtractPathSpecialsMenu = IDM_EXTRACT_PATH_SPECIALS;

// An open dialog and what it edits; the dialog holds it (DWLP_USER).
struct FirstVolumeDialog {
    HINSTANCE instance;
    PackageSettings *settings;
    HWND window;
    bool writing_preview;  // the preview is being written: caption changes are not tracked
};

// The caption field's text becomes the setting at once, and the preview follows.
void track_caption(FirstVolumeDialog &d, HWND dialog) {
    if (d.writing_preview) return;
    PackageSettings &s = *d.settings;
    s.windowCaptionText = control_text(dialog, IDC_CAPTION);
    const Host host = window_host(&d.window);
    d.writing_preview = true;
    SetDlgItemTextA(dialog, IDC_CAPTION_PREVIEW, caption_preview(s, &host).c_str());
    d.writing_preview = false;
}

void show_fields(HWND dialog, const FirstVolumeFields &f) {
    SetDlgItemTextA(dialog, IDC_CAPTION, f.caption.c_str());  // tracked like a typed caption
    SetDlgItemTextA(dialog, IDC_IMAGE_PATH, f.image_path.c_str());
    SetDlgItemTextA(dialog, IDC_MASK_PATH, f.mask_path.c_str());
    SetDlgItemTextA(dialog, IDC_DESCRIPTION, f.description.c_str());
    SetDlgItemTextA(dialog, IDC_ABOUT_TEXT, f.about_text.c_str());
    SetDlgItemTextA(dialog, IDC_CUSTOM_STUB, f.custom_stub.c_str());
}

// A "*" button: the chosen sequence goes at the end of its field's text.
void insert_special(HINSTANCE instance, HWND dialog, int button, int field) {
    int command = track_button_menu(instance, dialog, button, kExtractPathSpecialsMenu);
    MenuAction action = menu_action(PopupMenu::ExtractPathSpecials, command);
    if (command == 0 || !action.known) return;
    SetDlgItemTextA(dialog, field, (control_text(dialog, field) + action.insertion).c_str());
    if (field != IDC_CAPTION) {
        HWND edit = GetDlgItem(dialog, field);
        SendMessageA(edit, EM_LINESCROLL, 0, SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
    }
}

void take_fields(HWND dialog, PackageSettings *settings) {
    FirstVolumeFields f;
    f.image_path = control_text(dialog, IDC_IMAGE_PATH);
    f.mask_path = control_text(dialog, IDC_MASK_PATH);
    f.caption = control_text(dialog, IDC_CAPTION);
    f.description = control_text(dialog, IDC_DESCRIPTION);
    f.about_text = control_text(dialog, IDC_ABOUT_TEXT);
    f.custom_stub = control_text(dialog, IDC_CUSTOM_STUB);
    take_first_volume_fields(f, settings);
}

bool on_command(FirstVolumeDialog &d, HWND dialog, int id, int code) {
    switch (id) {
        case IDC_BROWSE_IMAGE: choose_file_for_field(dialog, IDC_IMAGE_PATH, "Choose a Bitmap", kBitmapFilter); break;
        case IDC_BROWSE_MASK: choose_file_for_field(dialog, IDC_MASK_PATH, "Choose a Mask", kBitmapFilter); break;
        case IDC_BROWSE_CUSTOM_STUB:
            choose_stub_for_field(dialog, IDC_CUSTOM_STUB);
            break;
        case IDC_CAPTION_MENU: insert_special(d.instance, dialog, id, IDC_CAPTION); break;
        case IDC_DESCRIPTION_MENU: insert_special(d.instance, dialog, id, IDC_DESCRIPTION); break;
        case IDC_ABOUT_TEXT_MENU: insert_special(d.instance, dialog, id, IDC_ABOUT_TEXT); break;
        case IDC_PREVIEW_DESCRIPTION:
            run_text_preview(d.instance, dialog, TextPreview::Description, *d.settings,
                             control_text(dialog, IDC_DESCRIPTION).c_str());
            break;
        case IDC_PREVIEW_ABOUT_TEXT:
            run_text_preview(d.instance, dialog, TextPreview::AboutText, *d.settings,
                             control_text(dialog, IDC_ABOUT_TEXT).c_str());
            break;
        case IDC_DIALOG_HELP: open_help_page(dialog, *d.settings, "first_volume_properties.htm"); break;
        case IDC_DIALOG_RESET:
            if (!confirm_reset(dialog)) break;
            reset_first_volume_settings(d.settings);
            show_fields(dialog, first_volume_fields(*d.settings));
            break;
        case IDC_DIALOG_OK:
        case IDOK:
            take_fields(dialog, d.settings);
            EndDialog(dialog, 0);
            break;
        case IDC_DIALOG_CANCEL:
        case IDCANCEL: EndDialog(dialog, 0); break;
        default:
            // The caption follows every change of its field and every field left.
            if ((id == IDC_CAPTION && code == EN_CHANGE) || code == EN_KILLFOCUS) track_caption(d, dialog);
            return code == EN_CHANGE || code == EN_KILLFOCUS;
    }
    return true;
}

INT_PTR CALLBACK first_volume_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lparam);
        FirstVolumeDialog &d = *reinterpret_cast<FirstVolumeDialog *>(lparam);
        d.window = dialog;
        show_fields(dialog, first_volume_fields(*d.settings));
        create_first_volume_tooltips(dialog);
        return TRUE;
    }
    auto *d = reinterpret_cast<FirstVolumeDialog *>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (!d) return FALSE;  // messages that come before WM_INITDIALOG
    switch (message) {
        case WM_HELP:  // F1
            open_help_page(dialog, *d->settings, "first_volume_properties.htm");
            return TRUE;
        case WM_COMMAND: return on_command(*d, dialog, LOWORD(wparam), HIWORD(wparam));
    }
    return FALSE;
}

}  // namespace

void run_first_volume_dialog(HINSTANCE instance, HWND owner, PackageSettings *settings) {
    FirstVolumeDialog dialog = {instance, settings, nullptr, false};
    DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_FIRST_VOLUME), owner, first_volume_proc,
                    reinterpret_cast<LPARAM>(&dialog));
}

}  // namespace morvanta
