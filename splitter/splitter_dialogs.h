// The dialogs that the splitter's main window opens besides the split's work
// dialogs (Windows only): the two advanced dialogs, the About box, the number
// dialogs, and the tooltips of the main window and the advanced dialogs.
// Each runs modally over its owner on the window thread.
#pragma once

#include <windows.h>

#include <cstdint>

#include "splitter/main_window_model.h"
#include "splitter/package_settings.h"

namespace morvanta {

// "First Volume Advanced Properties" (115) and "Every Next Volume Advanced
// Properties" (141): they edit *settings directly (OK, Reset, and in 115 the
// caption while it is typed).
void run_first_volume_dialog(HINSTANCE instance, HWND owner, PackageSettings *settings);
void run_next_volume_dialog(HINSTANCE instance, HWND owner, PackageSettings *settings);

// "Description Text Preview" (142) or "About Text Preview" (104), showing text
// expanded with the preview values of settings.
enum class TextPreview { Description = 142, AboutText = 104 };
void run_text_preview(HINSTANCE instance, HWND owner, TextPreview which, const PackageSettings &settings,
                      const char *text);

// The About box (114), with the logo composed from bitmaps 112 and 113.
void run_about_box(HINSTANCE instance, HWND owner);

// The leading-zeros (140), kilobytes (146) or megabytes (147) dialog: the
// number entered, or 0 when the field is empty or the dialog was closed.
uint32_t ask_number(HINSTANCE instance, HWND owner, NumberQuestion question);

// The tooltips of the main window (33 tools), of dialog 115 (16) and of
// dialog 141 (5); they live as long as their window.
void create_main_window_tooltips(HWND window);
void create_first_volume_tooltips(HWND dialog);
void create_next_volume_tooltips(HWND dialog);

// A "*" button of an advanced dialog: pop-up menu 117 at the button's
// top-right corner; the chosen command, 0 when the menu was dismissed.
int track_button_menu(HINSTANCE instance, HWND dialog, int button, int menu);
// A file chooser for a path field: the field's text is the starting file; a
// confirmed choice replaces it. filter holds pairs of zero-terminated texts.
void choose_file_for_field(HWND dialog, int field, const char *title, const char *filter);
// Opens a help page, programFolder + "Help\" + page; failures go unreported.
void open_help_page(HWND owner, const PackageSettings &settings, const char *page);
// The Reset question of the main window and the advanced dialogs: true for OK.
bool confirm_reset(HWND owner);

}  // namespace morvanta
