// A Host of a program's window thread (Windows only): message boxes owned by
// the window that *owner names when they show, an OK/Cancel question with
// Cancel as the default, and the fatal end (a system-modal error box, then
// exit code -1).
#pragma once

#include <windows.h>

#include "package/host.h"

namespace morvanta {

// GetLastError, as the checks of output places read it (SystemErrorReader).
unsigned long read_last_error();

// The system's words for an error (GetLastError), without their line end.
void system_error_text(DWORD error, char *text, size_t capacity);

Host window_host(const HWND *owner);

// The MessageBox flags of an icon and a modality.
UINT message_box_flags(BoxIcon icon, BoxModality modality);

}  // namespace morvanta
