// morvanta-cli recover-create: recovery files over the volumes of an existing package.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/any_volume.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/help_text.h"
#include "cli/interrupt.h"
#include "cli/printable_text.h"
#include "cli/recovery_options.h"
#include "cli/recovery_steps.h"
#include "cli/terminal_host.h"
#include "package/constants.h"
#include "platform/file.h"
#include "platform/local_path.h"
#include "platform/path_join.h"
#include "recovery/recovery_set.h"

namespace morvanta {
namespace {

// Where paths are limited to 260 characters, the first recovery file path
// the set would have past them (a file no one could open again); empty when
// all fit, or when the volumes' sizes are not known yet (the later steps
// report such a volume).
std::string recovery_path_past_limit(const PackageVolumes &volumes, uint32_t percent, uint32_t files) {
    // On a platform without the limit this returns at once, so no volume is opened there just to
    // learn its size.
    if (!kLocalPathsLimitedTo260) return "";
    std::vector<uint64_t> sizes;
    for (const std::string &name : volumes.names) {
        const std::string path = join_path(volumes.folder, name);
        FileHandle file = native_file_ops().open_read(path.c_str());
        uint64_t size = 0;
        // The size is asked for only through an open handle, and the handle is closed before the
        // early return below, so a volume of unknown size leaves nothing open.
        const bool known = file && native_file_ops().size(file, &size);
        if (file) native_file_ops().close(file);
        if (!known) return "";
        sizes.push_back(size);
    }
    // The names depend on the sizes of the whole set, which is why the loop above collects them
    // all, in the order of volumes.names, before the first name is made.
    for (const std::string &name : recovery_file_names(sizes, percent, files, volumes.base_name)) {
        const std::string path = join_path(volumes.folder, name);
        if (path.size() > kMaxPath) return path;
    }
    return "";
}

}  // namespace

int run_recover_create(const std::vector<std::string> &args) {
    RecoveryOptions options;
    std::string error;
    if (!parse_recovery_options(RecoveryCommand::Create, args, &options, &error))
        return usage_error("recover-create", error);
    if (options.help) {
        std::fputs(recover_create_help().c_str(), stdout);
        return kExitDone;
    }
    // The step gets the address of the option and may settle another path there, so everything
    // below reads options.first_volume after this call.
    int taken = take_first_volume(&options.first_volume);
    if (taken != kStepOk) return taken;
    install_interrupt_handler();
    TerminalHost terminal;
    init_terminal_host(&terminal, options.quiet, ExistingFiles::Ask);
    terminal.engine_progress = false;
    PackageVolumes volumes;
    int exit_code;
    if (!find_package_volumes(options.first_volume, &volumes, &error, &exit_code)) {
        print_error(error);
        return exit_code;
    }
    // Tested ahead of the package check, so that a folder with too long a path is reported before
    // the volumes are checked and a password may be needed.
    const std::string too_long = recovery_path_past_limit(volumes, options.percent, options.files);
    if (!too_long.empty()) {
        print_error("the path of the recovery file '" + printable(too_long) +
                    "' is longer than 260 characters; nothing was written: move the volumes to a shorter folder");
        return kExitUsage;
    }
    int checked = check_package_before_recovery(options.first_volume, nullptr, options.password_file, options.quiet,
                                                &terminal);
    if (checked != kExitDone) return checked;
    // The check above worked with this same terminal; it is set up again with the same choices, so
    // that the recovery step does not start from what the check left in it.
    init_terminal_host(&terminal, options.quiet, ExistingFiles::Ask);
    terminal.engine_progress = false;
    return make_recovery_files(volumes, options.percent, options.files, options.force, options.quiet, &terminal);
}

}  // namespace morvanta
