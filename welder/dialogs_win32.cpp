// The dialogs Quorin's main window runs, over the shared Win32 layer with
// Quorin's own templates and texts: the loading and weld dialogs (the engine
// on a worker thread), the password dialog, the About box, the tooltips, and
// Quorin's boxes.
#include <cstdlib>

#include "package/paths.h"
#include "platform/local_path.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/work_dialog.h"
#include "welder/recovery_check.h"
#include "welder/resource_ids.h"
#include "welder/weld_words.h"
#include "welder/welder_windows.h"

namespace morvanta {
namespace {

// The work dialogs' context is the program's state.
WeldState &state_of(void *context) { return static_cast<Welder *>(context)->state; }

// A fatal condition of the engine: Quorin's box over the work dialog, then
// exit code -1.
[[noreturn]] void end_quorin(HWND dialog, WeldFatal fatal) {
    MessageBoxA(dialog, weld_fatal_text(fatal), kWelderCaption, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    ExitProcess(UINT(-1));
}

// The box for a volume the engine could not use.
void show_problem(const Host &host, const VolumeProblem &problem) {
    VolumeMessage box = weld_volume_message(problem);
    host_show_message(&host, kWelderCaption, box.text.c_str(), BoxIcon::Error, box.modality);
}

// The engine's only question: may the existing output file be replaced.
bool confirm_replace(void *context, Question, const char *file_name) {
    return ask_ok_cancel(*static_cast<const HWND *>(context), kWelderReplaceCaption, replace_question(file_name).c_str(),
                         file_name);
}

// The loading dialog has no buttons and cannot be cancelled.
INT_PTR load(const HWND *dialog, void *context) {
    const Host host = window_host(dialog);
    WeldState &state = state_of(context);
    if (!load_first_volume(&state)) {
        if (state.fatal != WeldFatal::None) end_quorin(*dialog, state.fatal);
        show_problem(host, state.problem);
        return 0;
    }
    // Only the stored name's final part is ever written; without one the first volume is broken.
    if (stored_file_name(state.source_file_name)) return 1;
    state.first_loaded = false;
    std::string text = "The volume \"" + local_file_name(state.first_volume_path) +
                       "\" is broken!\nThe source file name stored in its header names no file.\n"
                       "Probably the splitted package is unusable!";
    host_show_message(&host, kWelderCaption, text.c_str(), BoxIcon::Error, BoxModality::Task);
    return 0;
}

void open_weld(HWND dialog, void *context) {
    WeldState &state = state_of(context);
    state.cancel = 0;
    std::string name = local_file_name(state.output_path);
    // A long name is shortened in the middle, so that every line of the label shows.
    set_fitting_text(dialog, IDC_LABEL, ("Extracting \"" + name + "\". Please wait...").c_str());
}
INT_PTR weld(const HWND *dialog, void *context) {
    Host host = window_host(dialog);
    host.confirm = confirm_replace;
    WeldState &state = state_of(context);
    // A recovery set beside the first volume shows a volume of another
    // package that its own checksum cannot: nothing is written then.
    std::string volume;
    switch (check_against_recovery_set(state.first_volume_path, state.files, &state.cancel, &volume)) {
    case RecoveryCheck::Cancelled: return INT_PTR(WeldResult::Cancelled);
    case RecoveryCheck::Differs:
        host_show_message(&host, kWelderCaption, recovery_differs_message(volume).c_str(), BoxIcon::Warning,
                          BoxModality::Task);
        return INT_PTR(WeldResult::VolumeLoadFailed);  // the box has told why
    default: break;
    }
    WeldResult result = weld_package(&state, &host);
    if (result == WeldResult::Fatal) end_quorin(*dialog, state.fatal);
    if (result == WeldResult::VolumeLoadFailed) show_problem(host, state.problem);
    return INT_PTR(result);
}
void cancel_weld(void *context) { state_of(context).cancel = 1; }

// The tool ids 0 to 7 follow this order.
const Tooltip kTips[] = {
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

bool run_loading_dialog(Welder &welder, HWND owner) {
    WorkDialog work;
    work.template_id = IDD_LOADING;
    work.context = &welder;
    work.caption = kWelderCaption;
    work.work = load;
    return run_work_dialog(welder.instance, owner, work, 0) == 1;
}

WeldResult run_weld_dialog(Welder &welder, HWND owner) {
    WorkDialog work;
    work.template_id = IDD_WELD;
    work.context = &welder;
    work.cancel_id = IDC_CANCEL_BUTTON;
    work.caption = kWelderCaption;
    work.open = open_weld;
    work.work = weld;
    work.cancel = cancel_weld;
    // A dialog that cannot be shown comes to no result: no box follows.
    return WeldResult(run_work_dialog(welder.instance, owner, work, -1));
}

int run_password_dialog(Welder &welder, HWND owner) {
    const PasswordDialog dialog = {IDD_PASSWORD, IDC_PASSWORD, IDC_OK_BUTTON, IDC_CANCEL_BUTTON, kWelderCaption};
    char *password = nullptr;
    if (!ask_password(welder.instance, owner, dialog, &password)) return 0;
    welder.state.password = password;
    std::free(password);
    return 1;
}

void run_about_dialog(const Welder &welder, HWND owner) {
    AboutBox box = {};
    box.template_id = IDD_ABOUT;
    box.ok_id = IDC_OK_BUTTON;
    box.homepage_id = IDC_HOMEPAGE;
    box.homepage = MORVANTA_HOMEPAGE;
    box.focus_id = IDC_OK_BUTTON;
    show_about_box(welder.instance, owner, box);
}

void create_tooltips(HWND dialog) { create_tooltips(dialog, kTips); }

void show_box(HWND owner, const char *text, BoxIcon icon, BoxModality modality) {
    MessageBoxA(owner, text, kWelderCaption, MB_OK | message_box_flags(icon, modality));
}

}  // namespace morvanta
