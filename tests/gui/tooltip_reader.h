// Reads the tools of another process's tooltip window, as the window would
// show them: each tool's control and tip text, in tool order.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace gui {

struct Tool {
    HWND control;
    std::string text;
};

// The tooltip window that owner owns, or null.
HWND find_tooltip(HWND owner);
// Its tools, read through a buffer in the owning process's memory.
std::vector<Tool> read_tools(HWND tooltip);
// The tip text of one control; empty when the control has no tool.
std::string tip_of(const std::vector<Tool> &tools, HWND control);

}  // namespace gui
