// Headpiece's windows (Windows only): the extractor window and the dialogs it
// runs. They share the program's one Extractor, made at start-up and handed
// to each window (the main window keeps it in DWLP_USER, the work dialogs as
// their context); a worker touches it only while its modal dialog is open,
// the window thread only while none is.
#pragma once

#include <windows.h>

#include "extractor/extract_engine.h"
#include "extractor/extract_words.h"
#include "extractor/extractor_setup.h"
#include "package/host.h"

namespace morvanta {

struct Extractor {
    HINSTANCE instance = nullptr;
    ExtractorState state;
    ExtractorTexts texts;
    HWND window = nullptr;       // the extractor window, owner of its start-up's boxes
    bool reload_needed = false;  // after every extraction: the own file is read again before the next
};

// The extractor window (template 101), run modally without an owner.
void run_main_window(Extractor &x);

// The loading dialog: reads the own file on a loading thread into the state.
// Its Cancel ends the process with exit code 0.
void run_loading_dialog(Extractor &x, HWND owner);
// The password dialog: 1 with the new password in the state, 0 when cancelled.
int run_password_dialog(Extractor &x, HWND owner);
// The extraction dialog (105 in ZIP mode, 106 in plain mode): extract_package
// on a worker thread, asking the file-exists question (template 102) of ZIP
// mode. Returns its result.
ExtractResult run_extraction_dialog(Extractor &x, HWND owner);
void run_about_dialog(const Extractor &x, HWND owner);

// A box owned by owner; ends the process with exit code -1 after it when fatal.
void show_box(HWND owner, const char *caption, const char *text, BoxIcon icon, BoxModality modality);
[[noreturn]] void fail(HWND owner, const char *text);
// The engine's fatal condition: its box (none for a refused floppy disk), then exit code -1.
[[noreturn]] void end_headpiece(HWND owner, ExtractFatal fatal);
// The box for a broken volume (ExtractResult::BrokenVolume).
void show_broken_volume(HWND owner, const ExtractorState &state);
// The work dialogs' host: boxes owned by *dialog, and the engine's questions in Headpiece's words.
Host headpiece_host(const HWND *dialog);

}  // namespace morvanta
