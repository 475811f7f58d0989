// The Host of the splitter's window thread (Windows only): message boxes
// with the caption given, owned by the window that *owner names when they show.
#pragma once

#include <windows.h>

#include "package/host.h"

namespace morvanta {

// The fatal operation shows a system-modal error box and ends the process
// with exit code -1.
Host window_host(const HWND *owner);

}  // namespace morvanta
