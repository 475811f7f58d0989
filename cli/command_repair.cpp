// morvanta-cli repair: checks every volume against the recovery files beside
// the first volume and rebuilds the missing and damaged ones.
#include <algorithm>
#include <map>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/any_volume.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/help_text.h"
#include "cli/interrupt.h"
#include "cli/own_checks.h"
#include "cli/printable_text.h"
#include "cli/reader_steps.h"
#include "cli/recovery_options.h"
#include "cli/recovery_steps.h"
#include "cli/terminal_host.h"
#include "cli/tracked_files.h"
#include "package/constants.h"
#include "package/paths.h"
#include "platform/folder_list.h"
#include "platform/local_path.h"
#include "platform/path_join.h"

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

// A volume that is there and differs from the set but passes every check of
// its own (size, chain, checksum) may be the package's newer volume, the set
// an earlier version's: it is never rewritten on the set's word alone. The
// rebuilt files stand in for the missing volumes, and for the differing ones
// that fail their own checks, so that the chain can be followed past them.
// kExitDone when no volume is held so; else nothing is to be changed, and
// the exit code after the volumes were named.
int hold_volumes_passing_own_checks(const RecoveryOptions &options, const RecoverySet &set, const SetCheck &check,
                                    const std::string &folder, const StagedRepair &staged, TerminalHost *terminal) {
    std::vector<std::string> suspects, missing, passing;
    std::map<std::string, std::string> stand_ins;
    for (const StagedRepair::File &f : staged.files) stand_ins[set.files[f.file].name] = f.temporary;
    for (size_t i = 0; i < set.files.size(); ++i) {
        if (check.files[i].status == FileCheck::Damaged) suspects.push_back(set.files[i].name);
        if (check.files[i].status == FileCheck::Missing) missing.push_back(set.files[i].name);
    }
    if (suspects.empty()) return kExitDone;
    int step = suspects_passing_own_checks(options.first_volume, suspects, stand_ins, missing, options.password_file,
                                           terminal, &passing);
    if (step != kStepOk) return step;
    if (passing.empty()) return kExitDone;
    for (const std::string &name : passing)
        print_error("'" + join_path(folder, name) +
                    "' passes its own checks (size, chain, checksum) but differs from the recovery files: they are "
                    "of an earlier version of the package, or the volume is of another package");
    print_error("nothing was changed: 'morvanta-cli repair --force' rebuilds such a volume from the recovery files "
                "(the volume there is kept as NAME.damaged)");
    return kExitDamaged;
}

// The first path a repair of check would write that passes 260 characters
// where paths are so limited (the rebuilt file's temporary file, and the name
// a damaged file is kept under); empty when all fit.
std::string path_past_limit(const RecoverySet &set, const SetCheck &check, const std::string &folder) {
    if (!kLocalPathsLimitedTo260) return "";
    for (size_t i = 0; i < set.files.size(); ++i) {
        const FileCheck::Status status = check.files[i].status;
        if (status != FileCheck::Missing && status != FileCheck::Damaged) continue;
        const std::string &name = set.files[i].name;
        const std::string paths[] = {join_path(folder, rebuilding_name(set, name)),
                                     status == FileCheck::Damaged ? join_path(folder, name + ".damaged") : ""};
        for (const std::string &path : paths)
            if (path.size() > kMaxPath) return path;
    }
    return "";
}

// Where paths are limited to 260 characters, a recovery file of the folder
// past them cannot be opened, and its set would look incomplete or absent:
// the first such path (by name), empty when none.
std::string recovery_file_past_limit(const std::string &folder) {
    if (!kLocalPathsLimitedTo260) return "";
    std::vector<std::string> names;
    if (!list_folder_files(folder, &names)) return "";
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        const std::string path = join_path(folder, name);
        if (name.size() < 5 || path.size() <= kMaxPath) continue;
        std::string end = name.substr(name.size() - 5);
        for (char &c : end) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (end == ".par2") return path;
    }
    return "";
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
    int taken = take_first_volume(&options.first_volume);
    if (taken != kStepOk) return taken;
    install_interrupt_handler();
    TerminalHost terminal;
    init_terminal_host(&terminal, options.quiet, ExistingFiles::Ask);
    terminal.engine_progress = false;

    // The recovery files name every volume: the first volume itself may be the damaged one.
    const std::string parts_folder = local_folder(options.first_volume), parts_name = local_file_name(options.first_volume);
    std::string folder = parts_folder.empty() ? "." : parts_folder;
    // Where paths are limited to 260 characters, the package's files past them
    // cannot be opened: told before anything is looked at or changed.
    if (kLocalPathsLimitedTo260 && options.first_volume.size() > kMaxPath) {
        print_error("the path '" + printable(options.first_volume) +
                    "' is longer than 260 characters; nothing was changed: move the volumes and recovery files to a "
                    "shorter folder");
        return kExitUsage;
    }
    const std::string unreadable = recovery_file_past_limit(folder);
    if (!unreadable.empty()) {
        print_error("the path of the recovery file '" + printable(unreadable) +
                    "' is longer than 260 characters, which cannot be opened; nothing was changed: move the volumes "
                    "and recovery files to a shorter folder");
        return kExitUsage;
    }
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
    // What a repair that was killed left: the rebuilding files of this set.
    for (const std::string &leftover : remove_repair_leftovers(set, folder, &tracked_file_ops()))
        if (!options.quiet) std::printf("Removed '%s', left by a repair that did not finish\n", printable(leftover).c_str());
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
    size_t undescribed = 0, to_rebuild = 0;
    for (const FileCheck &f : check.files) {
        undescribed += f.status == FileCheck::Unusable;
        to_rebuild += f.status == FileCheck::Missing || f.status == FileCheck::Damaged;
    }
    if (check.all_good()) {
        forward_interrupt_to(nullptr);
        if (!options.quiet) std::printf("All %zu volumes are good; nothing to repair.\n", set.files.size());
        return kExitDone;
    }
    // A damaged set (descriptions lost) over volumes that are all as it says:
    // nothing that it can tell is wrong.
    if (to_rebuild == 0) {
        forward_interrupt_to(nullptr);
        if (!options.quiet)
            std::printf("The recovery files are damaged: they lack the descriptions of %zu volume%s; every volume "
                        "they describe is good, nothing to repair. 'morvanta-cli verify' checks every volume.\n",
                        undescribed, undescribed == 1 ? "" : "s");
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

    // On Windows every file the repair writes must fit in 260 characters:
    // told before the work, rather than found when it fails half way.
    const std::string too_long = path_past_limit(set, check, folder);
    if (!too_long.empty()) {
        forward_interrupt_to(nullptr);
        print_error("the path '" + printable(too_long) +
                    "', which the repair writes, is longer than 260 characters; nothing was changed: move the "
                    "volumes and recovery files to a shorter folder");
        return kExitUsage;
    }

    progress.label = "repairing";
    StagedRepair staged;
    RepairOutcome outcome = stage_repair(set, check, folder, &tracked_file_ops(), progress.watch(), 0, &staged);
    forward_interrupt_to(nullptr);
    progress_clear(&terminal);
    if (outcome.error == RecoveryError::None && !options.force) {
        int held = hold_volumes_passing_own_checks(options, set, check, folder, staged, &terminal);
        if (held != kExitDone) {
            discard_repair(&tracked_file_ops(), &staged);
            return held;
        }
    }
    if (outcome.error == RecoveryError::None) outcome = commit_repair(set, folder, &tracked_file_ops(), &staged);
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
