// morvanta-cli verify: the weld engine's walk along the chain, writing
// nothing, with a verdict for every volume.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/any_volume.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/help_text.h"
#include "cli/json_writer.h"
#include "cli/printable_text.h"
#include "cli/reader_options.h"
#include "cli/reader_steps.h"
#include "cli/recovery_steps.h"
#include "cli/terminal_host.h"
#include "cli/tracked_files.h"
#include "cli/weld_messages.h"
#include "package/volume_chain.h"
#include "platform/file.h"
#include "platform/local_path.h"
#include "welder/weld_engine.h"

namespace morvanta {
namespace {

// on_transfer ignores its argument and finds the terminal here. It points at a local of
// run_verify, so the callback has to be taken out before that function returns.
TerminalHost *g_terminal = nullptr;

// Follows the bytes read, the same measure as the total handed to progress_start, and labels the
// line with the volume read last.
void on_transfer(void *) {
    const FileActivity &a = file_activity();
    progress_update(g_terminal, a.bytes_read, local_file_name(a.last_data_path));
}

// The verdict of a volume in --json's document.
const char *status_key(VolumeStatus status) {
    switch (status) {
    case VolumeStatus::Ok: return "ok";
    case VolumeStatus::Missing: return "missing";
    case VolumeStatus::NotAVolume: return "not_a_volume";
    case VolumeStatus::NotFirstVolume: return "not_first_volume";
    case VolumeStatus::Broken: return "broken";
    case VolumeStatus::CrcMismatch: return "damaged";
    }
    // The switch has no default, so compilers that warn about unhandled enum values can point out
    // a status added later.
    return "?";
}

// These words cover a check that ran; run_verify uses "ignored" when the check was skipped.
const char *recovery_key(RecoveryVerdict verdict) {
    switch (verdict) {
    case RecoveryVerdict::NoSet: return "none";
    case RecoveryVerdict::AllMatch: return "matches";
    case RecoveryVerdict::Differs: return "differs";
    case RecoveryVerdict::Unsure: return "unsure";
    case RecoveryVerdict::Failed: return "failed";
    }
    return "?";
}

// Words for the table on standard output. Its status column is eight characters wide at least, so
// a longer word such as "no volume" pushes the path to the right and is not cut.
const char *status_word(VolumeStatus status) {
    switch (status) {
    case VolumeStatus::Ok: return "ok";
    case VolumeStatus::Missing: return "missing";
    case VolumeStatus::NotAVolume: return "no volume";
    case VolumeStatus::NotFirstVolume: return "no first volume";
    case VolumeStatus::Broken: return "broken";
    case VolumeStatus::CrcMismatch: return "damaged";
    }
    return "?";
}

// One line naming the volume and what is wrong with it.
std::string problem_line(const VolumeReport &r, bool encrypted, const std::string &missing_reason) {
    std::string name = "volume " + std::to_string(r.number) + " '" + r.path + "'";
    switch (r.status) {
    case VolumeStatus::Ok: return "";
    case VolumeStatus::Missing:
        // Missing covers both a file that is absent and one that exists but cannot be opened, so
        // the disk is asked again here to pick the wording.
        return name + (volume_file_is_there(r.path) ? " cannot be opened: " : " is missing: ") +
               missing_reason;
    case VolumeStatus::NotAVolume: return name + " is not a volume of a Morvanta package";
    case VolumeStatus::NotFirstVolume: return name + " is not the first volume of a package";
    case VolumeStatus::Broken:
        return name + " " + broken_volume_words(r.problem);
    case VolumeStatus::CrcMismatch:
        return name + (encrypted ? " fails its checksum: it is damaged, or the password is wrong"
                                 : " fails its checksum: it is damaged");
    }
    return name;
}

}  // namespace

int run_verify(const std::vector<std::string> &args) {
    ReaderOptions options;
    std::string error;
    if (!parse_reader_options(ReaderCommand::Verify, args, &options, &error)) return usage_error("verify", error);
    if (options.help) {
        std::fputs(verify_help().c_str(), stdout);
        return kExitDone;
    }
    // Kept as typed, because take_first_volume gets a pointer to the option and may change it; the
    // JSON document reports both.
    const std::string given = options.first_volume;
    int taken = take_first_volume(&options.first_volume);
    if (taken != kStepOk) return taken;
    TerminalHost terminal;
    WeldState state;
    int step = open_first_volume(options, ExistingFiles::Ask, &terminal, &state);
    // Needs the state that open_first_volume fills, so it runs only after that succeeded. A
    // failure of either step is returned as the exit code.
    if (step == kStepOk) step = get_package_password(options.password_file, &state);
    if (step != kStepOk) return step;
    bool encrypted = state.encrypted == 1;

    // A stored count of zero is treated as one here, which keeps the progress total from being
    // multiplied by zero. The zero itself gets its own warning after the walk.
    uint32_t count = state.volume_count ? state.volume_count : 1;
    terminal.engine_progress = false;
    g_terminal = &terminal;
    FileActivity &activity = file_activity();
    // Reads made while opening the package must not count towards the walk's progress.
    activity.bytes_read = 0;
    activity.on_transfer = on_transfer;
    // An estimate that takes every volume to be as large as the first: 3 volumes with a first of
    // 1000 bytes give 3000, too much if the last is shorter. The cast comes before the
    // multiplication so that it is done in 64 bits.
    progress_start(&terminal, uint64_t(state.first_volume_size) * count);

    // Small volumes are kept as the walk reads them: the recovery check
    // after it takes them from memory instead of opening them again.
    state.files = &keeping_file_ops();
    std::vector<VolumeReport> reports;
    WeldResult code = verify_package(&state, &terminal.host, &reports);
    // Removed before the line is cleared, so that no later read, such as those of the recovery
    // check, draws it again through this callback.
    activity.on_transfer = nullptr;
    progress_clear(&terminal);
    // A cancelled or fatal walk ends here with a message alone: no table, no recovery check and no
    // JSON document.
    if (code == WeldResult::Cancelled) {
        print_error("cancelled");
        return kExitCancelled;
    }
    if (code == WeldResult::Fatal) {
        print_error(describe_weld_fatal(state));
        return kExitFailure;
    }

    // crc_bad is the part of bad that failed the checksum; it is compared with the number of
    // reports below to suspect the password.
    size_t bad = 0, crc_bad = 0;
    bool unreadable = false;  // a volume that is there but cannot be opened: a failure, not damage
    for (const VolumeReport &r : reports) {
        if (!options.quiet && !options.json)
            std::printf("%5u  %-8s  %s\n", unsigned(r.number), status_word(r.status), printable(r.path).c_str());
        if (r.status == VolumeStatus::CrcMismatch) ++crc_bad;
        if (r.status != VolumeStatus::Ok) ++bad;
    }
    // Pushes the buffered table out before the problem lines are printed, so the two keep their
    // order.
    std::fflush(stdout);
    for (const VolumeReport &r : reports) {
        // last_error belongs to one path only, so it is used just for the volume it was recorded
        // for; others get a general reason.
        std::string reason = activity.last_read_path == r.path ? activity.last_error : "it cannot be opened";
        if (r.status != VolumeStatus::Ok) print_error(problem_line(r, encrypted, reason));
        if (r.status == VolumeStatus::Missing && volume_file_is_there(r.path)) unreadable = true;
    }
    // Number of the last volume reported on. With a count of 5 and a walk that stopped at 3, the
    // message says volumes 4 to 5 were not reached; stopping at 4 gives the singular form.
    uint32_t reached = reports.empty() ? 0 : reports.back().number;
    if (code == WeldResult::VolumeLoadFailed && reached + 1 == count)
        print_error("volume " + std::to_string(count) + " was not reached");
    else if (code == WeldResult::VolumeLoadFailed && reached < count)
        print_error("volumes " + std::to_string(reached + 1) + " to " + std::to_string(count) + " were not reached");
    // One volume that passes shows the password fits, so all must fail. The test for more than
    // zero keeps an empty list, where 0 equals 0, from blaming the password.
    if (encrypted && crc_bad == reports.size() && crc_bad > 0)
        print_error("no volume passed its checksum: the password is most likely wrong");
    if (state.volume_count == 0) print_error(kCountZeroWarning);
    // The volume checksum misses a chunk moved by a zeroed byte before it and
    // a volume of another package: the recovery files' MD5s see both.
    bool matches = true;
    // Stays when the check is skipped; matches then stays true as well, so the skipped check
    // cannot change the exit code.
    const char *recovery_state = "ignored";
    bool repairable = false;
    if (!options.ignore_recovery && options.json) {
        // The same check as report_recovery_files, its verdict into the document instead of onto stdout.
        RecoverySet set;
        SetCheck check;
        RecoveryVerdict verdict = check_against_recovery(options.first_volume, &terminal, &set, &check,
                                                         &keeping_file_ops());
        // Having no recovery files is no failure, but an unsure or failed check counts against the
        // package.
        matches = verdict == RecoveryVerdict::NoSet || verdict == RecoveryVerdict::AllMatch;
        recovery_state = recovery_key(verdict);
        repairable = verdict == RecoveryVerdict::Differs && check.repairable(set);
    } else if (!options.ignore_recovery) {
        matches = report_recovery_files(options.first_volume, bad || code != WeldResult::Done, options.quiet,
                                        &terminal, &keeping_file_ops());
    }
    forget_kept_files();
    // A volume that is there but cannot be opened outranks damage: with one such volume and one
    // failed checksum the result is kExitFailure. A recovery mismatch alone gives kExitDamaged,
    // even if all volumes passed.
    const int exit_code = bad || code != WeldResult::Done ? (unreadable ? kExitFailure : kExitDamaged)
                          : !matches                      ? kExitDamaged
                                                          : kExitDone;
    if (options.json) {
        JsonWriter json;
        json.begin_object();
        json.key("first_volume"), json.text(options.first_volume);
        json.key("given"), json.text(given);
        json.key("source_file"), json.text(state.source_file_name);
        json.key("encrypted"), json.boolean(encrypted);
        // The stored count, so a zero shows up here as zero and not as the one used for progress.
        json.key("volume_count"), json.number(state.volume_count);
        json.key("volumes");
        json.begin_array();
        for (const VolumeReport &r : reports) {
            VolumeTail tail;
            // The size is read anew from the disk; if that fails the key still gets a value, null,
            // and the volume stays in the list.
            bool sized = read_volume_tail(native_file_ops(), r.path.c_str(), &tail) == ChainVerdict::Ok;
            json.begin_object();
            json.key("number"), json.number(r.number);
            json.key("path"), json.text(r.path);
            json.key("size");
            sized ? json.number(tail.size) : json.null();
            json.key("verdict"), json.text(status_key(r.status));
            json.end_object();
        }
        json.end_array();
        json.key("volumes_reached"), json.number(reached);
        json.key("recovery");
        json.begin_object();
        json.key("state"), json.text(recovery_state);
        json.key("repairable"), json.boolean(repairable);
        json.end_object();
        // Taken from the exit code, so the document and the process result cannot disagree.
        json.key("good"), json.boolean(exit_code == kExitDone);
        json.end_object();
        std::fputs(json.document().c_str(), stdout);
        return exit_code;
    }
    if (exit_code != kExitDone) return exit_code;
    if (!options.quiet)
        std::printf("%u volume%s checked, all good\n", unsigned(reports.size()), reports.size() == 1 ? "" : "s");
    return kExitDone;
}

}  // namespace morvanta
