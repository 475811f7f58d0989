/*
 * Runs a program from a test process and works its windows through Win32 calls and messages.
 * start_program fills a Program with the process handle and id; the id narrows the window
 * searches, and the handle stays open until wait_exit or kill_program closes it and resets the
 * Program. The waiting functions repeat a search or check through wait_until until it succeeds or
 * the time is up. Clicks and keys are posted, so they return before the other program has handled
 * them, and a caller has to wait for their effect. The last functions prepare and read files for
 * the tests.
 */
#include "gui/gui_driver.h"

#include <vector>

namespace gui {
namespace {

// Carries the conditions into the EnumWindows callback and the match back out; found stays null
// when no window fits.
struct Search {
    DWORD pid;
    const char *caption;
    HWND found;
    int control = 0;  // 0: any window; else one that holds this control
};

// TRUE continues the enumeration and FALSE ends it, so the first visible window that meets every
// condition wins. A pid of 0 accepts any process, and the caption must match in full.
BOOL CALLBACK match_window(HWND window, LPARAM param) {
    auto *search = reinterpret_cast<Search *>(param);
    if (!IsWindowVisible(window)) return TRUE;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (search->pid && pid != search->pid) return TRUE;
    if (window_text(window) != search->caption) return TRUE;
    if (search->control && !GetDlgItem(window, search->control)) return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

std::string dist_path(const char *name) { return std::string(MORVANTA_DIST_WINDOWS) + "\\" + name; }

Program start_program(const std::string &exe, const std::string &arguments, const std::string &folder) {
    // The quotes keep a path with spaces as one argument: C:\a b\x.exe with /s becomes "C:\a
    // b\x.exe" /s.
    std::string command = "\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
    // CreateProcessA takes a writable, zero-terminated command line, hence the copy.
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    Program program;
    if (CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        CloseHandle(info.hThread);
        program.process = info.hProcess;
        program.pid = info.dwProcessId;
        // The result is ignored: an idle program need not show its window yet, so callers still
        // use wait_window.
        WaitForInputIdle(info.hProcess, kDefaultWait);
    }
    return program;
}

// Returns -999 both when there is no process and when the time runs out; in the second case the
// program is killed first, so none is left running.
int wait_exit(Program &program, int timeout_ms) {
    if (!program.process) return -999;
    if (WaitForSingleObject(program.process, DWORD(timeout_ms)) != WAIT_OBJECT_0) {
        kill_program(program);
        return -999;
    }
    DWORD code = 0;
    GetExitCodeProcess(program.process, &code);
    CloseHandle(program.process);
    // With the handle closed, the reset makes a later wait_exit or kill_program return at once
    // instead of using it again.
    program = Program();
    return int(code);
}

void kill_program(Program &program) {
    if (!program.process) return;
    TerminateProcess(program.process, 999);
    // TerminateProcess only starts the end; the wait lets the process release its files before the
    // test goes on.
    WaitForSingleObject(program.process, 5000);
    CloseHandle(program.process);
    program = Program();
}

HWND find_window(DWORD pid, const char *caption) {
    Search search = {pid, caption, nullptr};
    EnumWindows(match_window, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND wait_window(DWORD pid, const char *caption, int timeout_ms) {
    HWND window = nullptr;
    // The assignment inside the condition keeps the handle of the last try, so a timeout returns
    // null.
    wait_until([&] { return (window = find_window(pid, caption)) != nullptr; }, timeout_ms);
    return window;
}

HWND find_window_with_control(DWORD pid, const char *caption, int id) {
    Search search = {pid, caption, nullptr, id};
    EnumWindows(match_window, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND wait_window_with_control(DWORD pid, const char *caption, int id, int timeout_ms) {
    HWND window = nullptr;
    wait_until([&] { return (window = find_window_with_control(pid, caption, id)) != nullptr; }, timeout_ms);
    return window;
}

// A window that is merely hidden counts as gone, as well as a destroyed one.
bool wait_window_gone(HWND window, int timeout_ms) {
    return wait_until([&] { return !IsWindow(window) || !IsWindowVisible(window); }, timeout_ms);
}

std::string window_text(HWND window) {
    int length = GetWindowTextLengthA(window);
    std::string text(size_t(length) + 1, '\0');
    int got = GetWindowTextA(window, &text[0], length + 1);
    // Cuts the text to what was really copied, which drops the extra zero and gives an empty
    // string on failure.
    text.resize(size_t(got > 0 ? got : 0));
    return text;
}

std::string control_text(HWND dialog, int id) {
    // GetWindowText does not ask a control of another process for its text
    // (it gives the text the control was created with); WM_GETTEXT does.
    HWND control = GetDlgItem(dialog, id);
    if (!control) return std::string();
    DWORD_PTR length = 0;
    // The time limit keeps a hung program from blocking the test. An empty result can therefore
    // mean no control, no answer or an empty text.
    if (!SendMessageTimeoutA(control, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return std::string();
    std::string text(size_t(length) + 1, '\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutA(control, WM_GETTEXT, WPARAM(text.size()), reinterpret_cast<LPARAM>(&text[0]), SMTO_ABORTIFHUNG,
                        5000, &got);
    // The buffer is one longer than the text: length 5 gives size 6, and a reported 5 keeps 5,
    // while 6 or more is also held to 5.
    text.resize(size_t(got) < text.size() ? size_t(got) : text.size() - 1);
    return text;
}

void set_control_text(HWND dialog, int id, const std::string &text) {
    // Sent, not posted, so the text is in place before a following click is handled.
    SendDlgItemMessageA(dialog, id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool control_enabled(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control && IsWindowEnabled(control);
}

void click(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    // Posted because a sent click that opens a modal dialog would not return until that dialog
    // closed. It goes straight to the dialog, so a disabled button does not stop it.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

void press_key(HWND window, WPARAM virtual_key) {
    PostMessageA(window, WM_KEYDOWN, virtual_key, 1);
    // Bits 30 and 31 mark a key that was down and is now released, as WM_KEYUP requires.
    PostMessageA(window, WM_KEYUP, virtual_key, 1 | (1u << 30) | (1u << 31));
}

// Without the unsigned cast a byte such as 0xE9 would be sign-extended into a different character
// code.
void type_char(HWND window, char character) { PostMessageA(window, WM_CHAR, WPARAM(static_cast<unsigned char>(character)), 1); }

// Goes to the control itself, unlike click, so the box changes its tick and then notifies the
// dialog.
void click_box(HWND dialog, int id) { PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

bool box_ticked(HWND dialog, int id) { return SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Only the notification is posted; the focus itself does not move.
void leave_field(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(control));
}

HWND wait_popup_menu(DWORD pid, int timeout_ms) {
    HWND found = nullptr;
    wait_until(
        [&] {
            // #32768 is the system's window class for menus. Menus of other processes may be open
            // too, so the walk goes on until the owner fits.
            for (HWND w = FindWindowExA(nullptr, nullptr, "#32768", nullptr); w;
                 w = FindWindowExA(nullptr, w, "#32768", nullptr)) {
                DWORD owner = 0;
                GetWindowThreadProcessId(w, &owner);
                if (owner == pid && IsWindowVisible(w)) {
                    found = w;
                    return true;
                }
            }
            return false;
        },
        timeout_ms);
    return found;
}

std::string message_box_text(HWND box) { return control_text(box, 65535); }

bool answer_message_box(DWORD pid, const char *caption, int button, std::string *text, int timeout_ms) {
    // A message box holds the static control 65535 and the button; a dialog
    // with the same caption may hold labels without an id (65535), never the
    // box's buttons (IDOK, IDCANCEL, ...).
    HWND box = nullptr;
    wait_until(
        [&] {
            box = find_window_with_control(pid, caption, button);
            return box && GetDlgItem(box, 65535);
        },
        timeout_ms);
    if (!box || !GetDlgItem(box, 65535)) return false;
    if (text) *text = message_box_text(box);
    click(box, button);
    // True needs the box to close as well, not just to be found and clicked.
    return wait_window_gone(box);
}

void choose_file(HWND file_dialog, const std::string &path) {
    set_control_text(file_dialog, 1148, path);  // the file-name field (a combo box in explorer style)
    PostMessageA(file_dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

std::string fresh_temp_folder(const char *name) {
    char base[MAX_PATH + 1];
    GetTempPathA(sizeof base, base);
    // The process id keeps test processes running at the same time out of each other's folders.
    std::string folder = std::string(base) + "morvanta-" + name + "-" + std::to_string(GetCurrentProcessId());
    // Empty it from an earlier run: files only, the fixtures make no subfolders they keep.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA((folder + "\\" + found.cFileName).c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    // Fails when the folder is already there, which is fine: it has just been emptied of files.
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

bool write_file(const std::string &path, const std::string &bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD done = 0;
    BOOL ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &done, nullptr) && done == bytes.size();
    CloseHandle(file);
    return ok;
}

bool read_file(const std::string &path, std::string *bytes) {
    // The sharing flags allow reading a file that another process still has open for writing.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD size = GetFileSize(file, nullptr);
    bytes->assign(size, '\0');
    DWORD done = 0;
    // An empty file succeeds without a read; otherwise a short read counts as failure.
    BOOL ok = size == 0 || (ReadFile(file, &(*bytes)[0], size, &done, nullptr) && done == size);
    CloseHandle(file);
    return ok;
}

bool file_exists(const std::string &path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace gui
