/*
 * Fills a Host with callbacks that show message boxes. Its context is the address of the caller's
 * window handle, read anew for each box, so that variable must outlive the Host.
 */
#include "splitter/window_host.h"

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

bool confirm(void *context, const char *caption, const char *text) {
    // Cancel is the default button, so a bare Enter does not confirm. Escape, or a box that fails
    // to show, also gives false.
    return MessageBoxA(owner_of(context), text, caption, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2 | MB_TASKMODAL) ==
           IDOK;
}

void show_message(void *context, const char *caption, const char *text, BoxIcon icon, BoxModality modality) {
    UINT flags = MB_OK | icon_flag(icon) | (modality == BoxModality::System ? MB_SYSTEMMODAL : MB_TASKMODAL);
    MessageBoxA(owner_of(context), text, caption, flags);
}

void fatal(void *context, const char *caption, const char *text) {
    MessageBoxA(owner_of(context), text, caption, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    // Reached only after the box closes; callers never get control back.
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

}  // namespace morvanta
