#include "gui/shell_driver.h"

#include <shlobj.h>
#include <tlhelp32.h>

#include <cstring>
#include <vector>

#include "gui/gui_driver.h"

namespace gui {

bool drop_file(HWND window, const std::string &path) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    std::vector<char> block(sizeof(DROPFILES) + path.size() + 2, 0);
    DROPFILES header = {};
    header.pFiles = sizeof(DROPFILES);
    header.fWide = FALSE;
    std::memcpy(block.data(), &header, sizeof header);
    std::memcpy(block.data() + sizeof header, path.c_str(), path.size());  // two zeros end the list
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return false;
    // A fixed block: the receiver's GlobalLock takes its address as it is.
    void *remote = VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    bool written = remote && WriteProcessMemory(process, remote, block.data(), block.size(), nullptr);
    CloseHandle(process);
    return written && PostMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
}

std::string loaded_module_path(DWORD pid, const char *module, int timeout_ms) {
    std::string found;
    wait_until(
        [&] {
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
    return found;
}

}  // namespace gui
