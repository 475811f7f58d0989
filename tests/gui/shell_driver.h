// What Explorer does to a program, done by a test: drop a file on a window,
// and what the loader did: the modules a program runs with.
#pragma once

#include <windows.h>

#include <string>

namespace gui {

// Drops one file on a window of another process, as Explorer does: a
// DROPFILES block written into that process and WM_DROPFILES posted.
bool drop_file(HWND window, const std::string &path);
// The same with the path in UTF-16, as Explorer hands over every name.
bool drop_wide_file(HWND window, const std::wstring &path);

// The full path of a module (by file name, e.g. "comctl32.dll") loaded in
// the process, empty when it has none; waits up to timeout_ms for it.
std::string loaded_module_path(DWORD pid, const char *module, int timeout_ms = 15000);

}  // namespace gui
