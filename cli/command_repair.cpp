// morvanta-cli repair: checks every volume against the recovery files beside
// the first volume and rebuilds the missing and damaged ones.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/help_text.h"
#include "cli/interrupt.h"
#include "cli/printable_text.h"
#include "cli/recovery_options.h"
#include "cli/recovery_steps.h"
#include "cli/terminal_host.h"
#include "cli/tracked_files.h"
#include "package/paths.h"
#include "platform/local_path.h"

namespace morvanta {
namespace {

std::string status_text(const FileCheck &f, size_t slices) {
    switch (f.status) {
    case FileCheck::Good: return "ok";
    case FileCheck::Missing: return "missing";
    case FileCheck::Damaged:
        return "damaged (" + std::to_string(f.missing_slices) + " of " + blocks(slices) + " bad)";
    case FileCheck::Unusable: return "unknown (the recovery files lack its description)";
    }
    return "?";
}

}  // namespace

int run_repair(const std::vector<std::string> &args) {
    RecoveryOptions options;
    std::string error;
    if (!parse_recovery_options(RecoveryCommand::Repair, args, &options, &error)) return usage_error("repair", error);
    if (options.help) {
        std::fputs(repair_help().c_str(), stdout);
        return kExitDone;
    }
    install_interrupt_handler();
    TerminalHost terminal;
    init_terminal_host(&terminal, options.quiet, ExistingFiles::Ask);
    terminal.engine_progress = false;

    // The recovery files name every volume: the first volume itself may be the damaged one.
    const std::string parts_folder = local_folder(options.first_volume), parts_name = local_file_name(options.first_volume);
    std::string folder = parts_folder.empty() ? "." : parts_folder;
    RecoverySet set;
    std::string path;
    RecoveryError loaded = load_recovery_set(folder, parts_name, &tracked_file_ops(), &set, &path);
    if (loaded != RecoveryError::None) {
        print_error(loaded == RecoveryError::NoRecoverySet
                        ? "no recovery files naming '" + parts_name + "' were found in '" + folder + "'"
                    : loaded == RecoveryError::CannotRead ? recovery_error_text(loaded, path)
                                                          : recovery_error_text(loaded, path) + "; nothing was changed");
        return loaded == RecoveryError::CannotRead ? kExitFailure : kExitDamaged;
    }
    if (set.bad_packets && !options.quiet)
        std::printf("%u damaged packet%s in the recovery files skipped\n", unsigned(set.bad_packets),
                    set.bad_packets == 1 ? "" : "s");

    RecoveryProgress progress;
    progress.terminal = &terminal;
    progress.label = "checking";
    SetCheck check;
    RecoveryError checked = check_files(set, folder, &tracked_file_ops(), progress.watch(), &check, &path);
    progress_clear(&terminal);
    if (checked != RecoveryError::None) {
        forward_interrupt_to(nullptr);
        print_error(recovery_error_text(checked, path));
        return checked == RecoveryError::Cancelled ? kExitCancelled : kExitFailure;
    }
    // Listed by name, which is the volumes' order under the usual naming rules.
    std::vector<size_t> order(set.files.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&set](size_t a, size_t b) { return set.files[a].name < set.files[b].name; });
    for (size_t i : order) {
        if (options.quiet && check.files[i].status == FileCheck::Good) continue;
        std::printf("  %-8s  %s\n", printable(set.files[i].name).c_str(),
                    status_text(check.files[i], check.files[i].good_slices.size()).c_str());
    }
    std::fflush(stdout);
    if (check.all_good()) {
        forward_interrupt_to(nullptr);
        if (!options.quiet) std::printf("All %zu volumes are good; nothing to repair.\n", set.files.size());
        return kExitDone;
    }
    for (const FileCheck &f : check.files) {
        if (f.status == FileCheck::Unusable) {
            forward_interrupt_to(nullptr);
            print_error("cannot repair: the recovery files lack the description of some volumes");
            return kExitDamaged;
        }
    }
    if (check.missing_slices > set.recovery.size()) {
        forward_interrupt_to(nullptr);
        print_error("cannot repair: " + blocks(check.missing_slices) + " are missing or damaged, the recovery files hold " +
                    std::to_string(set.recovery.size()) + "; " + blocks(check.missing_slices - set.recovery.size()) +
                    " more are needed. Nothing was changed.");
        return kExitDamaged;
    }

    progress.label = "repairing";
    RepairOutcome outcome = repair_files(set, check, folder, &tracked_file_ops(), progress.watch());
    forward_interrupt_to(nullptr);
    progress_clear(&terminal);
    for (const std::string &name : outcome.rebuilt) std::printf("Rebuilt '%s'\n", printable(name).c_str());
    for (const std::string &kept : outcome.kept)
        std::printf("The damaged file is kept as '%s'\n", printable(kept).c_str());
    if (outcome.error != RecoveryError::None) {
        print_error(recovery_error_text(outcome.error, outcome.path));
        return outcome.error == RecoveryError::Cancelled ? kExitCancelled
               : outcome.error == RecoveryError::Singular || outcome.error == RecoveryError::RebuiltWrong ? kExitDamaged
                                                                                                         : kExitFailure;
    }
    std::printf("Repaired: %zu volume%s rebuilt from %s of recovery data.\n", outcome.rebuilt.size(),
                outcome.rebuilt.size() == 1 ? "" : "s", blocks(check.missing_slices).c_str());
    return kExitDone;
}
}  // namespace morvanta
