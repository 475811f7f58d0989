// morvanta-cli split: the splitter's settings from the command line, the
// header built as the splitter's window builds it, then the split engine.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/file_reading.h"
#include "cli/help_text.h"
#include "cli/interrupt.h"
#include "cli/json_writer.h"
#include "cli/password_input.h"
#include "cli/printable_text.h"
#include "cli/program_folder.h"
#include "cli/recovery_steps.h"
#include "cli/split_options.h"
#include "cli/system_error.h"
#include "cli/terminal_host.h"
#include "cli/tracked_files.h"
#include "package/volume_chain.h"
#include "package/volume_format.h"
#include "platform/file.h"
#include "platform/pending_output.h"
#include "platform/local_path.h"
#include "splitter/settings_model.h"
#include "splitter/split_engine.h"

namespace morvanta {
namespace {

// Where paths are limited, the volumes' temporary files need room beside
// them in the output folder.
void print_folder_too_long(const std::string &folder) {
    // The limit is the first length refused, so the message names the longest length that still
    // fits, one less.
    print_error("the output folder '" + folder + "' is longer than " + std::to_string(kTempFolderLimit - 1) +
                " characters, too long for the temporary files the volumes are written into first; nothing was "
                "written: choose a shorter folder");
}

// The size of a 64x64 BMP with 256 colours: 54 bytes of headers, 256 palette entries of 4 bytes
// (1024) and 64 * 64 pixels of one byte (4096) make 5174.
constexpr uint32_t kPictureFileSize = 5174;

// The leftside picture files, whole; the extractor needs both in its header.
bool load_picture(const std::string &path, const char *what, std::vector<uint8_t> *bytes) {
    // Both failures are printed here, with the caller's word for the file, so the caller has only
    // to return its exit code.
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

// A stub that cannot be opened is named before anything is written. The
// tool's own stubs may be missing from an install: bare volumes need none.
bool check_stub(const std::string &path, const char *what, bool own) {
    // The stub is opened and closed again without being read; its contents are judged later by the
    // engine, which reports a stub holding the data-block magic. The system error is cleared first
    // so that the message below tells of this open and not of an earlier call.
    const FileOps &files = native_file_ops();
    clear_system_error();
    FileHandle file = files.open_read(path.c_str());
    if (!file) {
        // The advice to split into bare volumes is added for the tool's own stubs alone: a custom
        // stub was named by the user, and the cure there is another path.
        print_error("cannot read the " + std::string(what) + " '" + path + "': " + last_system_error() +
                    (own ? "; without the tool's stubs, '--first-dress bare --next-dress bare' splits into bare volumes"
                         : ""));
        return false;
    }
    files.close(file);
    return true;
}

// Gets the password from the file if one was given, else from the terminal. The exit code starts
// as a usage error, and just two cases change it: a password file that cannot be read (failure)
// and a cancelled prompt (cancelled). It means something only when the result is false; after a
// success it still holds the usage code, so the caller must not look at it.
bool get_password(const SplitOptions &options, std::string *password, int *exit_code) {
    std::string error;
    *exit_code = kExitUsage;
    if (!options.password_file.empty()) {
        if (!read_password_file(options.password_file, password, &error)) {
            *exit_code = kExitFailure;
            print_error(error);
            return false;
        }
        // An empty password is refused on both ways in, here and after the prompt, so encryption
        // does not go ahead without one.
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
        // The one case that leaves the switch: the lines after it belong to a cancelled prompt.
        break;
    }
    *exit_code = kExitCancelled;
    print_error("cancelled");
    return false;
}

// The source as messages name it.
std::string source_words(const PackageSettings &s) {
    // The dash is the command line's sign for standard input and not a file name, so it is put
    // into words and left unquoted.
    return s.sourceFile == "-" ? std::string("the standard input") : "'" + s.sourceFile + "'";
}

// What a split that did not finish leaves: nothing of its own (its volumes
// were temporary files, removed), and every file it would have replaced.
std::string nothing_written(const SplitOutcome &outcome) {
    // With no file to replace, the second half is left out; with 1 it speaks of "the file", with 3
    // of "the 3 files". The text has no full stop or capital, because report_outcome joins it
    // behind a semicolon.
    std::string kept;
    if (outcome.files_to_replace)
        kept = outcome.files_to_replace == 1 ? "; the file it would replace is unchanged"
                                             : "; the " + std::to_string(outcome.files_to_replace) +
                                                   " files it would replace are unchanged";
    return "nothing was written, no volume was made" + kept;
}

// The checks of the tool's own that run once every volume name is settled,
// before anything is written: the recovery files' names, and an earlier
// recovery set of the first volume's name, which would describe the new
// volumes wrongly (a repair with it would roll the package back).
struct SplitChecks {
    // Borrowed from run_split, and set before the engine runs, since both callbacks below follow
    // it without a test for null.
    const SplitOptions *options = nullptr;
    std::vector<std::string> recovery_names;  // for the volume numbers planned last
    // The exit code of the check that refused. run_split takes it over when the engine's result is
    // Refused, and ignores it otherwise.
    int refusal = kExitDone;
};

// Called by the engine through SplitInput with the sizes of the volumes it plans. It returns the
// recovery files' names to the engine and keeps the same list for check_before_writing. A later
// call replaces the list, so names from volume numbers given up are not checked. It is not
// installed when no recovery files were asked for; the list then stays empty.
std::vector<std::string> recovery_names_for(void *context, const std::string &first_volume_name,
                                            const std::vector<uint64_t> &sizes) {
    SplitChecks *checks = static_cast<SplitChecks *>(context);
    checks->recovery_names = split_recovery_file_names(*checks->options, first_volume_name, sizes);
    return checks->recovery_names;
}

// Called by the engine with the settled name of the first volume. False makes the engine stop; the
// message has been printed here by then and the exit code left in checks->refusal, so
// report_outcome adds no words of its own for a refusal.
bool check_before_writing(void *context, const std::string &first_volume_name) {
    SplitChecks *checks = static_cast<SplitChecks *>(context);
    if (checks->options->existing == ExistingFiles::Overwrite) return true;  // replaced once the package is whole
    const std::string &folder = checks->options->settings.outputFolder;
    // Looked for even when this split makes no recovery files, because an old set beside new
    // volumes of the same name would mislead a later repair either way. The message then says that
    // --force removes the set instead of replacing it.
    const std::vector<std::string> earlier = earlier_recovery_files(join_path(folder, first_volume_name));
    if (!earlier.empty()) {
        print_error("'" + earlier.front() + "' holds recovery data of an earlier '" + first_volume_name +
                    "', which would describe the new volumes wrongly; nothing was written: --force replaces " +
                    (checks->options->recovery_percent ? "that recovery set" : "the package and removes that recovery set") +
                    " once the new package is whole");
        checks->refusal = kExitCancelled;
        return false;
    }
    // A second test, for what the first cannot see: a file standing under a planned name without
    // being found as recovery data of this first volume.
    for (const std::string &name : checks->recovery_names) {
        const std::string path = join_path(folder, name);
        if (!file_exists(tracked_file_ops(), path.c_str())) continue;
        print_error("'" + path + "' already exists; nothing was written: --force replaces it once the new package "
                    "is whole");
        checks->refusal = kExitCancelled;
        return false;
    }
    return true;
}

// The levels of the output folder that the split makes; taken away again
// (while empty) when it puts no package in place.
class MadeFolders {
public:
    // Walks up from the folder to the first level that exists, then makes the missing ones from
    // the top down. For "a/b/c" with only "a" present, missing becomes "a/b/c", "a/b", and the
    // reverse loop creates "a/b" before "a/b/c". A level is noted in made_ as soon as it is there,
    // so that after a failure half way the destructor still takes back the ones already made.
    bool make(const std::string &folder) {
        const FileOps &files = native_file_ops();
        std::vector<std::string> missing;
        for (std::string level = folder; !level.empty() && !files.folder_exists(level.c_str());) {
            missing.push_back(level);
            const std::string parent = local_folder(level);
            // A root is its own parent; without this test a root that does not exist would keep
            // the loop going for ever.
            if (parent == level) break;
            level = parent;
        }
        for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
            // A failed creation is passed over if the folder is there all the same, as when
            // another program made it in between.
            if (!files.create_folder(level->c_str()) && !files.folder_exists(level->c_str())) return false;
            made_.push_back(*level);
        }
        return files.folder_exists(folder.c_str());
    }
    // Forgetting the levels is what keeps them: the destructor then has nothing to remove. To be
    // called once the package is in place, and not before.
    void keep() { made_.clear(); }
    // Goes through the levels in reverse, deepest first, since a parent is not empty while its
    // child stands. std::filesystem::remove does not delete a folder that holds something, and
    // with the error_code overload it reports that without throwing, so a folder into which
    // anything was put meanwhile stays.
    ~MadeFolders() {
        for (auto level = made_.rbegin(); level != made_.rend(); ++level) {
            std::error_code ignored;
            if (native_file_ops().folder_exists(level->c_str())) std::filesystem::remove(*level, ignored);
        }
    }

private:
    // In the order of creation, outer levels before inner ones; the destructor depends on it.
    std::vector<std::string> made_;
};

// A stored name that weld and extract would refuse, or that the folder
// cannot hold, is refused before anything is written; --source-name gives
// another. A source reached through the process's own descriptors (<(cmd),
// /dev/stdin) has no name of its own to store.
bool check_stored_name(const PackageSettings &s, bool known, const FileInfo &kind) {
    const std::string name = stored_source_name(s);
    // A name given with --source-name settles the matter, so the path is looked at only when there
    // is none. The tests go by the start of the path as it was typed.
    const bool unnamed = s.sourceName.empty() && (s.sourceFile.rfind("/dev/fd/", 0) == 0 ||
                                                  s.sourceFile.rfind("/proc/", 0) == 0 || s.sourceFile == "/dev/stdin");
    // Applies only if the source could be inspected. One that does not exist goes on to the tests
    // below, which look at nothing but the name.
    if (kLocalPathStyle == PathStyle::Posix && unnamed && known && kind.kind != FileKind::Folder) {
        print_error("'" + s.sourceFile + "' has no file name of its own to store in the package; give one with "
                    "--source-name NAME");
        return false;
    }
    std::string why;
    if (has_control_characters(name)) why = "holds control characters, which weld and extract refuse";
    // The limit is that of the place the output folder is in, which is why the folder has to exist
    // by now. Zero means that no limit is known, and the length test is skipped. With a limit of
    // 255, a name of 255 bytes passes and one of 256 is refused. Bytes are counted, not
    // characters, so accented letters in UTF-8 count for more than one.
    const uint32_t longest = tracked_file_ops().longest_name(s.outputFolder.c_str());
    if (why.empty() && longest && name.size() > longest)
        why = "is longer than the " + std::to_string(longest) + " bytes a file name may have in '" + s.outputFolder + "'";
    if (why.empty()) return true;
    print_error("the file name '" + printable(name) + "' to store " + why + "; nothing was written: --source-name "
                "NAME gives another");
    return false;
}

// Turns the engine's result into a message and an exit code. The path and system error in several
// messages come from file_activity(), which holds what the tracked file operations met last; so
// this has to run right after the split, before other work goes through them. Settings the user
// can change, such as sizes, names and folders, mostly give the usage code, while files and memory
// give the failure code.
int report_outcome(const SplitOutcome &outcome, const PackageSettings &s, const TerminalHost &terminal) {
    const FileActivity &activity = file_activity();
    switch (outcome.result) {
    case SplitResult::Done:
        // Written to standard error, which leaves standard output free for the JSON document that
        // may follow.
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
    case SplitResult::SourceTooLarge:
        // The size of a pipe or of standard input is not known ahead, so the limit may be met
        // while volumes are already being written. Only then were volumes removed, and only then
        // does the message say what became of them.
        print_error(source_words(s) + " is too large: a package holds less than 4294967295 bytes" +
                    (outcome.volumes_removed ? "; reading stopped there, and " + nothing_written(outcome) : ""));
        return kExitFailure;
    case SplitResult::VolumeSizeTooSmall: {
        // One volume size serves the first and the next volumes, so it must satisfy the larger of
        // the two minimums: with 9000 for the first and 6000 for the next, the message asks for
        // 9000.
        uint32_t minimum = outcome.min_first_volume_size > outcome.min_next_volume_size ? outcome.min_first_volume_size
                                                                                        : outcome.min_next_volume_size;
        print_error("the volume size " + std::to_string(s.maxVolumeSize) + " is too small for these settings: give at least " +
                    std::to_string(minimum) + " bytes");
        return kExitUsage;
    }
    case SplitResult::VolumeWriteFailed:
        print_error("cannot write '" + outcome.long_name + "': " + activity.last_error + "; " + nothing_written(outcome));
        return kExitFailure;
    case SplitResult::SourceReadFailed:
        print_error("cannot read " + source_words(s) + ": " + activity.last_error + "; " + nothing_written(outcome));
        return kExitFailure;
    case SplitResult::Cancelled:
        // Two events end in this result. If the terminal host noted a refused file, the split
        // stopped over a file that already exists; with no such file it was cancelled in the
        // ordinary way. The hint about --skip-existing is left out when that choice is already in
        // force.
        if (!terminal.refused_file.empty()) {
            print_error("'" + terminal.refused_file + "' already exists; nothing was written: --force replaces it once "
                        "the new package is whole" +
                        (terminal.existing == ExistingFiles::Skip ? "" : ", --skip-existing takes the next number"));
        } else {
            print_error("cancelled; " + nothing_written(outcome));
        }
        return kExitCancelled;
    case SplitResult::CountPatchFailed:
        print_error("cannot write the volume count into '" + outcome.long_name + "': " + activity.last_error + "; " +
                    nothing_written(outcome));
        return kExitFailure;
    case SplitResult::VolumePathTooLong:
        // One result covers three limits, told apart by the outcome: the folder is too long for
        // the temporary files, a single name is longer than the file system takes, or the whole
        // path passes 260 characters. The order matters, since the last branch is what remains
        // when neither of the others is marked.
        if (outcome.folder_too_long)
            print_folder_too_long(outcome.long_name);
        else if (outcome.name_limit)
            print_error("the name '" + outcome.long_name + "' is longer than the " + std::to_string(outcome.name_limit) +
                        " bytes a file name may have in '" + s.outputFolder +
                        "'; nothing was written: choose a shorter naming rule or file name");
        else
            print_error("the path '" + outcome.long_name +
                        "' is longer than 260 characters; nothing was written: choose a shorter output folder or "
                        "naming rule");
        return kExitUsage;
    case SplitResult::VolumeNameIsFolder:
        print_error("'" + outcome.long_name + "' is a folder, where a volume would go; nothing was written: choose "
                    "another naming rule or output folder");
        return kExitUsage;
    case SplitResult::NoRoomForBoth:
        print_error("the files the volumes replace stay until the new package is whole, and '" + s.outputFolder +
                    "' has room for " + std::to_string(outcome.bytes_free) + " of the " +
                    std::to_string(outcome.bytes_needed) +
                    " bytes of the new package beside them; nothing was written: make room, or remove the old "
                    "volumes first");
        return kExitFailure;
    case SplitResult::VolumeTaken:
        print_error("'" + outcome.long_name + "' was made by another program while the volumes were written; " +
                    nothing_written(outcome));
        return kExitFailure;
    case SplitResult::Refused: return kExitCancelled;  // said by the check that refused
    case SplitResult::VolumeNameTooLong:
        print_error("the naming rule makes a volume name longer than 260 characters: '" + outcome.long_name + "'");
        return kExitUsage;
    case SplitResult::VolumeNameNotPlain:
        print_error("the naming rule makes a volume name that is not a plain file name: '" + outcome.long_name + "'");
        return kExitUsage;
    case SplitResult::VolumeIsSource:
        // The clash may be with a planned recovery file, whose name the engine knows through
        // recovery_names_for; the message says which kind of file it was.
        print_error(std::string(outcome.repeats_other_file ? "the recovery file '" : "the volume '") +
                    outcome.long_name +
                    "' would replace the file to split; nothing was written: choose another naming rule or output "
                    "folder");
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
        print_error("the file name of " + source_words(s) +
                    " is longer than 260 characters (weld and extract refuse it); nothing was written: --source-name "
                    "NAME gives another");
        return kExitUsage;
    }
    // Each case above returns, so this is reached only by a result that has no case. The switch
    // has no default label, which lets compilers warn when a new result is not handled here.
    print_error("the split failed");
    return kExitFailure;
}

// What split wrote, as one JSON document on standard output: the volumes, as
// their tails chain them from the first, and the recovery files beside it.
void print_split_json(const PackageSettings &s, const SplitOutcome &outcome) {
    // Runs after the package and its recovery files are in place, because it reads both back from
    // the disk: the outcome gives just the first name and the count, and the other names come from
    // the volumes themselves.
    JsonWriter json;
    json.begin_object();
    json.key("source_file"), json.text(s.sourceFile);
    json.key("output_folder"), json.text(s.outputFolder);
    const std::string first = join_path(s.outputFolder, outcome.first_volume_name);
    json.key("first_volume"), json.text(first);
    json.key("volumes");
    json.begin_array();
    std::string path = first;
    // Two conditions end the walk: the count of volumes written, which bounds it even if the names
    // led round in a circle, and an empty path, which means that there is no next name to follow.
    for (uint32_t number = 1; number <= outcome.volumes_written && !path.empty(); ++number) {
        VolumeTail tail;
        // A volume whose tail cannot be read is still listed, with null for its size. Its next
        // name is unknown, so the list ends with it and may hold fewer volumes than were written.
        bool read = read_volume_tail(native_file_ops(), path.c_str(), &tail) == ChainVerdict::Ok;
        json.begin_object();
        json.key("number"), json.number(number);
        json.key("path"), json.text(path);
        json.key("size");
        read ? json.number(tail.size) : json.null();
        json.end_object();
        path = read && tail.named ? join_path(s.outputFolder, tail.next_name) : "";
    }
    json.end_array();
    json.key("recovery_files");
    json.begin_array();
    // The same search that check_before_writing uses to find an older set; called after the split,
    // it finds the recovery files now beside the first volume.
    for (const std::string &found : earlier_recovery_files(first)) {
        // Named as the volumes are: in the output folder as it was given.
        const std::string file = join_path(s.outputFolder, local_file_name(found));
        uint64_t size = 0;
        FileHandle handle = native_file_ops().open_read(file.c_str());
        // If the file cannot be opened or measured, the entry stays in the list with null as its
        // size, so the reader of the document still learns the path.
        bool sized = handle && native_file_ops().size(handle, &size);
        if (handle) native_file_ops().close(handle);
        json.begin_object();
        json.key("path"), json.text(file);
        json.key("size");
        sized ? json.number(size) : json.null();
        json.end_object();
    }
    json.end_array();
    json.end_object();
    // The document goes out in one piece after it is complete, so nothing half built reaches
    // standard output.
    std::fputs(json.document().c_str(), stdout);
}

}  // namespace

// Settles everything that can fail cheaply first: options, folders, source, names, stubs, pictures
// and password, in that order. Then come the engine, the report, and last the recovery files and
// the JSON document. From the creation of the output folder on, a return before
// made_folders.keep() also takes the new folder levels away again.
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
    // Completes the settings with the program's folder, and has to come before the first use of s
    // below, which is a reference into the same options and sees the completed values.
    complete_split_settings(&options, program_folder);
    PackageSettings &s = options.settings;

    // What can be told before the engine runs is told with the file it concerns.
    const FileOps &files = native_file_ops();
    // A folder that does not exist yet is made, every missing level of it;
    // a split that puts no package in place takes them away again.
    MadeFolders made_folders;
    // Where paths are limited, a folder too long for the volumes' temporary
    // files is refused before any level of it is made.
    if (kLocalPathsLimitedTo260 && !output_folder_fits(join_path(s.outputFolder, "v").c_str())) {
        print_folder_too_long(s.outputFolder);
        return kExitUsage;
    }
    clear_system_error();
    // Made before the source is looked at, since the later checks ask the output folder itself, as
    // check_stored_name does for its longest name. If one of them fails, the destructor undoes
    // this.
    if (!made_folders.make(s.outputFolder)) {
        print_error("cannot create the output folder '" + s.outputFolder + "': " + last_system_error());
        return kExitFailure;
    }
    const bool from_standard_input = s.sourceFile == "-";
    FileInfo kind;
    // False for standard input, which has no path to inspect, and for a path that cannot be
    // inspected; kind is consulted only where known is true.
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
        // Besides regular files this tries a source that could not be inspected, so that a missing
        // file is reported with the system's own reason before the stubs are read or a password is
        // asked for.
        clear_system_error();
        FileHandle source = files.open_read(s.sourceFile.c_str());
        if (!source) {
            print_error("cannot open '" + s.sourceFile + "': " + last_system_error());
            return kExitFailure;
        }
        files.close(source);
    }
    if (!check_stored_name(s, known, kind)) return kExitUsage;
    // A mode of None means bare volumes, which need no stub file. The two modes are independent,
    // so a dressed first volume may be followed by bare ones, and only the stub in use is checked.
    StubMode first_mode = first_stub_mode(s), next_mode = next_stub_mode(s);
    if (first_mode != StubMode::None &&
        !check_stub(s.headpieceFilename, first_mode == StubMode::Custom ? "custom stub" : "extractor stub",
                    first_mode == StubMode::Executable))
        return kExitFailure;
    if (next_mode != StubMode::None &&
        !check_stub(s.tailpieceFilename, next_mode == StubMode::Custom ? "custom stub" : "next-volume stub",
                    next_mode == StubMode::Executable))
        return kExitFailure;

    // The pictures go into the header of a dressed first volume; a bare one has no header.
    std::vector<uint8_t> image, mask;
    if (first_mode != StubMode::None) {
        // Both pictures are needed, and load_picture has printed the reason by the time it returns
        // false; the mask is not read if the picture fails.
        if (!load_picture(s.leftsideImagePath, "picture", &image) ||
            !load_picture(s.leftsideMaskPath, "picture mask", &mask))
            return kExitFailure;
    }

    // Installed before the password prompt and the long work, so that an interrupt at either point
    // meets the tool's own handler.
    install_interrupt_handler();
    if (s.encrypt) {
        int exit_code;
        // The password goes straight into the settings, which the header below is built from; that
        // is why it has to be known before build_package_header.
        if (!get_password(options, &s.password, &exit_code)) return exit_code;
    }

    TerminalHost terminal;
    init_terminal_host(&terminal, options.quiet, options.existing);
    terminal.volume_folder = s.outputFolder;

    // A block without data means that it could not be allocated. The engine is not started then,
    // and there is nothing to free.
    ByteBlock header = build_package_header(header_fields_for(s, image, mask));
    if (!header.data) {
        print_error("Problems with memory! Try to restart your computer!");
        return kExitFailure;
    }

    // The input only points at the settings, the header, the terminal and the checks. They are
    // locals of this function and must stay alive and in place until split_package returns.
    SplitInput input;
    input.settings = &s;
    input.header = header.data;
    input.header_size = header.size;
    input.files = &tracked_file_ops();
    input.host = &terminal.host;
    SplitChecks checks;
    checks.options = &options;
    // The callback is given only when recovery files are wanted; without it the engine has no
    // other names to compare the volumes with.
    if (options.recovery_percent != 0) input.other_files = recovery_names_for;
    input.before_writing = check_before_writing;
    input.other_files_context = &checks;
    // Hands the engine a handle that is already open, since "-" is not a path it could open.
    if (from_standard_input) input.source = standard_input();
    SplitOutcome outcome = split_package(input);
    // Freed as soon as the engine is done with it and ahead of the returns below, so that a failed
    // split gives the memory back too.
    block_free(&header);
    progress_clear(&terminal);
    int code = report_outcome(outcome, s, terminal);
    // report_outcome has a general code for a refusal; the check that refused knows the right one.
    if (outcome.result == SplitResult::Refused) code = checks.refusal;
    if (code != kExitDone) return code;
    // The package is in place from here on, so the folders stay even if the recovery files or the
    // removal of an old set fail below.
    made_folders.keep();
    // Set after the outcome was reported, so that the message on standard error still follows the
    // user's own choice, while the recovery steps below print nothing into the document.
    if (options.json) options.quiet = true;  // standard output holds the document alone
    if (options.recovery_percent != 0)
        code = write_split_recovery(options, outcome, &terminal);
    // --force replaced the package: a recovery set of the one replaced goes.
    else if (options.existing == ExistingFiles::Overwrite &&
             !remove_earlier_recovery_set(join_path(s.outputFolder, outcome.first_volume_name), options.quiet))
        code = kExitFailure;
    // Comes last so that the recovery files just written are listed. It is printed even when the
    // recovery step failed, because the volumes stand; the exit code tells of the failure.
    if (options.json) print_split_json(s, outcome);
    return code;
}

}  // namespace morvanta
