#include "welder/welder_windows.h"

namespace morvanta {
namespace {

HWND owner_of(void *context) { return *static_cast<const HWND *>(context); }

UINT icon_flag(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Error: return MB_ICONERROR;
        case BoxIcon::Warning: return MB_ICONWARNING;
        case BoxIcon::Information: return MB_ICONINFORMATION;
        case BoxIcon::Question: return MB_ICONQUESTION;
    }
    return 0;
}

UINT modality_flag(BoxModality modality) {
    return modality == BoxModality::System ? MB_SYSTEMMODAL : MB_TASKMODAL;
}

bool confirm(void *context, const char *caption, const char *text) {
    UINT flags = MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TASKMODAL;
    return MessageBoxA(owner_of(context), text, caption, flags) == IDOK;
}

void show_message(void *context, const char *caption, const char *text, BoxIcon icon, BoxModality modality) {
    MessageBoxA(owner_of(context), text, caption, MB_OK | icon_flag(icon) | modality_flag(modality));
}

void fatal(void *context, const char *caption, const char *text) {
    MessageBoxA(owner_of(context), text, caption, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    ExitProcess(UINT(-1));
}

}  // namespace

Host window_host(const HWND *owner) {
    Host host;
    host.context = const_cast<HWND *>(owner);
    host.confirm = confirm;
    host.show_message = show_message;
    host.fatal = fatal;
    return host;
}

void show_box(HWND owner, const char *text, BoxIcon icon, BoxModality modality) {
    MessageBoxA(owner, text, kWelderCaption, MB_OK | icon_flag(icon) | modality_flag(modality));
}

void start_worker(LPTHREAD_START_ROUTINE body, HWND dialog) {
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, body, dialog, 0, &id);
    if (!thread) {
        MessageBoxA(dialog, "Cannot create the thread!\nTry to restart your computer!", kWelderCaption,
                    MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        ExitProcess(UINT(-1));
    }
    CloseHandle(thread);  // the worker ends its dialog; nobody waits for the thread itself
}

std::string control_text(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    int length = GetWindowTextLengthA(control);
    std::string text(size_t(length) + 1, '\0');
    int got = GetWindowTextA(control, &text[0], length + 1);
    text.resize(size_t(got > 0 ? got : 0));
    return text;
}

}  // namespace morvanta
