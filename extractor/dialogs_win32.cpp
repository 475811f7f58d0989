// The dialogs the extractor window runs, over the shared Win32 layer with
// Headpiece's own templates and texts: the loading and extraction dialogs
// (the work on a worker thread), the file-exists question of ZIP mode, the
// password dialog and the package's About box.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>

#include "extractor/extractor_windows.h"
#include "extractor/resource_ids.h"
#include "extractor/text_buffer.h"
#include "platform/message_box_host_win32.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/work_dialog.h"
#include "platform/box_texts.h"

namespace morvanta {
namespace {

// The work dialogs' context is the program's Extractor.
Extractor &extractor_of(void *context) { return *static_cast<Extractor *>(context); }

// The loading dialog: its Cancel, the Escape key and the close box end the
// program at once, also mid-read.
void open_loading(HWND, void *context) { release_own_file(&extractor_of(context).state); }
INT_PTR load(const HWND *dialog, void *context) {
    const Host host = headpiece_host(dialog);
    // The window thread reads the state only after the dialog has ended.
    ExtractorState &state = extractor_of(context).state;
    if (!load_own_file(&state, &host)) {
        if (state.fatal != ExtractFatal::None) end_headpiece(*dialog, state.fatal);
        fail(*dialog, "Cannot find the program's own file!\nTry to run it from a shorter path!");
    }
    return 0;
}
void end_program(void *) { ExitProcess(0); }

const ExistingFileDialog kFileExists = {
    IDD_FILE_EXISTS, IDC_EXISTS_YES, IDC_EXISTS_YES_TO_ALL, IDC_EXISTS_SKIP, IDC_EXISTS_CANCEL, IDC_EXISTS_ICON,
    IDC_EXISTS_TEXT, "The file \"", "\" already exists.\nOverwrite it?", true,
};

// The extraction dialog is the engine's host while it runs; its context is
// the dialog, which owns the boxes and the file-exists question.
HWND dialog_of(void *context) { return *static_cast<const HWND *>(context); }
void set_progress_range(void *context, uint32_t total) {
    SendMessageA(GetDlgItem(dialog_of(context), IDC_PROGRESS), PBM_SETRANGE32, 0, LPARAM(total));
}
void set_progress(void *context, uint32_t done) {
    SendMessageA(GetDlgItem(dialog_of(context), IDC_PROGRESS), PBM_SETPOS, WPARAM(done), 0);
}
// The label while a file is extracted (the output, each archive entry). A
// long name is shortened in the middle, so that its every line shows.
void show_extracting(HWND dialog, const char *name) {
    TextBuffer<kMaxPath + 40> text;
    text.add("Extracting \"").add(name).add("\". Please wait...");
    set_fitting_text(dialog, IDC_LABEL, text.c_str());
}
// The extraction's only status: the archive entry it unpacks.
void set_status(void *context, Activity, const char *entry) { show_extracting(dialog_of(context), entry); }
OverwriteChoice ask_overwrite(void *context, const char *file_name, bool) {
    // The question's template is the program's, as the dialog's was.
    HWND dialog = dialog_of(context);
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
    return ask_existing_file(instance, dialog, kFileExists, file_name, true);
}

void open_extraction(HWND dialog, void *context) {
    ExtractorState &state = extractor_of(context).state;
    state.cancel = 0;
    show_extracting(dialog, state.output_file_name);
}
INT_PTR extract(const HWND *dialog, void *context) {
    Host host = headpiece_host(dialog);
    host.set_progress_range = set_progress_range;
    host.set_progress = set_progress;
    host.set_status = set_status;
    host.ask_overwrite = ask_overwrite;
    ExtractorState &state = extractor_of(context).state;
    ExtractResult result = extract_package(&state, &host);
    if (result == ExtractResult::Fatal) end_headpiece(*dialog, state.fatal);
    if (result == ExtractResult::BrokenVolume) show_broken_volume(*dialog, state);
    return INT_PTR(result);
}
void cancel_extraction(void *context) { extractor_of(context).state.cancel = 1; }

}  // namespace

void run_loading_dialog(Extractor &x, HWND owner) {
    WorkDialog work;
    work.template_id = IDD_LOADING;
    work.context = &x;
    work.cancel_id = IDC_CANCEL_BUTTON;
    work.caption = kExtractorCaption;
    work.open = open_loading;
    work.work = load;
    work.cancel = end_program;
    run_work_dialog(x.instance, owner, work, -1);
}

ExtractResult run_extraction_dialog(Extractor &x, HWND owner) {
    WorkDialog work;
    work.template_id = x.state.auto_extract != 0 ? IDD_EXTRACT_ZIP : IDD_EXTRACT_PLAIN;
    work.context = &x;
    work.cancel_id = IDC_CANCEL_BUTTON;
    work.caption = kExtractorCaption;
    work.open = open_extraction;
    work.work = extract;
    work.cancel = cancel_extraction;
    // A dialog that cannot be shown comes to no result: no box, the window stays.
    return ExtractResult(run_work_dialog(x.instance, owner, work, -1));
}

int run_password_dialog(Extractor &x, HWND owner) {
    const PasswordDialog dialog = {IDD_PASSWORD, IDC_PASSWORD, IDC_OK_BUTTON, IDC_CANCEL_BUTTON, kExtractorCaption};
    char *password = nullptr;
    if (!ask_password(x.instance, owner, dialog, &password)) return 0;
    if (!set_password(&x.state, password)) fail(owner, kMemoryProblemText);
    std::free(password);
    return 1;
}

// The package's About box: the designer's about text, expanded.
void run_about_dialog(const Extractor &x, HWND owner) {
    AboutBox box = {};
    box.template_id = IDD_ABOUT;
    box.ok_id = IDC_OK_BUTTON;
    box.text_id = IDC_LABEL;
    box.text = x.texts.header.about_box_text;
    show_about_box(x.instance, owner, box);
}

}  // namespace morvanta
