/*
 * Puts a file test behind the OK button of a file chooser and shows the warning when the test
 * fails. check_at_ok stores the test's address in the choice's check_data, and check_chosen turns
 * it back into a function and calls it on the chosen path. Its result decides whether the chooser
 * may close, so choose_file reports success only for a file that passed.
 */
#include "splitter/chosen_file_check_win32.h"

#include <cstring>

#include "package/constants.h"
#include "platform/message_box_host_win32.h"
#include "platform/stack_guard_win32.h"
#include "splitter/splitter_dialogs.h"

namespace morvanta {

const ChooserTexts kChooserTexts = {
    "Morvanta",
    "The path of this file holds characters that Windows cannot pass on to Morvanta!\n"
    "Please rename the file or its folder, using only letters of your system's language!",
    "The chosen path is longer than 260 characters!\nPlease choose a file in a folder with a shorter path!"};

namespace {

bool check_chosen(HWND chooser, const char *path, LPARAM data) {
    ChosenFileTest test = reinterpret_cast<ChosenFileTest>(data);
    ChosenFileCheck check{test(path, native_file_ops()), path};
    if (check.verdict == ChosenFileVerdict::Fit) return true;
    warn_about_chosen_file(chooser, check);  // the chooser owns the box and stays open
    return false;
}

}  // namespace

void check_at_ok(FileChoice *choice, ChosenFileTest test) {
    choice->check = check_chosen;
    // LPARAM is as wide as a pointer, so the address survives the trip. Set both fields together:
    // check_chosen calls whatever check_data holds, without testing it for null.
    choice->check_data = reinterpret_cast<LPARAM>(test);
}

MORVANTA_STACK_CHECKED void choose_stub_for_field(HWND dialog, int field) {
    char file[kMaxPath + 1] = {};
    std::strncpy(file, control_text(dialog, field).c_str(), kMaxPath);  // the chooser opens on the current file
    FileChoice choice = {GetOpenFileNameW, "Choose a Stub File", "All Files (*.*)\0*.*\0", &kChooserTexts};
    check_at_ok(&choice, check_custom_stub);
    // The field changes only on success, so cancelling keeps the path it had.
    if (choose_file(dialog, choice, file, sizeof file)) SetDlgItemTextA(dialog, field, file);
}

void warn_about_chosen_file(HWND owner, const ChosenFileCheck &check) {
    MessageBoxA(owner, chosen_file_message(check).c_str(), "Morvanta",
                MB_OK | message_box_flags(BoxIcon::Warning, BoxModality::Task));
}

}  // namespace morvanta
