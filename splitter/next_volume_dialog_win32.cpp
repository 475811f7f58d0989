// "Every Next Volume Advanced Properties" (template 141): the message shown
// when a next volume is run, and the next volumes' custom stub.
#include <windows.h>

#include "platform/win32/controls.h"
#include "splitter/advanced_dialogs_model.h"
#include "splitter/chosen_file_check_win32.h"
#include "splitter/resource_ids.h"
#include "splitter/splitter_dialogs.h"

namespace morvanta {
namespace {

const char kHelpPage[] = "every_next_volume_properties.htm";

// Fills the fields both at the start and after a reset, each time from the settings.
void show_fields(HWND dialog, const NextVolumeFields &f) {
    SetDlgItemTextA(dialog, IDC_NEXT_VOLUME_MESSAGE, f.message.c_str());
    SetDlgItemTextA(dialog, IDC_CUSTOM_STUB, f.custom_stub.c_str());
}

// The settings the dialog edits are its DWLP_USER.
INT_PTR CALLBACK next_volume_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
        // Stored first, because every later message finds the settings through this pointer.
        SetWindowLongPtrA(dialog, DWLP_USER, lparam);
        show_fields(dialog, next_volume_fields(*reinterpret_cast<PackageSettings *>(lparam)));
        create_next_volume_tooltips(dialog);
        return TRUE;
    }
    auto *settings = reinterpret_cast<PackageSettings *>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (!settings) return FALSE;  // messages that come before WM_INITDIALOG
    switch (message) {
        case WM_HELP:  // F1
            open_help_page(dialog, *settings, kHelpPage);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case IDC_BROWSE_CUSTOM_STUB:
                    choose_stub_for_field(dialog, IDC_CUSTOM_STUB);
                    return TRUE;
                case IDC_DIALOG_HELP: open_help_page(dialog, *settings, kHelpPage); return TRUE;
                case IDC_DIALOG_RESET:
                    // The reset changes the settings at once, not at OK, so cancelling afterwards
                    // does not bring the old values back. The fields are then filled again, or OK
                    // would write the old texts over the defaults.
                    if (confirm_reset(dialog)) {
                        reset_next_volume_settings(settings);
                        show_fields(dialog, next_volume_fields(*settings));
                    }
                    return TRUE;
                case IDC_DIALOG_OK:
                case IDOK:
                    // Edits reach the settings only here; both texts are read while the controls
                    // still exist.
                    take_next_volume_fields(
                        {control_text(dialog, IDC_NEXT_VOLUME_MESSAGE), control_text(dialog, IDC_CUSTOM_STUB)}, settings);
                    EndDialog(dialog, 0);
                    return TRUE;
                case IDC_DIALOG_CANCEL:
                // Escape and the close box arrive as IDCANCEL and drop what was typed.
                case IDCANCEL: EndDialog(dialog, 0); return TRUE;
            }
            break;
    }
    // FALSE leaves the message to the dialog manager's default handling.
    return FALSE;
}

}  // namespace

// The dialog is modal, so settings need to outlive only this call. Nothing tells the caller
// whether OK or Cancel closed it, so the caller refreshes its window either way.
void run_next_volume_dialog(HINSTANCE instance, HWND owner, PackageSettings *settings) {
    DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_NEXT_VOLUME), owner, next_volume_proc,
                    reinterpret_cast<LPARAM>(settings));
}

}  // namespace morvanta
