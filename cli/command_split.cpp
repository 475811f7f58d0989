// morvanta-cli split: the splitter's settings from the command line, the
// header built as the splitter's window builds it, then the split engine.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/file_reading.h"
#include "cli/help_text.h"
#include "cli/interrupt.h"
#include "cli/password_input.h"
#include "cli/printable_text.h"
#include "cli/program_folder.h"
#include "cli/recovery_steps.h"
#include "cli/split_options.h"
#include "cli/system_error.h"
#include "cli/terminal_host.h"
#include "cli/tracked_files.h"
#include "package/volume_format.h"
#include "splitter/settings_model.h"
#include "splitter/split_engine.h"

namespace morvanta {
namespace {

constexpr uint32_t kPictureFileSize = 5174;

// The leftside picture files, whole; the extractor needs both in its header.
bool load_picture(const std::string &path, const char *what, std::vector<uint8_t> *bytes) {
    std::string error;
    if (!read_whole_file(path, bytes, &error)) {
        print_error(error + " (the " + what + " of the extractor window)");
        return false;
    }
    if (bytes->size() != kPictureFileSize) {
        print_error(std::string("the ") + what + " '" + path + "' must be a 64x64 256-colour BMP file of 5174 bytes (it has " +
                    std::to_string(bytes->size()) + ")");
        return false;
    }
    return true;
}

// A stub that cannot be opened is named before anything is written.
bool check_stub(const std::string &path, const char *what) {
    const FileOps &files = native_file_ops();
    clear_system_error();
    FileHandle file = files.open_read(path.c_str());
    if (!file) {
        print_error("cannot read the " + std::string(what) + " '" + path + "': " + last_system_error());
        return false;
    }
    files.close(file);
    return true;
}

bool get_password(const SplitOptions &options, std::string *password, int *exit_code) {
    std::string error;
    *exit_code = kExitUsage;
    if (!options.password_file.empty()) {
        if (!read_password_file(options.password_file, password, &error)) {
            *exit_code = kExitFailure;
            print_error(error);
            return false;
        }
        if (password->empty()) {
            print_error("the password file '" + options.password_file + "' holds an empty password");
            return false;
        }
        return true;
    }
    switch (ask_password(true, password)) {
    case PasswordResult::Ok:
        if (!password->empty()) return true;
        print_error("the password is empty");
        return false;
    case PasswordResult::NoTerminal:
        print_error("--encrypt needs a terminal to ask for the password; give --password-file");
        return false;
    case PasswordResult::Mismatch:
        print_error("the two passwords differ");
        return false;
    case PasswordResult::Cancelled:
        break;
    }
    *exit_code = kExitCancelled;
    print_error("cancelled");
    return false;
}

// The source as messages name it.
std::string source_words(const PackageSettings &s) {
    return s.sourceFile == "-" ? std::string("the standard input") : "'" + s.sourceFile + "'";
}

// What a split that failed half-way leaves behind.
std::string written_so_far(const SplitOutcome &outcome, const std::string &unfinished) {
    return std::to_string(outcome.volumes_written) + " complete volume" + (outcome.volumes_written == 1 ? "" : "s") +
           " and '" + unfinished + "', as far as it was written, stay; the first volume counts 0 volumes";
}

int report_outcome(const SplitOutcome &outcome, const PackageSettings &s, const TerminalHost &terminal) {
    const FileActivity &activity = file_activity();
    switch (outcome.result) {
    case SplitResult::Done:
        if (terminal.show_progress) {
            std::fprintf(stderr, "morvanta-cli: %u volume%s written into '%s', the first is '%s'\n",
                         unsigned(outcome.volumes_written), outcome.volumes_written == 1 ? "" : "s",
                         printable(s.outputFolder).c_str(), printable(outcome.first_volume_name).c_str());
        }
        return kExitDone;
    case SplitResult::StubUnreadable:
        print_error("cannot read the stub '" + activity.last_read_path + "': " + activity.last_error);
        return kExitFailure;
    case SplitResult::StubSizeUnknown:
        print_error("cannot read the size of the stub '" + activity.last_read_path + "': " + activity.last_error);
        return kExitFailure;
    case SplitResult::OutOfMemory:
        print_error("not enough memory for the stubs or the copy buffer");
        return kExitFailure;
    case SplitResult::FirstVolumeStubHasMagic:
        print_error("the stub '" + s.headpieceFilename + "' holds the data-block magic and cannot go ahead of a volume");
        return kExitFailure;
    case SplitResult::NextVolumeStubHasMagic:
        print_error("the stub '" + s.tailpieceFilename + "' holds the data-block magic and cannot go ahead of a volume");
        return kExitFailure;
    case SplitResult::SourceUnopenable:
        print_error("cannot open " + source_words(s) + ": " + activity.last_error);
        return kExitFailure;
    case SplitResult::SourceTooLarge: {
        std::string removed;
        if (outcome.volumes_removed)
            removed = "; reading stopped there, and the " + std::to_string(outcome.volumes_removed) + " volume" +
                      (outcome.volumes_removed == 1 ? "" : "s") + " made from it were removed";
        print_error(source_words(s) + " is too large: a package holds less than 4294967295 bytes" + removed);
        return kExitFailure;
    }
    case SplitResult::VolumeSizeTooSmall: {
        uint32_t minimum = outcome.min_first_volume_size > outcome.min_next_volume_size ? outcome.min_first_volume_size
                                                                                        : outcome.min_next_volume_size;
        print_error("the volume size " + std::to_string(s.maxVolumeSize) + " is too small for these settings: give at least " +
                    std::to_string(minimum) + " bytes");
        return kExitUsage;
    }
    case SplitResult::VolumeWriteFailed:
        print_error("cannot write '" + activity.last_write_path + "': " + activity.last_error + "; " +
                    written_so_far(outcome, activity.last_write_path));
        return kExitFailure;
    case SplitResult::SourceReadFailed:
        print_error("cannot read " + source_words(s) + ": " + activity.last_error + "; " +
                    written_so_far(outcome, activity.last_write_path));
        return kExitFailure;
    case SplitResult::Cancelled:
        if (!terminal.refused_file.empty()) {
            print_error("'" + terminal.refused_file + "' already exists; --force overwrites it" +
                        (terminal.existing == ExistingFiles::Skip ? "" : ", --skip-existing takes the next number"));
        } else {
            print_error(outcome.volumes_written ? "cancelled; the volumes written so far stay in '" + s.outputFolder + "'"
                                                : std::string("cancelled"));
        }
        return kExitCancelled;
    case SplitResult::CountPatchFailed:
        print_error("cannot write the volume count into '" + activity.last_write_path + "': " + activity.last_error);
        return kExitFailure;
    case SplitResult::VolumeNameTooLong:
        print_error("the naming rule makes a volume name longer than 260 characters: '" + outcome.long_name + "'");
        return kExitUsage;
    case SplitResult::VolumeNameNotPlain:
        print_error("the naming rule makes a volume name that is not a plain file name: '" + outcome.long_name + "'");
        return kExitUsage;
    case SplitResult::VolumeIsSource:
        print_error("the volume '" + outcome.long_name + "' would replace the file to split; nothing was written to it:"
                    " choose another naming rule or output folder");
        return kExitUsage;
    case SplitResult::VolumeNameRepeated:
        if (outcome.repeats_other_file)
            print_error("the naming rules give a volume the name of the recovery file '" + outcome.long_name +
                        "'; nothing was written: choose another naming rule");
        else
            print_error("the naming rules give more than one volume the name '" + outcome.long_name +
                        "'; nothing was written: choose naming rules that number the volumes");
        return kExitUsage;
    case SplitResult::SourceNameTooLong:
        print_error("the file name of " + source_words(s) + " is longer than 260 characters");
        return kExitUsage;
    }
    print_error(join_lines(split_result_message(outcome).c_str()));
    return kExitFailure;
}

}  // namespace

int run_split(const std::vector<std::string> &args) {
    SplitOptions options;
    std::string error;
    if (!parse_split_options(args, &options, &error)) return usage_error("split", error);
    if (options.help) {
        std::fputs(split_help().c_str(), stdout);
        return kExitDone;
    }
    std::string program_folder;
    if (!find_data_folder(&program_folder)) {
        print_error("cannot find the folder of the tool's own program file");
        return kExitFailure;
    }
    complete_split_settings(&options, program_folder);
    PackageSettings &s = options.settings;

    // What can be told before the engine runs is told with the file it concerns.
    const FileOps &files = native_file_ops();
    // A folder that does not exist yet is made, every missing level of it.
    clear_system_error();
    if (!create_folder_levels(files, s.outputFolder)) {
        print_error("cannot create the output folder '" + s.outputFolder + "': " + last_system_error());
        return kExitFailure;
    }
    const bool from_standard_input = s.sourceFile == "-";
    FileInfo kind;
    const bool known = !from_standard_input && files.inspect(s.sourceFile.c_str(), true, &kind);
    if (known && kind.kind == FileKind::Folder) {
        print_error("cannot split '" + s.sourceFile + "': it is a folder");
        return kExitFailure;
    }
    if (known && kind.kind == FileKind::Socket) {
        print_error("cannot split '" + s.sourceFile + "': it is a socket, which cannot be read as a file");
        return kExitFailure;
    }
    // A pipe is opened once, by the engine: a reader that opened and closed
    // it before would end its writer.
    if (!from_standard_input && (!known || kind.kind == FileKind::Regular)) {
        clear_system_error();
        FileHandle source = files.open_read(s.sourceFile.c_str());
        if (!source) {
            print_error("cannot open '" + s.sourceFile + "': " + last_system_error());
            return kExitFailure;
        }
        files.close(source);
    }
    StubMode first_mode = first_stub_mode(s), next_mode = next_stub_mode(s);
    if (first_mode != StubMode::None &&
        !check_stub(s.headpieceFilename, first_mode == StubMode::Custom ? "custom stub" : "extractor stub"))
        return kExitFailure;
    if (next_mode != StubMode::None &&
        !check_stub(s.tailpieceFilename, next_mode == StubMode::Custom ? "custom stub" : "next-volume stub"))
        return kExitFailure;

    // The pictures go into the header of a dressed first volume; a bare one has no header.
    std::vector<uint8_t> image, mask;
    if (first_mode != StubMode::None) {
        if (!load_picture(s.leftsideImagePath, "picture", &image) ||
            !load_picture(s.leftsideMaskPath, "picture mask", &mask))
            return kExitFailure;
    }

    install_interrupt_handler();
    if (s.encrypt) {
        int exit_code;
        if (!get_password(options, &s.password, &exit_code)) return exit_code;
    }

    TerminalHost terminal;
    init_terminal_host(&terminal, options.quiet, options.existing);
    terminal.volume_folder = s.outputFolder;

    ByteBlock header = build_package_header(header_fields_for(s, image, mask), &terminal.host);

    SplitInput input;
    input.settings = &s;
    input.header = header.data;
    input.header_size = header.size;
    input.files = &tracked_file_ops();
    input.host = &terminal.host;
    if (options.recovery_percent != 0) {
        input.other_files = [](void *context, const std::vector<uint64_t> &sizes) {
            return split_recovery_file_names(*static_cast<const SplitOptions *>(context), sizes);
        };
        input.other_files_context = &options;
    }
    if (from_standard_input) input.source = standard_input();
    SplitOutcome outcome = split_package(input);
    block_free(&header);
    progress_clear(&terminal);
    int code = report_outcome(outcome, s, terminal);
    if (code != kExitDone || options.recovery_percent == 0) return code;
    return write_split_recovery(options, outcome, &terminal);
}

}  // namespace morvanta
