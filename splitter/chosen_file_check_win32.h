// The splitter's file choosers that check the chosen file at their OK: a file
// that cannot work is named in a warning and the chooser stays open.
#pragma once

#include <windows.h>

#include <string>

#include "platform/win32/controls.h"
#include "splitter/chosen_files.h"

namespace morvanta {

using ChosenFileTest = ChosenFileVerdict (*)(const std::string &path, const FileOps &files);

// The splitter's words for a name the user chose or dropped that cannot be used.
extern const ChooserTexts kChooserTexts;

// Makes the chooser's OK run the test on the chosen file first (the choice
// keeps its other fields).
void check_at_ok(FileChoice *choice, ChosenFileTest test);

// The custom stub's chooser of the advanced dialogs: the path goes into the
// field once the stub passes check_custom_stub.
void choose_stub_for_field(HWND dialog, int field);

// A warning box for a chosen file that failed its check, owned by owner.
void warn_about_chosen_file(HWND owner, const ChosenFileCheck &check);

}  // namespace morvanta
