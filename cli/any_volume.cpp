/*
 * Turns a path to a later volume into the path of the first volume whose chain leads there: the
 * file names beside it go to the search, and the finding decides whether the path stays, is
 * replaced, or the command ends with an exit code.
 */
#include "cli/any_volume.h"

#include <vector>

#include "cli/exit_codes.h"
#include "cli/printable_text.h"
#include "cli/reader_steps.h"
#include "cli/terminal_host.h"
#include "package/first_volume_search.h"
#include "platform/folder_list.h"
#include "platform/local_path.h"

namespace morvanta {

int take_first_volume(std::string *path) {
    std::vector<std::string> names;
    // An unreadable folder leaves the given file alone: the command reports what it finds in it.
    if (!list_folder_files(local_folder(*path), &names)) names.clear();
    FirstVolumeFinding found = find_first_volume(native_file_ops(), *path, names);
    switch (found.result) {
    // NotFound is no error at this point: the path stays as typed and the command goes on with it.
    case FirstVolumeSearch::Given:
    case FirstVolumeSearch::NotFound: return kStepOk;
    case FirstVolumeSearch::NoMemory: print_error("not enough memory to look for the first volume"); return kExitFailure;
    case FirstVolumeSearch::TwoPackages:
        print_error("'" + printable(*path) + "' is not a first volume, and the volumes of two packages lead to it: '" +
                    printable(found.first) + "' and '" + printable(found.other) + "'; name the first volume to use");
        return kExitUsage;
    case FirstVolumeSearch::Found: break;
    }
    // The message is built before the assignment because it quotes the path as it was given.
    print_error("'" + printable(*path) + "' is volume " + std::to_string(found.number) +
                " of its package; starting from its first volume '" + printable(found.first) + "'");
    *path = found.first;
    return kStepOk;
}

}  // namespace morvanta
