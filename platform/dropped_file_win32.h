// Files dropped on a window from Explorer (WM_DROPFILES).
#pragma once

#include <windows.h>

#include <string>

namespace morvanta {

// The first file of a drop, empty when it has none or its path passes 260
// characters; the drop is finished either way.
std::string take_dropped_file(HDROP drop);

}  // namespace morvanta
