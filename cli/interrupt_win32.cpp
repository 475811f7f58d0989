#include <windows.h>

#include "cli/interrupt.h"
#include "platform/file.h"

namespace morvanta {
namespace {

BOOL WINAPI on_control(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    if (interrupted()) return FALSE;  // the second one: the default handler ends the tool
    interrupt_detail::note_interrupt();
    // A split reading a pipe waits for bytes that may never come: that read
    // fails now, and the engine, seeing the request, stops as at any check.
    end_waiting_read();
    return TRUE;
}

}  // namespace

void install_interrupt_handler() { SetConsoleCtrlHandler(on_control, TRUE); }

}  // namespace morvanta
