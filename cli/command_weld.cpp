// morvanta-cli weld: the weld engine from a first volume into one file.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/help_text.h"
#include "cli/reader_options.h"
#include "cli/reader_steps.h"
#include "cli/terminal_host.h"
#include "cli/tracked_files.h"
#include "cli/weld_messages.h"
#include "package/paths.h"
#include "package/volume_format.h"
#include "platform/path_join.h"
#include "welder/weld_engine.h"

namespace morvanta {
namespace {

TerminalHost *g_terminal = nullptr;

// The progress line follows the bytes written, labelled with the volume read last.
void on_transfer(void *) {
    const FileActivity &a = file_activity();
    progress_update(g_terminal, a.bytes_written, split_path(a.last_data_path).file_name);
}

// Where the welded file goes: the path given, a folder given (the package's
// file name inside it), or the package's file name in the current folder. The
// engine wants a folder part, so a bare name gets "./".
bool choose_output(const ReaderOptions &options, const WeldState &state, std::string *output) {
    const char *name = state.source_file_name;
    bool into_folder = options.output.empty() || native_file_ops().folder_exists(options.output.c_str());
    if (into_folder) {
        // The name comes from the package: it may only name a file in that folder.
        if (!is_bare_file_name(name)) {
            print_error("the file name stored in the package, '" + std::string(name) +
                        "', is not a plain file name; give the output file with -o");
            return false;
        }
        *output = join_path(options.output.empty() ? "." : options.output, name);
    } else {
        *output = options.output;
        if (split_path(*output).folder.empty()) *output = join_path(".", *output);
    }
    return true;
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
    TerminalHost terminal;
    WeldState state;
    int step = open_first_volume(options, options.force ? ExistingFiles::Overwrite : ExistingFiles::Ask, &terminal, &state);
    if (step != kStepOk) return step;
    if (!choose_output(options, state, &state.output_path)) return kExitFailure;
    terminal.volume_folder = split_path(state.output_path).folder;
    step = get_package_password(options.password_file, &state);
    if (step != kStepOk) return step;

    // The whole size is not stored; each volume holds about as much as the first.
    ChunkSpan first{0, 0};
    locate_chunk(uint32_t(state.first_image.size()), state.data_offset, is_last_volume(1, state.volume_count), &first);
    uint64_t volumes = state.volume_count ? state.volume_count : 1;
    terminal.engine_progress = false;
    g_terminal = &terminal;
    file_activity().on_transfer = on_transfer;
    progress_start(&terminal, uint64_t(first.length) * volumes);

    terminal.messages.clear();
    int code = weld_package(&state, &terminal.host);
    file_activity().on_transfer = nullptr;
    progress_clear(&terminal);

    const FileActivity &a = file_activity();
    const std::string &output = state.output_path;
    switch (code) {
    case kWeldDone:
        if (terminal.show_progress)
            std::fprintf(stderr, "morvanta-cli: '%s' welded from %u volume%s\n", output.c_str(), unsigned(volumes),
                         volumes == 1 ? "" : "s");
        return kExitDone;
    case kWeldCancelled:
        if (!terminal.refused_file.empty()) print_error("'" + output + "' already exists; --force overwrites it");
        else if (terminal.declined) print_error("'" + output + "' was not overwritten");
        else print_error("cancelled");
        return kExitCancelled;
    case kWeldCannotCreateOutput:
        print_error("cannot create '" + output + "': " + a.last_error);
        return kExitFailure;
    case kWeldWriteFailed:
        print_error("cannot write '" + output + "': " + a.last_error + "; it holds what was welded before");
        return kExitFailure;
    case kWeldCannotCreateFolder:
        print_error("cannot create the folder '" + split_path(output).folder + "': " + a.last_error +
                    " (only the last folder of the path is created)");
        return kExitFailure;
    case kWeldCrcFailed:
        print_error(state.encrypted == 1
                        ? "the checksum of '" + a.last_data_path + "' does not match: the password is wrong or the volume is damaged"
                        : "the checksum of '" + a.last_data_path + "' does not match: the volume is damaged");
        return kExitDamaged;
    case kWeldVolumeLoadFailed: {
        int exit_code = kExitDamaged;
        std::string why = terminal.messages.empty() ? "a volume cannot be loaded"
                                                    : describe_weld_message(terminal.messages.back(), &exit_code);
        print_error(why + "; '" + output + "' holds the volumes before it");
        return kExitDamaged;
    }
    }
    print_error(join_lines(weld_result_message(code).text ? weld_result_message(code).text : "the weld failed"));
    return kExitFailure;
}

}  // namespace morvanta
