// The two dialogs of a split (Windows only): the progress dialog, which runs
// the split engine on a worker thread, and the existing-file question that the
// worker asks through it.
#pragma once

#include <windows.h>

#include "splitter/split_engine.h"

namespace morvanta {

// Shows the progress dialog modally over owner and runs split_package on a
// worker thread with the dialog as its host; input's host is not used. Returns
// when the worker has ended the dialog. A thread that cannot be created shows
// its error box and ends the process with exit code -1.
SplitOutcome run_split_with_progress(HINSTANCE instance, HWND owner, const SplitInput &input);

// The existing-file dialog, modal over owner: "Yes", "Yes to all", "Skip"
// (enabled only when skip_offered) or "Cancel". The close box answers Cancel;
// the Escape key does nothing.
OverwriteChoice ask_existing_file(HINSTANCE instance, HWND owner, const char *file_name, bool skip_offered);

}  // namespace morvanta
