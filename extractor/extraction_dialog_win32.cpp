// The extraction dialog: extracts the package on a worker thread, the
// engine's host while it runs. Cancel, Escape and the close box only raise
// the cancel flag; the worker ends the dialog.
#include <windows.h>
#include <commctrl.h>

#include "extractor/extractor_windows.h"
#include "extractor/resource_ids.h"
#include "extractor/text_buffer.h"
#include "platform/message_box_host_win32.h"

namespace morvanta {
namespace {

// The host is given the address of this variable, not the handle, so it has to outlive the worker.
// WM_INITDIALOG sets it before the worker starts.
HWND g_extraction_dialog = nullptr;  // owner of the engine's boxes

HWND dialog_of(void *context) { return *static_cast<const HWND *>(context); }

void set_progress_range(void *context, uint32_t total) {
    // Called on the worker thread, so the send waits until the dialog's thread has handled it.
    // PBM_SETRANGE32 is needed because PBM_SETRANGE cuts its limits to 16 bits.
    SendDlgItemMessageA(dialog_of(context), IDC_PROGRESS, PBM_SETRANGE32, 0, LPARAM(total));
}
void set_progress(void *context, uint32_t done) {
    SendDlgItemMessageA(dialog_of(context), IDC_PROGRESS, PBM_SETPOS, WPARAM(done), 0);
}
void set_status(void *context, const char *text) { SetDlgItemTextA(dialog_of(context), IDC_LABEL, text); }
OverwriteChoice ask_overwrite(void *context, const char *file_name, bool) {
    return ask_file_exists(dialog_of(context), file_name);
}

DWORD WINAPI extraction_thread(LPVOID param) {
    HWND dialog = static_cast<HWND>(param);
    Host host = window_host(&g_extraction_dialog);
    host.set_progress_range = set_progress_range;
    host.set_progress = set_progress;
    host.set_status = set_status;
    host.ask_overwrite = ask_overwrite;
    int code = extract_package(&g_extractor.state, &host);
    // Posted, not sent, so that the worker can finish without waiting for the dialog to close. The
    // result travels in WPARAM.
    PostMessageA(dialog, kWorkerDone, WPARAM(code), 0);
    return 0;
}

INT_PTR CALLBACK extraction_dialog(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            g_extraction_dialog = dialog;
            // Cleared before the worker starts; a flag left from a cancelled run would otherwise
            // stop the new one.
            g_extractor.state.cancel = 0;
            TextBuffer<kMaxPath + 40> text;
            text.add("Extracting \"").add(g_extractor.state.output_file_name).add("\". Please wait...");
            SetDlgItemTextA(dialog, IDC_LABEL, text.c_str());
            start_worker(extraction_thread, dialog);
            return TRUE;
        }
        case kWorkerDone:
            // The value given to EndDialog becomes the return value of DialogBoxParamA, which is
            // how the worker's code reaches the caller of run_extraction_dialog.
            EndDialog(dialog, INT_PTR(wparam));
            return TRUE;
        case WM_COMMAND:
            // Windows sends IDCANCEL for Escape and for the close box, so they take the same path
            // as the button.
            if (LOWORD(wparam) == IDC_CANCEL_BUTTON || LOWORD(wparam) == IDCANCEL) g_extractor.state.cancel = 1;
            return TRUE;
    }
    return FALSE;
}

}  // namespace

int run_extraction_dialog(HWND owner) {
    int id = g_extractor.state.auto_extract != 0 ? IDD_EXTRACT_ZIP : IDD_EXTRACT_PLAIN;
    return int(DialogBoxParamA(g_extractor.instance, MAKEINTRESOURCEA(id), owner, extraction_dialog, 0));
}

}  // namespace morvanta
