// The main dialog's tooltips: one topmost tooltip window, a tool for each of
// eight controls, following the mouse by subclassing the control.
#include <windows.h>
#include <commctrl.h>

#include "welder/resource_ids.h"
#include "welder/welder_windows.h"

namespace morvanta {
namespace {

struct Tip {
    int control;
    const char *text;
};

// The tool ids 0 to 7 follow this order.
const Tip kTips[] = {
    {IDC_FIRST_VOLUME, "Path to the first volume of the package to weld"},
    {IDC_BROWSE_FIRST, "Choose a first volume of a package to weld"},
    {IDC_OUTPUT, "The path to the file that the package will be welded as"},
    {IDC_BROWSE_OUTPUT, "Choose the file that the package will be welded as"},
    {IDC_ABOUT, "About Quorin"},
    {IDC_HELP_BUTTON, "Show reference"},
    {IDC_WELD, "Weld the package"},
    {IDC_EXIT, "Get outta here"},
};

}  // namespace

void create_tooltips(HWND dialog) {
    HWND tips = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr,
                                g_welder.instance, nullptr);
    if (!tips) return;  // the window works without its tips
    SendMessageA(tips, TTM_SETMAXTIPWIDTH, 0, 200);
    SendMessageA(tips, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(10000, 0));
    for (UINT_PTR id = 0; id < sizeof kTips / sizeof kTips[0]; ++id) {
        TOOLINFOA tool = {};
        tool.cbSize = TTTOOLINFOA_V2_SIZE;  // understood by every comctl32 version
        tool.uFlags = TTF_SUBCLASS;
        tool.hwnd = GetDlgItem(dialog, kTips[id].control);
        tool.uId = id;
        tool.lpszText = const_cast<char *>(kTips[id].text);
        GetClientRect(tool.hwnd, &tool.rect);
        SendMessageA(tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

}  // namespace morvanta
