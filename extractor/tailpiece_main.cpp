// Tailpiece: the stub ahead of every next volume. Run by mistake, it shows the
// message that the splitter stored after the data-block magic in its own file.
// It has no C runtime start-up, to stay a few kilobytes small.
#include <windows.h>

#include "package/volume_format.h"
#include "platform/stack_guard_win32.h"

namespace {

// The next-volume message lies right after the stub, so the head of the file holds it.
constexpr DWORD kHeadBytes = 1 << 20;

MORVANTA_STACK_CHECKED void show_own_message() {
    const char *text = "Please run the first volume of the package!";
    char path[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    HANDLE file = INVALID_HANDLE_VALUE;
    if (n > 0 && n < MAX_PATH) {
        path[n] = 0;
        file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    uint8_t *head = nullptr;
    if (file != INVALID_HANDLE_VALUE) {
        DWORD size = GetFileSize(file, nullptr);
        DWORD want = size < kHeadBytes ? size : kHeadBytes;
        head = static_cast<uint8_t *>(HeapAlloc(GetProcessHeap(), 0, want + 1));
        DWORD got = 0;
        if (head && want != INVALID_FILE_SIZE && ReadFile(file, head, want, &got, nullptr)) {
            head[got] = 0;  // a message cut off at the end of the head still ends
            uint32_t magic = 0;
            if (morvanta::find_data_block(head, got, &magic) && head[magic + morvanta::kMagicLength])
                text = reinterpret_cast<const char *>(head + magic + morvanta::kMagicLength);
        }
        CloseHandle(file);
    }
    MessageBoxA(nullptr, text, "Morvanta", MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
}

}  // namespace

extern "C" void __stdcall tailpiece_entry() {
#ifdef MORVANTA_STACK_GUARD
    morvanta::seed_stack_guard();
#endif
    show_own_message();
    ExitProcess(0);
}
