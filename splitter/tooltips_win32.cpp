// The tooltips of the main window and the two advanced dialogs: one topmost
// tooltip window each, a tool per control numbered from 0 in table order,
// following the mouse by subclassing the control.
#include "platform/win32/controls.h"
#include "splitter/splitter_dialogs.h"

namespace morvanta {
namespace {

const char kSpecialTip[] = "Add a special character that will be substituted with some system-defined string";
const char kResetTip[] = "Return all the settings on this screen to their original (default) values";

// By control id; the extension fields and their "*" buttons have no tip.
const Tooltip kMainWindowTips[] = {
    {1027, "Path to the file that will be splitted"},
    {1028, "Choose a file that will be splitted"},
    {1029, "Path to the folder where splitted volumes (pieces) of the package will be placed"},
    {1030, "Choose a folder where splitted volumes (pieces) of the package will be placed"},
    {1052, "Name of this package"},
    {1031, "Path that will be set as default for the package extraction"},
    {1032, kSpecialTip},
    {1060, "This is how the path to extract will look"},
    {1034, "Rule for naming the first volume of the package"},
    {1035, kSpecialTip},
    {1061, "This is how the first volume name will look"},
    {1036, "Extract content of the ZIP file after welding of the volumes"},
    {1033, "Make the first volume of the package executable"},
    {1050, "Make the first volume of the package a pseudo ZIP file"},
    {1037, "Advanced options for the first volume"},
    {1042, "Rule for naming an every next volume of the package"},
    {1043, kSpecialTip},
    {1062, "This is how the second volume name will look"},
    {1041, "Make an every next volume of the package executable"},
    {1053, "Make an every next volume of the package a pseudo ZIP file"},
    {1038, "Advanced options for an every next volume"},
    {1049, "Encrypt the package"},
    {1045, "Password for encryption (longer password gives stronger encryption)"},
    {1044, "Maximum volume size (usually corresponds to media size)"},
    {1051, "Set maximum volume size to the value which gives no long delay when starting the first volume"},
    {1047, "Number of the first volume of the package"},
    {1048, "Number of the first volume of the package"},
    {1081, "Show reference"},
    {1069, kResetTip},
    {1024, "Some information about Morvanta"},
    {1046, "Set maximum volume size for a floppy disk or specify the size in kilobytes or megabytes"},
    {1025, "Split the file"},
    {1026, "Get outta here"},
};

// Dialog 115; the caption preview, OK and Cancel have no tip.
const Tooltip kFirstVolumeTips[] = {
    {1042, "Path to the leftside image bitmap file"},
    {1028, "Choose a leftside image bitmap file"},
    {1029, "Path to the leftside image mask file"},
    {1030, "Choose a leftside image mask file"},
    {1043, "Caption text of the Extractor window"},
    {1032, kSpecialTip},
    {1033, "Text on the right side of the Extractor window (description)"},
    {1034, kSpecialTip},
    {1063, "Preview the text on the right side of the Extractor window"},
    {1036, "Text of the \"About\" box"},
    {1035, kSpecialTip},
    {1064, "Preview the \"About\" box"},
    {1086, "Path to the custom stub file"},
    {1087, "Choose a custom stub file"},
    {1081, "Show reference"},
    {1069, kResetTip},
};

// Dialog 141.
const Tooltip kNextVolumeTips[] = {
    {1056, "Message that is displayed when starting a next volume"},
    {1086, "Path to the custom stub file"},
    {1087, "Choose a custom stub file"},
    {1081, "Show reference"},
    {1069, kResetTip},
};

}  // namespace

void create_main_window_tooltips(HWND window) { create_tooltips(window, kMainWindowTips); }
void create_first_volume_tooltips(HWND dialog) { create_tooltips(dialog, kFirstVolumeTips); }
void create_next_volume_tooltips(HWND dialog) { create_tooltips(dialog, kNextVolumeTips); }

}  // namespace morvanta
