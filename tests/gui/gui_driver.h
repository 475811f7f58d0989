// Drives real programs and dialogs as a person would: start a program, wait
// for its windows, type into fields, press buttons, answer message boxes and
// file dialogs. Every wait is bounded.
#pragma once

#include <windows.h>

#include <string>

namespace gui {

constexpr int kDefaultWait = 15000;  // milliseconds

struct Program {
    HANDLE process = nullptr;
    DWORD pid = 0;
};

// A file of the product under test: the dist folder + "\" + name.
std::string dist_path(const char *name);

Program start_program(const std::string &exe, const std::string &arguments = "",
                      const std::string &folder = "");
// The program's exit code; -999 when it did not end in time (it is then killed).
int wait_exit(Program &program, int timeout_ms = kDefaultWait);
void kill_program(Program &program);

// A visible top-level window of the process (0: any process) with exactly this caption.
HWND find_window(DWORD pid, const char *caption);
HWND wait_window(DWORD pid, const char *caption, int timeout_ms = kDefaultWait);
// The same for a window that also holds the control id: tells apart dialogs
// that share a caption (a program's main window, its work dialog, its boxes).
HWND find_window_with_control(DWORD pid, const char *caption, int id);
HWND wait_window_with_control(DWORD pid, const char *caption, int id, int timeout_ms = kDefaultWait);
bool wait_window_gone(HWND window, int timeout_ms = kDefaultWait);

std::string window_text(HWND window);
std::string control_text(HWND dialog, int id);
void set_control_text(HWND dialog, int id, const std::string &text);
bool control_enabled(HWND dialog, int id);
// Posts a click: a button that opens a modal dialog must not block the caller.
void click(HWND dialog, int id);
// Posts a keystroke (WM_KEYDOWN/WM_KEYUP) to a window.
void press_key(HWND window, WPARAM virtual_key);
// Posts a typed character (WM_CHAR) to a window: an open pop-up menu takes it
// as the access key of one of its items.
void type_char(HWND window, char character);

// Check boxes: a click that toggles the box as a mouse click would (posted),
// and whether the box is ticked.
void click_box(HWND dialog, int id);
bool box_ticked(HWND dialog, int id);
// Tells the dialog that an edit field lost the keyboard focus, as leaving it does.
void leave_field(HWND dialog, int id);

// The open pop-up menu of a process (class "#32768"), or null.
HWND wait_popup_menu(DWORD pid, int timeout_ms = kDefaultWait);

// A message box's text (its static control 65535).
std::string message_box_text(HWND box);
// Waits for a box of the process with this caption, reads its text into *text
// and presses the button (IDOK, IDCANCEL, IDYES, ...). False when none came.
bool answer_message_box(DWORD pid, const char *caption, int button, std::string *text = nullptr,
                        int timeout_ms = kDefaultWait);

// Types a path into an open or save dialog's file-name field and confirms it.
void choose_file(HWND file_dialog, const std::string &path);

// Small file helpers for fixtures.
std::string fresh_temp_folder(const char *name);  // empty folder under the temp path, ends without "\"
bool write_file(const std::string &path, const std::string &bytes);
bool read_file(const std::string &path, std::string *bytes);
bool file_exists(const std::string &path);

// Waits until a condition holds or the time is up; returns its last value.
template <typename Condition>
bool wait_until(Condition condition, int timeout_ms = kDefaultWait) {
    DWORD start = GetTickCount();
    for (;;) {
        if (condition()) return true;
        if (GetTickCount() - start > DWORD(timeout_ms)) return condition();
        Sleep(20);
    }
}

}  // namespace gui
