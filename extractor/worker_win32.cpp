// Boxes with the program's caption, and the fatal end.
#include "extractor/extractor_windows.h"
#include "platform/message_box_host_win32.h"

namespace morvanta {

void show_box(HWND owner, const char *caption, const char *text, BoxIcon icon, BoxModality modality) {
    MessageBoxA(owner, text, caption, MB_OK | message_box_flags(icon, modality));
}

void fail(HWND owner, const char *text) {
    MessageBoxA(owner, text, kExtractorCaption, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    ExitProcess(UINT(-1));
}

}  // namespace morvanta
