// A Host of a program's window thread (Windows only): message boxes owned by
// the window that *owner names when they show, and the fatal end (a
// system-modal error box, then exit code -1). The questions are each
// program's own words: it sets confirm and retry over ask_ok_cancel and
// ask_retry_cancel, with *owner as their context.
#pragma once

#include <windows.h>

#include "package/host.h"

namespace morvanta {

// GetLastError, as the checks of output places read it (SystemErrorReader).
unsigned long read_last_error();

// The system's words for an error (GetLastError), without their line end.
void system_error_text(DWORD error, char *text, size_t capacity);

Host window_host(const HWND *owner);

// An OK/Cancel question with Cancel as the default about the file file_name
// (shortened in the middle within text); true for OK.
bool ask_ok_cancel(HWND owner, const char *caption, const char *text, const char *file_name);
// A warning with Retry and Cancel about the volume volume_name; true for Retry.
bool ask_retry_cancel(HWND owner, const char *caption, const char *text, const char *volume_name);

// The MessageBox flags of an icon and a modality.
UINT message_box_flags(BoxIcon icon, BoxModality modality);

}  // namespace morvanta
