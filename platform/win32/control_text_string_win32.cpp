// The string form of a control's text, in a file of its own: a stub that
// referenced std::string would carry the library's exception machinery.
#include "platform/win32/controls.h"

namespace morvanta {

std::string control_text(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    int length = GetWindowTextLengthA(control);
    std::string text(size_t(length) + 1, '\0');
    int got = GetWindowTextA(control, &text[0], length + 1);
    text.resize(size_t(got > 0 ? got : 0));
    return text;
}

}  // namespace morvanta
