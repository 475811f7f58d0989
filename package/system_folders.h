// The folders that "*p", "*w", "*s", "*t" and "*d" stand for on the machine
// where a first volume runs.
#pragma once

#include "package/specials.h"

namespace morvanta {

// Fills the five folder values from what the system reported; a null entry is
// a query that failed and takes its fallback. One trailing backslash goes; the
// program files folder is the Windows folder's drive + "Program Files".
void fill_system_folders(SpecialValues *values, const char *system, const char *windows,
                         const char *temporary, const char *documents);

}  // namespace morvanta
