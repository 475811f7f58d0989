// The existing-file dialog (template 102): asked from the split worker,
// owned by the progress dialog. The Escape key does nothing here.
#include "platform/win32/dialogs.h"
#include "splitter/resource_ids.h"
#include "splitter/work_dialogs.h"

namespace morvanta {

OverwriteChoice ask_existing_file(HINSTANCE instance, HWND owner, const char *file_name, bool skip_offered) {
    static const ExistingFileDialog kDialog = {
        IDD_EXISTING_FILE, IDC_EXISTING_YES, IDC_EXISTING_YES_TO_ALL, IDC_EXISTING_SKIP, IDC_EXISTING_CANCEL,
        IDC_EXISTING_ICON, IDC_EXISTING_TEXT, "The file \"", "\" already exists. Overwrite it?", false,
    };
    return ask_existing_file(instance, owner, kDialog, file_name, skip_offered);
}

}  // namespace morvanta
