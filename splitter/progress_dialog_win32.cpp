// The progress dialog (template 105): starts the split worker when it opens,
// shows its status and progress, and ends with the worker's result code.
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <string>

#include "platform/win32/work_dialog.h"
#include "splitter/resource_ids.h"
#include "splitter/work_dialogs.h"

namespace morvanta {
namespace {

struct ProgressRun {
    HINSTANCE instance = nullptr;
    HWND dialog = nullptr;
    SplitInput input;
    Host host;
    std::atomic<bool> cancel{false};  // set by the window thread, read by the worker
    unsigned shift = 0;               // the bar holds sizes >> shift (its range is a signed 32-bit value)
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

// The split's only status: the volume it makes.
void set_status(void *context, Activity, const char *volume_name) {
    std::string text = std::string("Making \"") + volume_name + "\". Please wait...";
    SetDlgItemTextA(run_of(context)->dialog, IDC_PROGRESS_LABEL, text.c_str());
}

OverwriteChoice ask_overwrite(void *context, const char *file_name, bool skip_offered) {
    ProgressRun *run = run_of(context);
    return ask_existing_file(run->instance, run->dialog, file_name, skip_offered);
}

void open(HWND dialog, void *context) {
    ProgressRun *run = run_of(context);
    run->dialog = dialog;
    run->cancel.store(false);
    SetDlgItemTextA(dialog, IDC_PROGRESS_LABEL, "");
}

INT_PTR split(const HWND *, void *context) {
    ProgressRun *run = run_of(context);
    run->outcome = split_package(run->input);
    return INT_PTR(run->outcome.result);
}

// Cancel, Escape and the close box only ask the worker to stop.
void cancel(void *context) { run_of(context)->cancel.store(true); }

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
    WorkDialog work;
    work.template_id = IDD_PROGRESS;
    work.cancel_id = IDC_PROGRESS_CANCEL;
    work.caption = "Morvanta";
    work.context = &run;
    work.open = open;
    work.work = split;
    work.cancel = cancel;
    run_work_dialog(instance, owner, work, 0);
    return run.outcome;
}

}  // namespace morvanta
