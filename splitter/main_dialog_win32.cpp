// Morvanta's main window (template 101): every field of PackageSettings, the
// pop-up menus, the previews and the commands; Split hands over to the split
// engine, Exit saves the settings.
#include <windows.h>
#include <commctrl.h>

#include "package/constants.h"
#include "platform/message_box_host_win32.h"
#include "splitter/main_window_model.h"
#include "splitter/resource_ids.h"
#include "splitter/settings_model.h"
#include "splitter/settings_store.h"
#include "splitter/splitter_dialogs.h"
#include "splitter/splitter_windows.h"

namespace morvanta {
namespace {

// The edit fields that hold a text of at most 260 characters. The extract
// path takes whatever is typed or pasted, and Split names one too long.
const int kPathFields[] = {IDC_FIRST_RULE, IDC_FIRST_EXTENSION, IDC_NEXT_RULE, IDC_NEXT_EXTENSION};

void initialise(Splitter &splitter, HWND dialog) {
    splitter.main_window = dialog;
    HICON icon = LoadIconA(splitter.instance, MAKEINTRESOURCEA(IDI_MORVANTA));
    SetClassLongPtrA(dialog, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));  // every dialog of the program
    PackageSettings &s = splitter.settings;
    s.sourceFile.clear();
    s.outputFolder.clear();
    s.password.clear();
    s.encrypt = 0;
    s.packageName.clear();
    splitter.controls_ready = false;
    const Host host = window_host(&splitter.main_window);
    load_settings(&s, &host);
    SendDlgItemMessageA(dialog, IDC_FIRST_NUMBER_ARROWS, UDM_SETRANGE32, 0, 9999);
    create_main_window_tooltips(dialog);
    for (int id : kPathFields) SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, kMaxPath, 0);
    splitter.controls_ready = true;
    refresh_controls(dialog);
    // The source file dialog comes before the window shows.
    browse_source_file(dialog);
}

void open_help(HWND dialog) { open_help_page(dialog, splitter_of(dialog).settings, "package_properties.htm"); }

void reset(HWND dialog) {
    Splitter &splitter = splitter_of(dialog);
    if (!confirm_reset(dialog)) return;
    reset_main_screen_settings(&splitter.settings);
    refresh_controls(dialog);
}

void exit_window(HWND dialog) {
    Splitter &splitter = splitter_of(dialog);
    read_back_controls(dialog);
    const Host host = window_host(&splitter.main_window);
    save_settings(splitter.settings, &host);
    EndDialog(dialog, 0);
}

// A check box of a pair: clears its partner, then reads back and refreshes.
void stub_box_clicked(HWND dialog, int partner) {
    CheckDlgButton(dialog, partner, BST_UNCHECKED);
    read_back_controls(dialog);
    refresh_controls(dialog);
}

// An advanced dialog, between a read back and a refresh.
void advanced_dialog(HWND dialog, int button) {
    Splitter &splitter = splitter_of(dialog);
    read_back_controls(dialog);
    if (button == IDC_FIRST_ADVANCED) run_first_volume_dialog(splitter.instance, dialog, &splitter.settings);
    else run_next_volume_dialog(splitter.instance, dialog, &splitter.settings);
    refresh_controls(dialog);
}

bool handle_edit_notification(HWND dialog, WORD code) {
    if (code == EN_KILLFOCUS) {
        read_back_controls(dialog);
        refresh_controls(dialog);
        return true;
    }
    if (code == EN_CHANGE) {
        if (splitter_of(dialog).controls_ready) {
            read_back_controls(dialog);
            update_previews(dialog);
        }
        return true;
    }
    return false;
}

void command(HWND dialog, int id) {
    switch (id) {
        case IDC_BROWSE_SOURCE: browse_source_file(dialog); break;
        case IDC_BROWSE_OUTPUT: browse_output_folder(dialog); break;
        case IDC_EXTRACT_PATH_MENU:
        case IDC_FIRST_RULE_MENU:
        case IDC_FIRST_EXTENSION_MENU:
        case IDC_NEXT_RULE_MENU:
        case IDC_NEXT_EXTENSION_MENU:
        case IDC_VOLUME_SIZE_MENU: run_popup_menu(dialog, id); break;
        case IDC_FIRST_EXECUTABLE: stub_box_clicked(dialog, IDC_FIRST_CUSTOM); break;
        case IDC_FIRST_CUSTOM: stub_box_clicked(dialog, IDC_FIRST_EXECUTABLE); break;
        case IDC_NEXT_EXECUTABLE: stub_box_clicked(dialog, IDC_NEXT_CUSTOM); break;
        case IDC_NEXT_CUSTOM: stub_box_clicked(dialog, IDC_NEXT_EXECUTABLE); break;
        case IDC_ENCRYPT:
            read_back_controls(dialog);
            refresh_controls(dialog);
            break;
        case IDC_RECOMMENDED_SIZE:
            read_back_controls(dialog);
            toggle_recommended_size(&splitter_of(dialog).settings, &splitter_of(dialog).saved_volume_size,
                                    IsDlgButtonChecked(dialog, IDC_RECOMMENDED_SIZE) == BST_CHECKED);
            refresh_controls(dialog);
            break;
        case IDC_AUTO_EXTRACT: break;  // taken at the next read back
        case IDC_FIRST_ADVANCED:
        case IDC_NEXT_ADVANCED: advanced_dialog(dialog, id); break;
        case IDC_SPLIT: split_from_window(dialog); break;
        case IDC_RESET: reset(dialog); break;
        case IDC_HELP_BUTTON: open_help(dialog); break;
        case IDC_ABOUT: run_about_box(splitter_of(dialog).instance, dialog); break;
        case IDC_EXIT:
        case IDCANCEL: exit_window(dialog); break;  // Exit, Escape and the close box
    }
}

INT_PTR CALLBACK main_dialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != WM_INITDIALOG && !GetWindowLongPtrA(dialog, DWLP_USER))
        return FALSE;  // messages that come before WM_INITDIALOG
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrA(dialog, DWLP_USER, lparam);
            DragAcceptFiles(dialog, TRUE);
            initialise(*reinterpret_cast<Splitter *>(lparam), dialog);
            return TRUE;
        case WM_DROPFILES:
            drop_source_file(dialog, reinterpret_cast<HDROP>(wparam));
            return TRUE;
        case WM_HELP:  // F1 anywhere in the window
            open_help(dialog);
            return TRUE;
        case WM_COMMAND:
            if (handle_edit_notification(dialog, HIWORD(wparam))) return TRUE;
            if (HIWORD(wparam) <= 1) command(dialog, LOWORD(wparam));  // clicks and keys, not other notifications
            return TRUE;
    }
    return FALSE;
}

}  // namespace

int show_box(HWND owner, const char *text, BoxIcon icon, BoxModality modality, UINT buttons) {
    return MessageBoxA(owner, text, "Morvanta", buttons | message_box_flags(icon, modality));
}

Splitter &splitter_of(HWND main_window) {
    return *reinterpret_cast<Splitter *>(GetWindowLongPtrA(main_window, DWLP_USER));
}

void run_main_dialog(Splitter &splitter) {
    DialogBoxParamA(splitter.instance, MAKEINTRESOURCEA(IDD_MAIN), nullptr, main_dialog,
                    reinterpret_cast<LPARAM>(&splitter));
}

}  // namespace morvanta
