/*
 * Reads a tooltip across a process boundary by placing a buffer in the tooltip's own process,
 * because the pointers in TTM_ENUMTOOLSA mean nothing outside the process that handles it. The
 * window search supplies the handle, the read copies records and texts back into a local list, and
 * tip lookups use only that list, so they show the tools as they were when read.
 */
#include "gui/tooltip_reader.h"

#include <commctrl.h>

#include <cstring>

namespace gui {
namespace {

struct Search {
    HWND owner;
    HWND found;
};

BOOL CALLBACK match_tooltip(HWND window, LPARAM param) {
    Search *search = reinterpret_cast<Search *>(param);
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::strcmp(name, TOOLTIPS_CLASSA) == 0 && GetWindow(window, GW_OWNER) == search->owner) {
        search->found = window;
        // FALSE ends the enumeration, so the first match is kept.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND find_tooltip(HWND owner) {
    Search search{owner, nullptr};
    EnumWindows(match_tooltip, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<Tool> read_tools(HWND tooltip) {
    std::vector<Tool> tools;
    DWORD pid = 0;
    GetWindowThreadProcessId(tooltip, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return tools;
    // The tool record at the start of the buffer, its text after it.
    const size_t text_offset = 512, text_size = 1024;
    char *remote = static_cast<char *>(VirtualAllocEx(process, nullptr, text_offset + text_size, MEM_COMMIT, PAGE_READWRITE));
    int count = remote ? int(SendMessageA(tooltip, TTM_GETTOOLCOUNT, 0, 0)) : 0;
    for (int i = 0; i < count; ++i) {
        TOOLINFOA tool = {};
        tool.cbSize = TTTOOLINFOA_V2_SIZE;
        // An address in the tooltip's process, never to be dereferenced here.
        tool.lpszText = remote + text_offset;
        char text[text_size] = {};
        SIZE_T done = 0;
        // The order matters: record and a single NUL go out, the tooltip fills both, then both
        // come back. The NUL clears the previous tool's text, and reading one byte less than text
        // holds keeps it terminated. A failed step ends the loop with the tools read so far.
        if (!WriteProcessMemory(process, remote, &tool, sizeof tool, &done) ||
            !WriteProcessMemory(process, remote + text_offset, text, 1, &done) ||
            !SendMessageA(tooltip, TTM_ENUMTOOLSA, WPARAM(i), reinterpret_cast<LPARAM>(remote)) ||
            !ReadProcessMemory(process, remote, &tool, sizeof tool, &done) ||
            !ReadProcessMemory(process, remote + text_offset, text, text_size - 1, &done))
            break;
        tools.push_back({tool.hwnd, text});
    }
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return tools;
}

std::string tip_of(const std::vector<Tool> &tools, HWND control) {
    for (const Tool &tool : tools)
        if (tool.control == control) return tool.text;
    return std::string();
}

}  // namespace gui
