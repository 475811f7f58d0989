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

// The one dialog open at a time, and what it edits.
struct FirstVolumeDialog {
    HINSTANCE instance;
    PackageSettings *settings;
    HWND window;
    bool writing_preview;  // the preview is being written: caption changes are not tracked
};
FirstVolumeDialog g_dialog;

// The caption field's text becomes the setting at once, and the preview follows.
void track_caption(HWND dialog) {
    if (g_dialog.writing_preview) return;
    PackageSettings &s = *g_dialog.settings;
    s.windowCaptionText = control_text(dialog, IDC_CAPTION);
    const Host host = window_host(&g_dialog.window);
    g_dialog.writing_preview = true;
    SetDlgItemTextA(dialog, IDC_CAPTION_PREVIEW, caption_preview(s, &host).c_str());
    g_dialog.writing_preview = false;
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
void insert_special(HWND dialog, int button, int field) {
    int command = track_button_menu(g_dialog.instance, dialog, button, kExtractPathSpecialsMenu);
    MenuAction action = menu_action(PopupMenu::ExtractPathSpecials, command);
    if (command == 0 || !action.known) return;
    SetDlgItemTextA(dialog, field, (control_text(dialog, field) + action.insertion).c_str());
    if (field != IDC_CAPTION) {
        HWND edit = GetDlgItem(dialog, field);
        SendMessageA(edit, EM_LINESCROLL, 0, SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
    }
}

void take_fields(HWND dialog) {
    FirstVolumeFields f;
    f.image_path = control_text(dialog, IDC_IMAGE_PATH);
    f.mask_path = control_text(dialog, IDC_MASK_PATH);
    f.caption = control_text(dialog, IDC_CAPTION);
    f.description = control_text(dialog, IDC_DESCRIPTION);
    f.about_text = control_text(dialog, IDC_ABOUT_TEXT);
    f.custom_stub = control_text(dialog, IDC_CUSTOM_STUB);
    take_first_volume_fields(f, g_dialog.settings);
}

bool on_command(HWND dialog, int id, int code) {
    switch (id) {
        case IDC_BROWSE_IMAGE: choose_file_for_field(dialog, IDC_IMAGE_PATH, "Choose a Bitmap", kBitmapFilter); break;
        case IDC_BROWSE_MASK: choose_file_for_field(dialog, IDC_MASK_PATH, "Choose a Mask", kBitmapFilter); break;
        case IDC_BROWSE_CUSTOM_STUB:
            choose_stub_for_field(dialog, IDC_CUSTOM_STUB);
            break;
        case IDC_CAPTION_MENU: insert_special(dialog, id, IDC_CAPTION); break;
        case IDC_DESCRIPTION_MENU: insert_special(dialog, id, IDC_DESCRIPTION); break;
        case IDC_ABOUT_TEXT_MENU: insert_special(dialog, id, IDC_ABOUT_TEXT); break;
        case IDC_PREVIEW_DESCRIPTION:
            run_text_preview(g_dialog.instance, dialog, TextPreview::Description, *g_dialog.settings,
                             control_text(dialog, IDC_DESCRIPTION).c_str());
            break;
        case IDC_PREVIEW_ABOUT_TEXT:
            run_text_preview(g_dialog.instance, dialog, TextPreview::AboutText, *g_dialog.settings,
                             control_text(dialog, IDC_ABOUT_TEXT).c_str());
            break;
        case IDC_DIALOG_HELP: open_help_page(dialog, *g_dialog.settings, "first_volume_properties.htm"); break;
        case IDC_DIALOG_RESET:
            if (!confirm_reset(dialog)) break;
            reset_first_volume_settings(g_dialog.settings);
            show_fields(dialog, first_volume_fields(*g_dialog.settings));
            break;
        case IDC_DIALOG_OK:
        case IDOK:
            take_fields(dialog);
            EndDialog(dialog, 0);
            break;
        case IDC_DIALOG_CANCEL:
        case IDCANCEL: EndDialog(dialog, 0); break;
        default:
            // The caption follows every change of its field and every field left.
            if ((id == IDC_CAPTION && code == EN_CHANGE) || code == EN_KILLFOCUS) track_caption(dialog);
            return code == EN_CHANGE || code == EN_KILLFOCUS;
    }
    return true;
}

INT_PTR CALLBACK first_volume_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            g_dialog.window = dialog;
            show_fields(dialog, first_volume_fields(*g_dialog.settings));
            create_first_volume_tooltips(dialog);
            return TRUE;
        case WM_HELP:  // F1
            open_help_page(dialog, *g_dialog.settings, "first_volume_properties.htm");
            return TRUE;
        case WM_COMMAND: return on_command(dialog, LOWORD(wparam), HIWORD(wparam));
    }
    return FALSE;
}

}  // namespace

void run_first_volume_dialog(HINSTANCE instance, HWND owner, PackageSettings *settings) {
    g_dialog = {instance, settings, nullptr, false};
    DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_FIRST_VOLUME), owner, first_volume_proc, 0);
}

}  // namespace morvanta
