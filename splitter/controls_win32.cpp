// Moves the settings between PackageSettings and the main window's controls;
// the rules themselves live in main_window_model.
#include <string>

#include "platform/win32/controls.h"
#include "splitter/main_window_model.h"
#include "splitter/resource_ids.h"
#include "splitter/splitter_windows.h"

namespace morvanta {
namespace {

// Only BST_CHECKED counts as ticked; an indeterminate box reads as false.
bool ticked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void tick(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

void enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on); }

void put(HWND dialog, int id, const std::string &text) { SetDlgItemTextA(dialog, id, text.c_str()); }

}  // namespace

// Gathers all fields into one WindowControls and hands it over in a single call, so the model sees
// a consistent set. The recommended-size box is not read here: refresh_controls derives its tick
// from the settings.
void read_back_controls(HWND dialog) {
    WindowControls c;
    c.source_file = control_text(dialog, IDC_SOURCE_FILE);
    c.output_folder = control_text(dialog, IDC_OUTPUT_FOLDER);
    c.extract_path = control_text(dialog, IDC_EXTRACT_PATH);
    c.first_rule = control_text(dialog, IDC_FIRST_RULE);
    c.first_extension = control_text(dialog, IDC_FIRST_EXTENSION);
    c.next_rule = control_text(dialog, IDC_NEXT_RULE);
    c.next_extension = control_text(dialog, IDC_NEXT_EXTENSION);
    c.volume_size = control_text(dialog, IDC_VOLUME_SIZE);
    c.first_number = control_text(dialog, IDC_FIRST_NUMBER);
    c.password = control_text(dialog, IDC_PASSWORD);
    c.package_name = control_text(dialog, IDC_PACKAGE_NAME);
    c.first_executable = ticked(dialog, IDC_FIRST_EXECUTABLE);
    c.first_custom = ticked(dialog, IDC_FIRST_CUSTOM);
    c.next_executable = ticked(dialog, IDC_NEXT_EXECUTABLE);
    c.next_custom = ticked(dialog, IDC_NEXT_CUSTOM);
    c.auto_extract = ticked(dialog, IDC_AUTO_EXTRACT);
    c.encrypt = ticked(dialog, IDC_ENCRYPT);
    read_back_controls(c, &splitter_of(dialog).settings);
}

void update_previews(HWND dialog) {
    Splitter &splitter = splitter_of(dialog);
    // The preview fields' own change notifications come while this is clear.
    bool ready = splitter.controls_ready;
    splitter.controls_ready = false;
    WindowPreviews p = window_previews(splitter.settings);
    put(dialog, IDC_EXTRACT_PATH_PREVIEW, p.extract_path);
    put(dialog, IDC_FIRST_PREVIEW, p.first_volume);
    put(dialog, IDC_SECOND_PREVIEW, p.second_volume);
    splitter.controls_ready = ready;
}

// Rewrites the window from the settings, so whatever was typed but not read back is lost. Callers
// that must keep it run read_back_controls first.
void refresh_controls(HWND dialog) {
    Splitter &splitter = splitter_of(dialog);
    // Setting a field's text makes an edit control send its change notification at once, while the
    // other fields still hold old values. The flag stays clear until the last control is written.
    splitter.controls_ready = false;
    // The whole view is computed before the first control is touched, so nothing that happens
    // during the writes can mix old and new values.
    const WindowView v = window_view(splitter.settings);
    const WindowControls &c = v.controls;
    tick(dialog, IDC_FIRST_EXECUTABLE, c.first_executable);
    tick(dialog, IDC_FIRST_CUSTOM, c.first_custom);
    tick(dialog, IDC_NEXT_EXECUTABLE, c.next_executable);
    tick(dialog, IDC_NEXT_CUSTOM, c.next_custom);
    tick(dialog, IDC_AUTO_EXTRACT, c.auto_extract);
    tick(dialog, IDC_ENCRYPT, c.encrypt);
    enable(dialog, IDC_PASSWORD, v.password_enabled);
    enable(dialog, IDC_AUTO_EXTRACT, v.auto_extract_enabled);
    enable(dialog, IDC_VOLUME_SIZE, v.volume_size_enabled);
    tick(dialog, IDC_RECOMMENDED_SIZE, v.recommended_size);
    // Of the texts that read_back_controls collects, the password alone is not written here, so
    // what is typed in that field stays as it is.
    put(dialog, IDC_SOURCE_FILE, c.source_file);
    put(dialog, IDC_OUTPUT_FOLDER, c.output_folder);
    put(dialog, IDC_PACKAGE_NAME, c.package_name);
    put(dialog, IDC_EXTRACT_PATH, c.extract_path);
    put(dialog, IDC_FIRST_RULE, c.first_rule);
    put(dialog, IDC_FIRST_EXTENSION, c.first_extension);
    put(dialog, IDC_NEXT_RULE, c.next_rule);
    put(dialog, IDC_NEXT_EXTENSION, c.next_extension);
    put(dialog, IDC_VOLUME_SIZE, c.volume_size);
    put(dialog, IDC_FIRST_NUMBER, c.first_number);
    put(dialog, IDC_EXTRACT_PATH_PREVIEW, v.previews.extract_path);
    put(dialog, IDC_FIRST_PREVIEW, v.previews.first_volume);
    put(dialog, IDC_SECOND_PREVIEW, v.previews.second_volume);
    // An edit field and its menu button share one flag, so the menu cannot insert text into a
    // disabled field.
    enable(dialog, IDC_EXTRACT_PATH, v.extract_path_enabled);
    enable(dialog, IDC_EXTRACT_PATH_MENU, v.extract_path_enabled);
    enable(dialog, IDC_FIRST_EXTENSION, v.first_extension_enabled);
    enable(dialog, IDC_FIRST_EXTENSION_MENU, v.first_extension_enabled);
    enable(dialog, IDC_NEXT_EXTENSION, v.next_extension_enabled);
    enable(dialog, IDC_NEXT_EXTENSION_MENU, v.next_extension_enabled);
    // Set to true whatever it was before, unlike in update_previews: after a full refresh the
    // controls match the settings.
    splitter.controls_ready = true;
}

}  // namespace morvanta
