#include "platform/message_box_host_win32.h"

namespace morvanta {
namespace {

HWND owner_of(void *context) { return *static_cast<const HWND *>(context); }

bool confirm(void *context, const char *caption, const char *text, const char *) {
    UINT flags = MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TASKMODAL;
    return MessageBoxA(owner_of(context), text, caption, flags) == IDOK;
}

void show_message(void *context, const char *caption, const char *text, BoxIcon icon, BoxModality modality) {
    MessageBoxA(owner_of(context), text, caption, MB_OK | message_box_flags(icon, modality));
}

bool retry(void *context, const char *caption, const char *text, const char *) {
    UINT flags = MB_RETRYCANCEL | MB_ICONWARNING | MB_TASKMODAL;
    return MessageBoxA(owner_of(context), text, caption, flags) == IDRETRY;
}

void fatal(void *context, const char *caption, const char *text) {
    if (text) MessageBoxA(owner_of(context), text, caption, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    ExitProcess(UINT(-1));
}

}  // namespace

UINT message_box_flags(BoxIcon icon, BoxModality modality) {
    UINT flags = modality == BoxModality::System ? MB_SYSTEMMODAL : MB_TASKMODAL;
    switch (icon) {
        case BoxIcon::Error: return flags | MB_ICONERROR;
        case BoxIcon::Warning: return flags | MB_ICONWARNING;
        case BoxIcon::Information: return flags | MB_ICONINFORMATION;
        case BoxIcon::Question: return flags | MB_ICONQUESTION;
    }
    return flags;
}

Host window_host(const HWND *owner) {
    Host host;
    host.context = const_cast<HWND *>(owner);
    host.confirm = confirm;
    host.retry = retry;
    host.show_message = show_message;
    host.fatal = fatal;
    return host;
}

}  // namespace morvanta
