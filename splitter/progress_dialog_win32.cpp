// The progress dialog (template 105): starts the split worker when it opens,
// shows its status and progress, and ends with the worker's result code.
#include <windows.h>
#include <commctrl.h>

#include <atomic>

#include "splitter/resource_ids.h"
#include "splitter/work_dialogs.h"

namespace morvanta {
namespace {

// Posted by the worker when split_package has returned.
constexpr UINT kWorkerDone = WM_APP + 1;

struct ProgressRun {
    HINSTANCE instance = nullptr;
    HWND dialog = nullptr;
    SplitInput input;
    Host host;
    std::atomic<bool> cancel{false};  // set by the window thread, read by the worker
    unsigned shift = 0;               // the bar holds sizes >> shift (its range is a signed 32-bit value)
    HANDLE thread = nullptr;
    SplitOutcome outcome;
};

ProgressRun *run_of(void *context) { return static_cast<ProgressRun *>(context); }

bool cancel_requested(void *context) { return run_of(context)->cancel.load(); }

void set_progress_range(void *context, uint32_t total) {
    ProgressRun *run = run_of(context);
    run->shift = 0;
    while ((total >> run->shift) > 0x7FFFFFFFu) ++run->shift;
    SendDlgItemMessageA(run->dialog, IDC_PROGRESS_BAR, PBM_SETRANGE32, 0, LPARAM(total >> run->shift));
}

void set_progress(void *context, uint32_t done) {
    ProgressRun *run = run_of(context);
    SendDlgItemMessageA(run->dialog, IDC_PROGRESS_BAR, PBM_SETPOS, WPARAM(done >> run->shift), 0);
}

void set_status(void *context, const char *text) { SetDlgItemTextA(run_of(context)->dialog, IDC_PROGRESS_LABEL, text); }

OverwriteChoice ask_overwrite(void *context, const char *file_name, bool skip_offered) {
    ProgressRun *run = run_of(context);
    return ask_existing_file(run->instance, run->dialog, file_name, skip_offered);
}

DWORD WINAPI split_worker(void *parameter) {
    ProgressRun *run = static_cast<ProgressRun *>(parameter);
    run->outcome = split_package(run->input);
    PostMessageA(run->dialog, kWorkerDone, 0, 0);
    return 0;
}

INT_PTR CALLBACK progress_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    ProgressRun *run = reinterpret_cast<ProgressRun *>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            run = reinterpret_cast<ProgressRun *>(lparam);
            SetWindowLongPtrA(dialog, DWLP_USER, lparam);
            run->dialog = dialog;
            run->cancel.store(false);
            SetDlgItemTextA(dialog, IDC_PROGRESS_LABEL, "");
            run->thread = CreateThread(nullptr, 0, split_worker, run, 0, nullptr);
            if (!run->thread) {
                MessageBoxA(dialog, "Cannot create the thread!\nTry to restart your computer!", "Morvanta",
                            MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
                ExitProcess(UINT(-1));
            }
            return TRUE;
        }
    }
    if (!run) return FALSE;  // messages that come before WM_INITDIALOG
    switch (message) {
        case WM_COMMAND:
            // Cancel, Escape (IDCANCEL) and Enter only ask the worker to stop.
            if (LOWORD(wparam) == IDC_PROGRESS_CANCEL || LOWORD(wparam) == IDCANCEL) run->cancel.store(true);
            return TRUE;
        case WM_CLOSE:
            run->cancel.store(true);
            return TRUE;
        case kWorkerDone:
            WaitForSingleObject(run->thread, INFINITE);
            CloseHandle(run->thread);
            run->thread = nullptr;
            EndDialog(dialog, INT_PTR(run->outcome.result));
            return TRUE;
    }
    return FALSE;
}

}  // namespace

SplitOutcome run_split_with_progress(HINSTANCE instance, HWND owner, const SplitInput &input) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);

    ProgressRun run;
    run.instance = instance;
    run.host.context = &run;
    run.host.cancel_requested = cancel_requested;
    run.host.set_progress_range = set_progress_range;
    run.host.set_progress = set_progress;
    run.host.set_status = set_status;
    run.host.ask_overwrite = ask_overwrite;
    run.input = input;
    run.input.host = &run.host;
    run.outcome.result = SplitResult::Cancelled;  // kept when the dialog cannot be shown at all
    DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_PROGRESS), owner, progress_proc, reinterpret_cast<LPARAM>(&run));
    return run.outcome;
}

}  // namespace morvanta
