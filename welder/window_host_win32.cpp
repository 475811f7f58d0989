/*
 * Win32 helpers for the dialogs: an owned message box, a worker thread handed its dialog, and a
 * control's text as a string.
 */
#include "platform/message_box_host_win32.h"
#include "welder/welder_windows.h"

namespace morvanta {

void show_box(HWND owner, const char *text, BoxIcon icon, BoxModality modality) {
    MessageBoxA(owner, text, kWelderCaption, MB_OK | message_box_flags(icon, modality));
}

void start_worker(LPTHREAD_START_ROUTINE body, HWND dialog) {
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, body, dialog, 0, &id);
    if (!thread) {
        MessageBoxA(dialog, "Cannot create the thread!\nTry to restart your computer!", kWelderCaption,
                    MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        // Ends the whole program, since without a worker nothing would end the dialog.
        ExitProcess(UINT(-1));
    }
    CloseHandle(thread);  // the worker ends its dialog; nobody waits for the thread itself
}

std::string control_text(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    int length = GetWindowTextLengthA(control);
    // One more for the terminating null: "abc" gives length 3, a buffer of 4.
    std::string text(size_t(length) + 1, '\0');
    int got = GetWindowTextA(control, &text[0], length + 1);
    // The reported length may exceed the text, so the copied count decides; 0 gives an empty
    // string.
    text.resize(size_t(got > 0 ? got : 0));
    return text;
}

}  // namespace morvanta
