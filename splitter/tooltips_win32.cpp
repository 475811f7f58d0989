// The tooltips of the main window and the two advanced dialogs: one topmost
// tooltip window each, a tool per control numbered from 0 in table order,
// following the mouse by subclassing the control.
#include "platform/win32/controls.h"
#include "splitter/resource_ids.h"
#include "splitter/splitter_dialogs.h"

namespace morvanta {
namespace {

// One text serves six menu buttons: those of the extract path, the first rule and the next rule in
// the main window, and those of the caption, the description and the about text in the first
// volume's dialog. A change of wording here shows at all six, so it must stay true of each field.
const char kSpecialTip[] = "Add a special character that will be substituted with some system-defined string";
// The last row of both dialog tables and the IDC_RESET row of the main window share this text. It
// says "this screen" instead of naming a window, which keeps it right in all three places.
const char kResetTip[] = "Return all the settings on this screen to their original (default) values";

// By control id; the extension fields and their "*" buttons have no tip.
const Tooltip kMainWindowTips[] = {
    {IDC_SOURCE_FILE, "Path to the file that will be splitted"},
    {IDC_BROWSE_SOURCE, "Choose a file that will be splitted"},
    {IDC_OUTPUT_FOLDER, "Path to the folder where splitted volumes (pieces) of the package will be placed"},
    {IDC_BROWSE_OUTPUT, "Choose a folder where splitted volumes (pieces) of the package will be placed"},
    {IDC_PACKAGE_NAME, "Name of this package"},
    {IDC_EXTRACT_PATH, "Path that will be set as default for the package extraction"},
    {IDC_EXTRACT_PATH_MENU, kSpecialTip},
    {IDC_EXTRACT_PATH_PREVIEW, "This is how the path to extract will look"},
    {IDC_FIRST_RULE, "Rule for naming the first volume of the package"},
    {IDC_FIRST_RULE_MENU, kSpecialTip},
    {IDC_FIRST_PREVIEW, "This is how the first volume name will look"},
    {IDC_AUTO_EXTRACT, "Extract content of the ZIP file after welding of the volumes"},
    {IDC_FIRST_EXECUTABLE, "Make the first volume of the package executable"},
    {IDC_FIRST_CUSTOM, "Make the first volume of the package a pseudo ZIP file"},
    {IDC_FIRST_ADVANCED, "Advanced options for the first volume"},
    {IDC_NEXT_RULE, "Rule for naming an every next volume of the package"},
    {IDC_NEXT_RULE_MENU, kSpecialTip},
    {IDC_SECOND_PREVIEW, "This is how the second volume name will look"},
    {IDC_NEXT_EXECUTABLE, "Make an every next volume of the package executable"},
    {IDC_NEXT_CUSTOM, "Make an every next volume of the package a pseudo ZIP file"},
    {IDC_NEXT_ADVANCED, "Advanced options for an every next volume"},
    {IDC_ENCRYPT, "Encrypt the package"},
    {IDC_PASSWORD, "Password for encryption (longer password gives stronger encryption)"},
    {IDC_VOLUME_SIZE, "Maximum volume size (usually corresponds to media size)"},
    {IDC_RECOMMENDED_SIZE, "Set maximum volume size to the value which gives no long delay when starting the first volume"},
    {IDC_FIRST_NUMBER, "Number of the first volume of the package"},
    {IDC_FIRST_NUMBER_ARROWS, "Number of the first volume of the package"},
    {IDC_HELP_BUTTON, "Show reference"},
    {IDC_RESET, kResetTip},
    {IDC_ABOUT, "Some information about Morvanta"},
    {IDC_VOLUME_SIZE_MENU, "Set maximum volume size for a floppy disk or specify the size in kilobytes or megabytes"},
    {IDC_SPLIT, "Split the file"},
    {IDC_EXIT, "Get outta here"},
};

// Dialog 115; the caption preview, OK and Cancel have no tip.
const Tooltip kFirstVolumeTips[] = {
    {IDC_IMAGE_PATH, "Path to the leftside image bitmap file"},
    {IDC_BROWSE_IMAGE, "Choose a leftside image bitmap file"},
    {IDC_MASK_PATH, "Path to the leftside image mask file"},
    {IDC_BROWSE_MASK, "Choose a leftside image mask file"},
    {IDC_CAPTION, "Caption text of the Extractor window"},
    {IDC_CAPTION_MENU, kSpecialTip},
    {IDC_DESCRIPTION, "Text on the right side of the Extractor window (description)"},
    {IDC_DESCRIPTION_MENU, kSpecialTip},
    {IDC_PREVIEW_DESCRIPTION, "Preview the text on the right side of the Extractor window"},
    {IDC_ABOUT_TEXT, "Text of the \"About\" box"},
    {IDC_ABOUT_TEXT_MENU, kSpecialTip},
    {IDC_PREVIEW_ABOUT_TEXT, "Preview the \"About\" box"},
    {IDC_CUSTOM_STUB, "Path to the custom stub file"},
    {IDC_BROWSE_CUSTOM_STUB, "Choose a custom stub file"},
    {IDC_DIALOG_HELP, "Show reference"},
    {IDC_DIALOG_RESET, kResetTip},
};

// Dialog 141.
const Tooltip kNextVolumeTips[] = {
    {IDC_NEXT_VOLUME_MESSAGE, "Message that is displayed when starting a next volume"},
    {IDC_CUSTOM_STUB, "Path to the custom stub file"},
    {IDC_BROWSE_CUSTOM_STUB, "Choose a custom stub file"},
    {IDC_DIALOG_HELP, "Show reference"},
    {IDC_DIALOG_RESET, kResetTip},
};

}  // namespace

// The table goes in as a whole array, with no count beside it and no end marker in its rows, so
// its length can come only from the array type; a plain pointer would lose it. A row added to the
// table therefore needs no change here. Subclassing needs existing controls, so call this once the
// window's controls have been created.
void create_main_window_tooltips(HWND window) { create_tooltips(window, kMainWindowTips); }
// Row order sets the tool numbers: IDC_IMAGE_PATH is tool 0, IDC_CAPTION is 4 and IDC_DIALOG_RESET
// is 15. A row inserted in the middle moves every later number up by one.
void create_first_volume_tooltips(HWND dialog) { create_tooltips(dialog, kFirstVolumeTips); }
// IDC_CUSTOM_STUB and the three ids after it also stand in the first volume's table, so an id
// alone does not tell which dialog is meant; the handle passed here does. The numbers differ too:
// the stub field is tool 1 here and tool 12 there.
void create_next_volume_tooltips(HWND dialog) { create_tooltips(dialog, kNextVolumeTips); }

}  // namespace morvanta
