/*
 * Makes one tooltip window for a window's controls and registers a tool per table entry. The
 * controls must exist before the call, since their handles and client areas are read here.
 */
#include <windows.h>
#include <commctrl.h>

#include "platform/win32/controls.h"

namespace morvanta {

void create_tooltips(HWND window, const Tooltip *tips, unsigned count) {
    HWND tooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
    if (!tooltip) return;
    // Setting a width makes longer tips wrap, here at 200 pixels.
    SendMessageA(tooltip, TTM_SETMAXTIPWIDTH, 0, 200);
    SendMessageA(tooltip, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(10000, 0));
    for (UINT_PTR id = 0; id < count; ++id) {
        TOOLINFOA tool = {};
        tool.cbSize = TTTOOLINFOA_V2_SIZE;  // understood by every comctl32 version
        // Without TTF_IDISHWND, uId is a plain number and the tool is the rectangle taken below,
        // not the whole control window.
        tool.uFlags = TTF_SUBCLASS;
        tool.hwnd = GetDlgItem(window, tips[id].control);
        tool.uId = id;
        tool.lpszText = const_cast<char *>(tips[id].text);
        GetClientRect(tool.hwnd, &tool.rect);
        SendMessageA(tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

}  // namespace morvanta
