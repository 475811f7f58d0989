// Split, as the main window runs it: read back, load the leftside picture,
// check the fields, build the package header, run the split engine under the
// progress dialog and show its result.
#include <string>

#include "package/byte_block.h"
#include "package/constants.h"
#include "package/volume_format.h"
#include "platform/box_texts.h"
#include "platform/host_fatal.h"
#include "platform/message_box_host_win32.h"
#include "splitter/chosen_file_check_win32.h"
#include "splitter/main_window_model.h"
#include "splitter/settings_model.h"
#include "splitter/splitter_windows.h"
#include "splitter/split_words.h"
#include "splitter/work_dialogs.h"

namespace morvanta {
namespace {

// The checks before a split; false when one of them stops it.
bool settings_ready(HWND dialog) {
    const PackageSettings &s = splitter_of(dialog).settings;
    SplitCheck check = check_split(s, native_file_ops());
    if (check == SplitCheck::NoPackageName) {
        int answer = show_box(dialog, split_check_message(check), BoxIcon::Warning, BoxModality::Task,
                              MB_OKCANCEL | MB_DEFBUTTON2);
        if (answer != IDOK) return false;
        check = check_split(s, native_file_ops(), SplitCheck::NoPassword);
    }
    if (check != SplitCheck::Ready) {
        show_box(dialog, split_check_message(check), BoxIcon::Warning, BoxModality::Task);
        return false;
    }
    // The field keeps what was typed; the package holds at most 260 characters of it.
    if (s.defExtractPath.size() > kMaxPath) {
        const std::string text = "The default extract path \"" + s.defExtractPath +
                                 "\" is longer than 260 characters!\nPlease choose a shorter path!";
        show_box(dialog, text.c_str(), BoxIcon::Warning, BoxModality::Task);
        return false;
    }
    ChosenFileCheck chosen = check_chosen_files(s, native_file_ops());
    if (chosen.verdict == ChosenFileVerdict::Fit) return true;
    warn_about_chosen_file(dialog, chosen);
    return false;
}

void show_result(HWND dialog, const SplitOutcome &outcome) {
    BoxIcon icon = split_result_icon(outcome.result);
    show_box(dialog, split_result_message(outcome).c_str(), icon,
             icon == BoxIcon::Error ? BoxModality::System : BoxModality::Task);
    if (split_result_is_fatal(outcome.result)) ExitProcess(UINT(-1));  // nothing is saved
    if (outcome.result == SplitResult::VolumeSizeTooSmall) {
        uint32_t larger = outcome.min_first_volume_size > outcome.min_next_volume_size ? outcome.min_first_volume_size
                                                                                        : outcome.min_next_volume_size;
        splitter_of(dialog).settings.maxVolumeSize = larger;
        refresh_controls(dialog);
    }
}

}  // namespace

void split_from_window(HWND dialog) {
    read_back_controls(dialog);
    Splitter &splitter = splitter_of(dialog);
    PackageSettings &s = splitter.settings;
    const Host host = window_host(&splitter.main_window);
    if (load_leftside_picture(s.leftsideImagePath.c_str(), s.leftsideMaskPath.c_str(), &splitter.picture,
                              native_file_ops(), &host) != 0)
        return;
    if (!settings_ready(dialog)) return;

    // The header's auto-extract flag is 0 for a source that is no ZIP file,
    // while the setting itself, and so the tick, stays as the user left it.
    ByteBlock header = build_package_header(header_fields_for(s, splitter.picture.image, splitter.picture.mask));
    if (!header.data) host_fatal(&host, "Morvanta", kMemoryProblemText);
    SplitInput input;
    input.settings = &s;
    input.header = header.data;
    input.header_size = header.size;
    SplitOutcome outcome = run_split_with_progress(splitter.instance, dialog, input);
    block_free(&header);
    show_result(dialog, outcome);
}

}  // namespace morvanta
