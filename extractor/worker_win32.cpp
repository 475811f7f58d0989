// Boxes with the program's caption, the engine's questions and the fatal end.
#include "extractor/extractor_windows.h"
#include "platform/message_box_host_win32.h"

namespace morvanta {
namespace {

// The engine's questions about a file, owned by the work dialog (*context).
bool ask_question(void *context, Question question, const char *name) {
    // The handle is read through the pointer at each question, so the box gets the dialog's value
    // of that moment.
    HWND owner = *static_cast<const HWND *>(context);
    char text[kQuestionTextSize];
    question_text(question, name, text);
    return question == Question::InsertNextVolume ? ask_retry_cancel(owner, kExtractorCaption, text, name)
                                                  : ask_ok_cancel(owner, kExtractorReplaceCaption, text, name);
}

}  // namespace

// One function serves both callbacks, since the question itself picks the box: Retry/Cancel for
// the next volume, OK/Cancel otherwise. The HWND variable, not just its value, must outlive the
// host.
Host headpiece_host(const HWND *dialog) {
    Host host = window_host(dialog);
    host.confirm = ask_question;
    host.retry = ask_question;
    return host;
}

void show_box(HWND owner, const char *caption, const char *text, BoxIcon icon, BoxModality modality) {
    MessageBoxA(owner, text, caption, MB_OK | message_box_flags(icon, modality));
}

// Does not return: callers such as take_password use a pointer right after their null check
// without a branch of their own.
void fail(HWND owner, const char *text) {
    MessageBoxA(owner, text, kExtractorCaption, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    ExitProcess(UINT(-1));
}

// A fatal end without a text closes the program with no box, under the same exit code.
void end_headpiece(HWND owner, ExtractFatal fatal) {
    const char *text = extract_fatal_text(fatal);
    if (text) fail(owner, text);
    ExitProcess(UINT(-1));
}

void show_broken_volume(HWND owner, const ExtractorState &state) {
    char text[kVolumeTextSize];
    extract_volume_message(&state, text);
    show_box(owner, kExtractorCaption, text, BoxIcon::Error, extract_volume_modality(&state));
}

}  // namespace morvanta
