// Morvanta's windows (Windows only): the main dialog and what it runs. They
// share the program's one Splitter object, made at start-up and held by the
// main dialog (DWLP_USER); the split worker reads its settings only while the
// progress dialog is open, and the window thread changes nothing then.
#pragma once

#include <windows.h>

#include <cstdint>

#include "package/host.h"
#include "splitter/leftside_picture.h"
#include "splitter/package_settings.h"

namespace morvanta {

struct Splitter {
    HINSTANCE instance = nullptr;
    HWND main_window = nullptr;   // owner of the window thread's boxes
    PackageSettings settings;
    LeftsideFiles picture;        // loaded at every split
    bool controls_ready = false;  // text changes are read back only while set
    uint32_t saved_volume_size = 0;  // the size before the recommended size was ticked
};

// The main dialog (template 101), run modally without an owner over splitter.
void run_main_dialog(Splitter &splitter);
// The Splitter that the main dialog holds.
Splitter &splitter_of(HWND main_window);

// The controls and the settings (controls_win32.cpp).
void read_back_controls(HWND dialog);
void refresh_controls(HWND dialog);
void update_previews(HWND dialog);

// A "*" button was clicked: its pop-up menu, and what the chosen item does.
void run_popup_menu(HWND dialog, int button);

// The source file dialog and the output folder browser.
void browse_source_file(HWND dialog);
// A file dropped on the window becomes the source as if chosen in the chooser.
void drop_source_file(HWND dialog, HDROP drop);
void browse_output_folder(HWND dialog);

// Split: the checks, the header, the progress dialog and the result message.
void split_from_window(HWND dialog);

// A box owned by owner, with the caption "Morvanta".
int show_box(HWND owner, const char *text, BoxIcon icon, BoxModality modality, UINT buttons = MB_OK);

}  // namespace morvanta
