// The folders that "*p", "*w", "*s", "*t" and "*d" stand for, as Windows
// reports them on the machine where a first volume runs.
#pragma once

#include "package/system_folders.h"

namespace morvanta {

// Asks Windows for the folders (owner: the window for the shell call). Never
// fails: every value has a fallback. Windows builds only.
void resolve_system_folders(void *owner_window, SpecialValues *values);

}  // namespace morvanta
