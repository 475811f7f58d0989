// Files dropped on a window from Explorer (WM_DROPFILES).
#pragma once

#include <windows.h>

#include <string>

namespace morvanta {

// The first file of a drop on window, empty when it has none, its path passes
// 260 characters, or the window is disabled: a modal dialog of it is at work
// (a split, a weld) and the drop would change what its worker reads. Empty
// too, with *exact false, when the ANSI code page does not hold its path
// exactly (its ANSI form would name another file, or none): the caller says
// so. The drop is finished either way.
std::string take_dropped_file(HWND window, HDROP drop, bool *exact);

}  // namespace morvanta
