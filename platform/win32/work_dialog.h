// A worker thread under a modal work dialog: the dialog starts the worker
// when it opens and ends with the worker's result. Cancel, Escape and the
// close box only call the dialog's cancel operation; the worker ends the
// dialog. The run's state lives in the dialog (DWLP_USER), so several
// programs and several dialogs share this one procedure.
#pragma once

#include <windows.h>

namespace morvanta {

struct WorkDialog {
    int template_id = 0;
    int cancel_id = 0;            // the dialog's own Cancel button; 0: none
    const char *caption = "";     // of the box shown when no thread can be made
    void *context = nullptr;
    // On the window thread, before the worker starts (texts, the state's
    // dialog); may be null.
    void (*open)(HWND dialog, void *context) = nullptr;
    // On the worker thread: *dialog is the open dialog, the owner of the
    // worker's boxes. Returns the dialog's result.
    INT_PTR (*work)(const HWND *dialog, void *context) = nullptr;
    // Cancel, Escape and the close box; null: they do nothing.
    void (*cancel)(void *context) = nullptr;
};

// Runs the dialog modally over owner and returns the worker's result, or
// fallback when the dialog cannot be shown at all. A thread that cannot be
// created shows "Cannot create the thread!" and ends the process with exit
// code -1.
INT_PTR run_work_dialog(HINSTANCE instance, HWND owner, const WorkDialog &work, INT_PTR fallback);

}  // namespace morvanta
