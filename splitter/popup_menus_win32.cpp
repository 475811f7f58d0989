// The pop-up menus of the "*" buttons: each opens at the top-right corner of
// its button, and the chosen item appends a special sequence to the button's
// field or sets the volume size.
#include <string>

#include "splitter/main_window_model.h"
#include "splitter/resource_ids.h"
#include "splitter/splitter_dialogs.h"
#include "splitter/splitter_windows.h"

namespace morvanta {
namespace {

struct MenuButton {
    int button;
    PopupMenu menu;
    std::string PackageSettings::*field;  // null for the size menu
};

const MenuButton kButtons[] = {
    {IDC_EXTRACT_PATH_MENU, PopupMenu::ExtractPathSpecials, &PackageSettings::defExtractPath},
    {IDC_FIRST_RULE_MENU, PopupMenu::NamingSpecials, &PackageSettings::firstVolumeFormat},
    {IDC_FIRST_EXTENSION_MENU, PopupMenu::NamingSpecials, &PackageSettings::firstVolumeFormatExt},
    {IDC_NEXT_RULE_MENU, PopupMenu::NamingSpecials, &PackageSettings::nextVolumeFormat},
    {IDC_NEXT_EXTENSION_MENU, PopupMenu::NamingSpecials, &PackageSettings::nextVolumeFormatExt},
    {IDC_VOLUME_SIZE_MENU, PopupMenu::VolumeSizes, nullptr},
};

}  // namespace

void run_popup_menu(HWND dialog, int button) {
    const MenuButton *entry = nullptr;
    for (const MenuButton &b : kButtons)
        if (b.button == button) entry = &b;
    if (!entry) return;
    read_back_controls(dialog);
    int command = track_button_menu(splitter_of(dialog).instance, dialog, button, int(entry->menu));
    if (command == 0) return;  // dismissed: nothing changes
    PackageSettings &s = splitter_of(dialog).settings;
    MenuAction action = menu_action(entry->menu, command);
    if (action.known) {
        uint32_t number = action.question == NumberQuestion::None ? 1 : ask_number(splitter_of(dialog).instance, dialog, action.question);
        if (number != 0) {
            if (!entry->field) {
                s.maxVolumeSize = menu_size(action, number);
            } else {
                std::string insertion = action.insertion;
                if (action.question != NumberQuestion::None) insertion += std::to_string(number);
                if (!append_to_field(&(s.*entry->field), insertion)) MessageBeep(MB_OK);  // the field is full
            }
        }
    }
    refresh_controls(dialog);
}

}  // namespace morvanta
