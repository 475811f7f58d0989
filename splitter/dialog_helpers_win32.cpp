// Small pieces that the advanced dialogs and the main window share: the file
// chooser of a path field, the "*" button's menu, the help page and the Reset
// question.
#include <windows.h>

#include <cstring>

#include "package/constants.h"
#include "platform/message_box_host_win32.h"
#include "platform/stack_guard_win32.h"
#include "platform/win32/controls.h"
#include "splitter/chosen_file_check_win32.h"
#include "splitter/splitter_dialogs.h"

namespace morvanta {

MORVANTA_STACK_CHECKED void choose_file_for_field(HWND dialog, int field, const char *title, const char *filter) {
    char file[kMaxPath + 1] = {};
    std::strncpy(file, control_text(dialog, field).c_str(), kMaxPath);  // the chooser opens on the current file
    if (choose_file(dialog, FileChoice{GetOpenFileNameW, title, filter, &kChooserTexts}, file, sizeof file))
        SetDlgItemTextA(dialog, field, file);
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
    open_help_page(owner, settings.programFolder.c_str(), page);
}

bool confirm_reset(HWND owner) {
    return MessageBoxA(owner,
                       "This will reset all the settings on this screen to their default values.\n"
                       "Do you want to countinue?",
                       "Morvanta", MB_OKCANCEL | message_box_flags(BoxIcon::Question, BoxModality::Task)) == IDOK;
}

}  // namespace morvanta
