#include "splitter/chosen_file_check_win32.h"

#include <cstring>

#include "package/constants.h"
#include "platform/message_box_host_win32.h"
#include "splitter/splitter_dialogs.h"

namespace morvanta {
namespace {

UINT_PTR CALLBACK ok_hook(HWND hook, UINT message, WPARAM, LPARAM lparam) {
    if (message != WM_NOTIFY) return 0;
    const OFNOTIFYA *notify = reinterpret_cast<const OFNOTIFYA *>(lparam);
    if (notify->hdr.code != CDN_FILEOK) return 0;
    ChosenFileTest test = reinterpret_cast<ChosenFileTest>(notify->lpOFN->lCustData);
    ChosenFileCheck check{test(notify->lpOFN->lpstrFile, native_file_ops()), notify->lpOFN->lpstrFile};
    if (check.verdict == ChosenFileVerdict::Fit) return 0;
    // The hook is a child of the chooser, which owns the box.
    warn_about_chosen_file(GetParent(hook), check);
    SetWindowLongPtrA(hook, DWLP_MSGRESULT, 1);  // the chooser stays open
    return 1;
}

}  // namespace

void check_at_ok(FileChoice *choice, ChosenFileTest test) {
    choice->hook = ok_hook;
    choice->hook_data = reinterpret_cast<LPARAM>(test);
}

void choose_stub_for_field(HWND dialog, int field) {
    char file[kMaxPath + 1] = {};
    std::strncpy(file, control_text(dialog, field).c_str(), kMaxPath);  // the chooser opens on the current file
    FileChoice choice = {GetOpenFileNameA, "Choose a Stub File", "All Files (*.*)\0*.*\0"};
    check_at_ok(&choice, check_custom_stub);
    if (choose_file(dialog, choice, file, sizeof file)) SetDlgItemTextA(dialog, field, file);
}

void warn_about_chosen_file(HWND owner, const ChosenFileCheck &check) {
    MessageBoxA(owner, chosen_file_message(check).c_str(), "Morvanta",
                MB_OK | message_box_flags(BoxIcon::Warning, BoxModality::Task));
}

}  // namespace morvanta
