/*
 * Imitates a file drop on a window of another process and looks up modules loaded in a process.
 * Both drop functions build the path list, narrow or wide, and share one helper that copies it
 * into the receiver and posts the message. True means the message was queued, not that the drop
 * was handled.
 */
#include "gui/shell_driver.h"

#include <shlobj.h>
#include <tlhelp32.h>

#include <cstring>
#include <vector>

#include "gui/gui_driver.h"

namespace gui {

namespace {

// The DROPFILES block with the list of one path (size bytes with its two
// zeros), written into the window's process and posted.
bool post_drop(HWND window, const void *path, size_t size, bool wide) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    std::vector<char> block(sizeof(DROPFILES) + size, 0);
    DROPFILES header = {};
    // The offset counts from the start of the block, so the list follows the header directly.
    header.pFiles = sizeof(DROPFILES);
    header.fWide = wide;
    std::memcpy(block.data(), &header, sizeof header);
    std::memcpy(block.data() + sizeof header, path, size);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return false;
    // A fixed block: the receiver's GlobalLock takes its address as it is.
    void *remote = VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    bool written = remote && WriteProcessMemory(process, remote, block.data(), block.size(), nullptr);
    CloseHandle(process);
    // The remote block stays allocated, since the receiver reads it only when it handles the
    // queued message.
    return written && PostMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
}

}  // namespace

bool drop_file(HWND window, const std::string &path) {
    std::vector<char> list(path.begin(), path.end());
    list.resize(list.size() + 2, 0);  // two zeros end the list
    return post_drop(window, list.data(), list.size(), false);
}

bool drop_wide_file(HWND window, const std::wstring &path) {
    std::vector<wchar_t> list(path.begin(), path.end());
    list.resize(list.size() + 2, 0);
    // The size is in bytes: a path of 10 units makes 12 with the zeros, so 24 bytes.
    return post_drop(window, list.data(), list.size() * sizeof(wchar_t), true);
}

std::string loaded_module_path(DWORD pid, const char *module, int timeout_ms) {
    std::string found;
    wait_until(
        [&] {
            // A snapshot is fixed once taken, so each poll takes a new one; a failed one just
            // means another try.
            HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
            if (snapshot == INVALID_HANDLE_VALUE) return false;
            MODULEENTRY32 entry = {};
            entry.dwSize = sizeof entry;
            for (BOOL more = Module32First(snapshot, &entry); more; more = Module32Next(snapshot, &entry))
                if (lstrcmpiA(entry.szModule, module) == 0) found = entry.szExePath;
            CloseHandle(snapshot);
            return !found.empty();
        },
        timeout_ms);
    // Still empty if the time ran out.
    return found;
}

}  // namespace gui
