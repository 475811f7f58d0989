/*
 * Runs the caller's work function on a second thread while a modal dialog is up, and returns that
 * function's result. One WorkRun on the stack serves both threads: the dialog procedure fills it
 * in and starts the worker, which posts its result back when done; the procedure then waits for
 * the thread and closes the dialog. Cancelling only calls the caller's cancel function, so the
 * dialog stays until the work returns.
 */
#include "platform/win32/work_dialog.h"

namespace morvanta {
namespace {

// Posted by the worker when its work has returned; wparam is the result.
constexpr UINT kWorkerDone = WM_APP + 1;

struct WorkRun {
    const WorkDialog *work;
    HWND dialog;
    HANDLE thread;
};

DWORD WINAPI worker(LPVOID parameter) {
    WorkRun *run = static_cast<WorkRun *>(parameter);
    INT_PTR result = run->work->work(&run->dialog, run->work->context);
    // Posted, not sent: a send would wait for the handler, which itself waits for this thread to
    // end, and neither would go on.
    PostMessageA(run->dialog, kWorkerDone, WPARAM(result), 0);
    return 0;
}

INT_PTR CALLBACK work_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    WorkRun *run = reinterpret_cast<WorkRun *>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (message == WM_INITDIALOG) {
        run = reinterpret_cast<WorkRun *>(lparam);
        SetWindowLongPtrA(dialog, DWLP_USER, lparam);
        // Must come before CreateThread, as the worker reads it without any lock.
        run->dialog = dialog;
        if (run->work->open) run->work->open(dialog, run->work->context);
        DWORD id = 0;
        run->thread = CreateThread(nullptr, 0, worker, run, 0, &id);
        if (!run->thread) {
            MessageBoxA(dialog, "Cannot create the thread!\nTry to restart your computer!", run->work->caption,
                        MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
            ExitProcess(UINT(-1));
        }
        return TRUE;
    }
    if (!run) return FALSE;  // messages that come before WM_INITDIALOG
    switch (message) {
        case WM_COMMAND: {
            // Enter and every other command do nothing here.
            const int id = LOWORD(wparam);
            if ((id == IDCANCEL || (run->work->cancel_id && id == run->work->cancel_id)) && run->work->cancel)
                run->work->cancel(run->work->context);
            return TRUE;
        }
        case WM_CLOSE:
            if (run->work->cancel) run->work->cancel(run->work->context);
            return TRUE;
        case kWorkerDone:
            // Once the thread has ended nothing else uses run, so the caller's stack frame may go.
            WaitForSingleObject(run->thread, INFINITE);
            CloseHandle(run->thread);
            run->thread = nullptr;
            EndDialog(dialog, INT_PTR(wparam));
            return TRUE;
    }
    return FALSE;
}

}  // namespace

INT_PTR run_work_dialog(HINSTANCE instance, HWND owner, const WorkDialog &work, INT_PTR fallback) {
    WorkRun run = {&work, nullptr, nullptr};
    INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(work.template_id), owner, work_proc,
                                     reinterpret_cast<LPARAM>(&run));
    // Set only when the dialog opened, so a worker's own result of -1 is not taken for a failed
    // dialog.
    return run.dialog ? result : fallback;
}

}  // namespace morvanta
