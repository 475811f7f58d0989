// morvanta-cli recover-create: recovery files over the volumes of an existing package.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/any_volume.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/help_text.h"
#include "cli/interrupt.h"
#include "cli/recovery_options.h"
#include "cli/recovery_steps.h"
#include "cli/terminal_host.h"

namespace morvanta {

int run_recover_create(const std::vector<std::string> &args) {
    RecoveryOptions options;
    std::string error;
    if (!parse_recovery_options(RecoveryCommand::Create, args, &options, &error))
        return usage_error("recover-create", error);
    if (options.help) {
        std::fputs(recover_create_help().c_str(), stdout);
        return kExitDone;
    }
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
    int checked = check_package_before_recovery(options.first_volume, nullptr, options.password_file, options.quiet,
                                                &terminal);
    if (checked != kExitDone) return checked;
    init_terminal_host(&terminal, options.quiet, ExistingFiles::Ask);
    terminal.engine_progress = false;
    return make_recovery_files(volumes, options.percent, options.files, options.force, options.quiet, &terminal);
}

}  // namespace morvanta
