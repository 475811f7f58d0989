/*
 * Shows message boxes for a program's windows and puts system error codes into words. window_host
 * pairs a pointer to the owner's HWND with two callbacks, which read the window through that
 * pointer at each call, so the HWND variable must outlive the Host's use. The two questions take
 * the window directly and shorten the name into a stack buffer before the box opens.
 */
#include "platform/message_box_host_win32.h"

#include "platform/display_name.h"
#include "platform/stack_guard_win32.h"

namespace morvanta {
namespace {

HWND owner_of(void *context) { return *static_cast<const HWND *>(context); }

// A box about a file shows a long name shortened in the middle: a box wider
// than the screen would hide its question.
constexpr size_t kShownTextSize = 1024;

void show_message(void *context, const char *caption, const char *text, BoxIcon icon, BoxModality modality) {
    MessageBoxA(owner_of(context), text, caption, MB_OK | message_box_flags(icon, modality));
}

void fatal(void *context, const char *caption, const char *text) {
    // Null text skips the box, but the process still ends.
    if (text) MessageBoxA(owner_of(context), text, caption, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    ExitProcess(UINT(-1));
}

}  // namespace

bool ask_ok_cancel(HWND owner, const char *caption, const char *text, const char *file_name) {
    UINT flags = MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TASKMODAL;
    char shown[kShownTextSize];
    shorten_name_in(text, file_name, kShownNameLength, shown, sizeof shown);
    // Only IDOK counts as yes: Cancel, a closed box or a box that failed to open (0) all give
    // false.
    return MessageBoxA(owner, shown, caption, flags) == IDOK;
}

bool ask_retry_cancel(HWND owner, const char *caption, const char *text, const char *volume_name) {
    UINT flags = MB_RETRYCANCEL | MB_ICONWARNING | MB_TASKMODAL;
    char shown[kShownTextSize];
    shorten_name_in(text, volume_name, kShownNameLength, shown, sizeof shown);
    return MessageBoxA(owner, shown, caption, flags) == IDRETRY;
}

UINT message_box_flags(BoxIcon icon, BoxModality modality) {
    UINT flags = modality == BoxModality::System ? MB_SYSTEMMODAL : MB_TASKMODAL;
    switch (icon) {
        case BoxIcon::Error: return flags | MB_ICONERROR;
        case BoxIcon::Warning: return flags | MB_ICONWARNING;
        case BoxIcon::Information: return flags | MB_ICONINFORMATION;
        case BoxIcon::Question: return flags | MB_ICONQUESTION;
    }
    // Reached only by a value the switch does not name: the box then has no icon.
    return flags;
}

unsigned long read_last_error() { return GetLastError(); }

MORVANTA_STACK_CHECKED void system_error_text(DWORD error, char *text, size_t capacity) {
    if (!capacity) return;
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                             DWORD(capacity), nullptr);
    if (n == 0) {
        // wsprintfA knows no capacity: the number goes into room of its own first.
        char number[48];
        // The longest result, with 4294967295, takes 31 bytes with its terminator; lstrcpynA then
        // cuts it to capacity.
        wsprintfA(number, "The system's error %lu.", static_cast<unsigned long>(error));
        lstrcpynA(text, number, int(capacity));
    }
    // Without the line end the system puts after it.
    size_t length = lstrlenA(text);
    // "Access is denied.\r\n" ends at its full stop; the length test keeps an emptied text from
    // being read at index -1.
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' '))
        text[--length] = 0;
}

Host window_host(const HWND *owner) {
    Host host;
    host.context = const_cast<HWND *>(owner);
    host.show_message = show_message;
    host.fatal = fatal;
    return host;
}

}  // namespace morvanta
