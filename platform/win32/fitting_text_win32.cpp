// A label's text made to fit it: a long name in it is shortened in the
// middle rather than clipped, at whatever size the system draws the dialog.
#include <windows.h>

#include <cstdlib>

#include "platform/win32/controls.h"

namespace morvanta {
namespace {

bool is_gap(char c) { return c == ' ' || c == '\n'; }

int text_width(HDC dc, const char *text, int length) {
    SIZE size = {};
    GetTextExtentPoint32A(dc, text, length, &size);
    return size.cx;
}

// Lays text out into lines no wider than width, broken at spaces (and at its
// own line ends), into out with a line end at each break. False when a word
// alone is wider than a line or the lines are more than fit. The label then
// shows exactly these lines: left to itself, the system breaks a word that
// does not fit where it likes (Wine after a hyphen, losing what follows at
// the edge).
bool lay_out(HDC dc, const char *text, int length, const RECT &area, const TEXTMETRICA &metrics, char *out) {
    // A line that fills the label to its last pixel the system wraps again
    // (Wine then loses what follows a hyphen): a character's room is kept free.
    const int width = area.right - metrics.tmAveCharWidth;
    lstrcpyA(out, text);
    int lines = 1, line = 0;  // the current line starts at text[line]
    for (int i = 0; i <= length;) {
        int end = i;
        while (end < length && !is_gap(text[end])) ++end;
        if (text_width(dc, text + i, end - i) > width) return false;
        if (text_width(dc, text + line, end - line) > width) {
            out[i - 1] = '\n';  // the space before this word
            line = i;
            ++lines;
        }
        if (end < length && text[end] == '\n') line = end + 1, ++lines;
        i = end + 1;
    }
    return lines * metrics.tmHeight <= area.bottom;
}

}  // namespace

void set_fitting_text(HWND dialog, int id, const char *text) {
    HWND control = GetDlgItem(dialog, id);
    const int length = lstrlenA(text);
    char *shown = static_cast<char *>(std::malloc(2 * (size_t(length) + 1)));
    if (!control || !shown) {
        std::free(shown);
        SetDlgItemTextA(dialog, id, text);
        return;
    }
    char *laid = shown + length + 1;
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
    // A DC of its own: the label's may be its dialog's, not ready while the dialog opens.
    HDC dc = CreateCompatibleDC(nullptr);
    // The label's font, or where it keeps none (Wine's labels may not), the dialog's, which it draws with.
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0));
    if (!font) font = reinterpret_cast<HGDIOBJ>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    // Its first third and its end (the file name and extension) stay.
    bool fitted = lay_out(dc, shown, length, area, metrics, laid);
    for (int keep = run - 1; !fitted && keep > 6; --keep) {
        const int head = (keep - 3) / 3, tail = keep - 3 - head;
        char *p = shown + start + head;
        lstrcpyA(p, "...");
        lstrcpyA(p + 3, text + start + run - tail);
        fitted = lay_out(dc, shown, lstrlenA(shown), area, metrics, laid);
    }
    if (old) SelectObject(dc, old);
    DeleteDC(dc);
    SetWindowTextA(control, fitted ? laid : shown);
    std::free(shown);
}

}  // namespace morvanta
