// Small pieces that the advanced dialogs share: a control's text, the file
// chooser of a path field, the "*" button's menu, the help page and the Reset
// question.
#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

#include <cstring>
#include <string>
#include <vector>

#include "package/constants.h"
#include "platform/message_box_host_win32.h"
#include "splitter/splitter_dialogs.h"

namespace morvanta {

std::string dialog_text(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    std::vector<char> text(size_t(GetWindowTextLengthA(control)) + 1);
    GetWindowTextA(control, text.data(), int(text.size()));
    return text.data();
}

void choose_file_for_field(HWND dialog, int field, const char *title, const char *filter) {
    char file[kMaxPath + 1] = {};
    std::strncpy(file, dialog_text(dialog, field).c_str(), kMaxPath);  // the chooser opens on the current file
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrTitle = title;
    ofn.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY;
    if (GetOpenFileNameA(&ofn)) SetDlgItemTextA(dialog, field, file);
}

int track_button_menu(HINSTANCE instance, HWND dialog, int button, int menu) {
    HMENU resource = LoadMenuA(instance, MAKEINTRESOURCEA(menu));
    if (!resource) return 0;
    RECT corner;
    GetWindowRect(GetDlgItem(dialog, button), &corner);
    int command = int(TrackPopupMenu(GetSubMenu(resource, 0), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD,
                                     corner.right, corner.top, 0, dialog, nullptr));
    DestroyMenu(resource);
    return command;
}

void open_help_page(HWND owner, const PackageSettings &settings, const char *page) {
    std::string path = settings.programFolder + "Help\\" + page;
    ShellExecuteA(owner, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

bool confirm_reset(HWND owner) {
    return MessageBoxA(owner,
                       "This will reset all the settings on this screen to their default values.\n"
                       "Do you want to countinue?",
                       "Morvanta", MB_OKCANCEL | message_box_flags(BoxIcon::Question, BoxModality::Task)) == IDOK;
}

}  // namespace morvanta
