// morvanta-cli weld: the weld engine from a first volume into one file.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/any_volume.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/help_text.h"
#include "cli/interrupt.h"
#include "cli/printable_text.h"
#include "cli/system_error.h"
#include "cli/reader_options.h"
#include "cli/reader_steps.h"
#include "cli/recovery_steps.h"
#include "cli/terminal_host.h"
#include "cli/tracked_files.h"
#include "cli/weld_messages.h"
#include "package/volume_format.h"
#include "platform/file.h"
#include "platform/local_path.h"
#include "welder/weld_engine.h"

namespace morvanta {
namespace {

TerminalHost *g_terminal = nullptr;

// The progress line follows the bytes written, labelled with the volume read last.
void on_transfer(void *) {
    const FileActivity &a = file_activity();
    progress_update(g_terminal, a.bytes_written, local_file_name(a.last_data_path));
}

// Where the welded file goes: the standard output ("-"), the path given, a
// folder given (it ends in a separator or is one; the package's file name
// inside it), or the package's file name in the current folder. Missing
// folder levels are made, as archivers do. The engine wants a folder part,
// so a bare name gets "./". kStepOk, or the exit code after the error has
// been printed.
int choose_output(const ReaderOptions &options, WeldState *state) {
    const std::string &given = options.output;
    if (given == "-") {
        state->output_stream = standard_output();
        state->output_path = "-";
        if (state->output_stream) return kStepOk;
        print_error("there is no standard output to weld into");
        return kExitFailure;
    }
    const FileOps &files = native_file_ops();
    const char *name = state->source_file_name;
    bool into_folder = given.empty() || ends_with_separator(given) || files.folder_exists(given.c_str());
    std::string output = given;
    if (into_folder) {
        // The name comes from the package: it may only name a file in that folder.
        if (!is_plain_local_file_name(name)) {
            // A name no package of ours stores: the package is broken, as extract says too.
            print_error("the file name stored in the package, '" + std::string(name) +
                        "', is not a plain file name; give the output file with -o");
            return kExitDamaged;
        }
        output = join_path(given.empty() ? "." : given, name);
    } else if (local_folder(output).empty()) {
        output = join_path(".", output);
    }
    // A link named with -o is followed; one at the package's name in a folder is replaced.
    state->output_named = !into_folder;
    int fits = check_output_folder(output);
    if (fits != kStepOk) return fits;
    std::string folder = local_folder(output);
    // The failed mkdir's own reason (a read-only file system, say): the
    // tracked files keep it, where a later look at the folder would not.
    file_activity().last_error.clear();
    if (!create_folder_levels(tracked_file_ops(), folder)) {
        const std::string &reason = file_activity().last_error;
        print_error("cannot create the folder '" + folder + "': " + (reason.empty() ? last_system_error() : reason));
        return kExitFailure;
    }
    state->output_path = output;
    return kStepOk;
}

}  // namespace

int run_weld(const std::vector<std::string> &args) {
    ReaderOptions options;
    std::string error;
    if (!parse_reader_options(ReaderCommand::Weld, args, &options, &error)) return usage_error("weld", error);
    if (options.help) {
        std::fputs(weld_help().c_str(), stdout);
        return kExitDone;
    }
    int taken = take_first_volume(&options.first_volume);
    if (taken != kStepOk) return taken;
    TerminalHost terminal;
    WeldState state;
    int step = open_first_volume(options, options.force ? ExistingFiles::Overwrite : ExistingFiles::Ask, &terminal, &state);
    if (step != kStepOk) return step;
    // With recovery files beside it, every volume is hashed against them
    // first: the volume checksum cannot see a volume of another package.
    step = options.ignore_recovery ? kExitDone : check_volumes_before_reading(options.first_volume, &terminal);
    if (step != kExitDone) return step;
    forward_interrupt_to(&state.cancel);
    step = choose_output(options, &state);
    if (step != kStepOk) return step;
    terminal.volume_folder = local_folder(state.output_path);
    step = get_package_password(options.password_file, &state);
    if (step != kStepOk) return step;

    // The whole size is not stored; each volume holds about as much as the first.
    ChunkSpan first{0, 0};
    locate_chunk(state.first_volume_size, state.data_offset, is_last_volume(1, state.volume_count), &first);
    uint64_t volumes = state.volume_count ? state.volume_count : 1;
    terminal.engine_progress = false;
    g_terminal = &terminal;
    file_activity().on_transfer = on_transfer;
    progress_start(&terminal, uint64_t(first.length) * volumes);

    watch_pending_outputs(&state.output_pending);
    WeldResult code = weld_package(&state, &terminal.host);
    watch_pending_outputs(nullptr);
    file_activity().on_transfer = nullptr;
    progress_clear(&terminal);
    if (state.volume_count == 0) print_error(kCountZeroWarning);

    const FileActivity &a = file_activity();
    const std::string &output = state.output_written;
    switch (code) {
    case WeldResult::Done:
        if (terminal.show_progress)
            std::fprintf(stderr, "morvanta-cli: '%s' welded from %u volume%s\n", printable(output).c_str(),
                         unsigned(volumes), volumes == 1 ? "" : "s");
        return kExitDone;
    case WeldResult::Cancelled:
        if (!terminal.refused_file.empty()) print_error("'" + output + "' already exists; --force overwrites it");
        else if (terminal.declined) print_error("'" + output + "' was not overwritten");
        else print_error("cancelled; " + partial_output_note(state, true));
        return kExitCancelled;
    case WeldResult::CannotCreateOutput:
        print_error("cannot create '" + output + "': " + a.last_error + "; " + partial_output_note(state, false));
        return kExitFailure;
    case WeldResult::OutputAppeared:
        print_error("'" + output + "' was made by another program while the weld ran; it is not overwritten, "
                    "the welded file is removed");
        return kExitFailure;
    case WeldResult::WriteFailed:
        print_error("cannot write '" + output + "': " + a.last_error + "; " + partial_output_note(state, true));
        return kExitFailure;
    case WeldResult::CannotCreateFolder:
        print_error("cannot create the folder '" + local_folder(output) + "': " + a.last_error +
                    " (only the last folder of the path is created)");
        return kExitFailure;
    case WeldResult::CrcFailed:
        print_error((state.encrypted == 1
                         ? "the checksum of '" + a.last_data_path + "' does not match: the password is wrong or the volume is damaged"
                         : "the checksum of '" + a.last_data_path + "' does not match: the volume is damaged") +
                    "; " + partial_output_note(state, true));
        return kExitDamaged;
    case WeldResult::VolumeLoadFailed: {
        int exit_code = kExitDamaged;
        print_error(describe_weld_problem(state.problem, &exit_code) + "; " + partial_output_note(state, false));
        return exit_code;
    }
    case WeldResult::OutputIsVolume:
        print_error("'" + state.output_path + "' is " +
                    (state.output_volume == state.output_path ? std::string("a volume")
                                                              : "the volume '" + state.output_volume + "'") +
                    " of this package; nothing was written: give another output file");
        return kExitUsage;
    case WeldResult::Fatal:
        break;
    }
    print_error(describe_weld_fatal(state) + "; " + partial_output_note(state, false));
    return kExitFailure;
}

}  // namespace morvanta
