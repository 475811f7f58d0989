// A label's text made to fit it: a long name in it is shortened in the
// middle rather than clipped, at whatever size the system draws the dialog.
#include <windows.h>

#include <cstdlib>

#include "platform/win32/controls.h"

namespace morvanta {
namespace {

// The label's own drawing: left, centred or right, wrapped at words.
constexpr UINT kLabelFormat = DT_WORDBREAK | DT_EXPANDTABS;

bool fits(HDC dc, const char *text, const RECT &area) {
    RECT needed = {0, 0, area.right, 0};
    DrawTextA(dc, text, -1, &needed, kLabelFormat | DT_CALCRECT);
    return needed.right <= area.right && needed.bottom <= area.bottom;
}

bool is_gap(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

}  // namespace

void set_fitting_text(HWND dialog, int id, const char *text) {
    HWND control = GetDlgItem(dialog, id);
    const int length = lstrlenA(text);
    char *shown = static_cast<char *>(std::malloc(size_t(length) + 1));
    if (!control || !shown) {
        std::free(shown);
        SetDlgItemTextA(dialog, id, text);
        return;
    }
    lstrcpyA(shown, text);
    // The longest run without spaces: the name or path that makes the text too large.
    int start = 0, run = 0;
    for (int i = 0; i < length;) {
        int j = i;
        while (j < length && !is_gap(text[j])) ++j;
        if (j - i > run) start = i, run = j - i;
        i = j + 1;
    }
    RECT area;
    GetClientRect(control, &area);
    HDC dc = GetDC(control);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    // Its first third and its end (the file name and extension) stay.
    for (int keep = run - 1; keep > 6 && !fits(dc, shown, area); --keep) {
        const int head = (keep - 3) / 3, tail = keep - 3 - head;
        char *p = shown + start + head;
        lstrcpyA(p, "...");
        lstrcpyA(p + 3, text + start + run - tail);
    }
    if (old) SelectObject(dc, old);
    ReleaseDC(control, dc);
    SetWindowTextA(control, shown);
    std::free(shown);
}

}  // namespace morvanta
