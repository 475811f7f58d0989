// The welder's program: its main window.
#include <windows.h>

namespace {

INT_PTR CALLBACK main_dialog(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_COMMAND && LOWORD(wparam) == IDCANCEL) return EndDialog(dialog, 0), TRUE;
    if (message == WM_CLOSE) return EndDialog(dialog, 0), TRUE;
    return FALSE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    DialogBoxParamA(instance, MAKEINTRESOURCEA(101), nullptr, main_dialog, 0);
    return 0;
}
