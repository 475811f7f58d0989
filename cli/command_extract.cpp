// morvanta-cli extract: what running a first volume does, without a window.
// A plain package is welded into the folder; a package made to be unpacked as
// a ZIP archive is welded to a temporary file and unpacked into it, with the
// extractor's entry rules and refusals.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/any_volume.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/exit_codes.h"
#include "cli/help_text.h"
#include "cli/interrupt.h"
#include "cli/printable_text.h"
#include "cli/reader_options.h"
#include "cli/recovery_steps.h"
#include "cli/reader_steps.h"
#include "cli/terminal_host.h"
#include "cli/tracked_files.h"
#include "cli/weld_messages.h"
#include "extractor/extract_engine.h"
#include "extractor/extractor_setup.h"
#include "extractor/zip_unpack.h"
#include "package/paths.h"
#include "package/system_folders.h"
#include "package/volume_format.h"
#include "platform/path_join.h"

namespace morvanta {
namespace {

TerminalHost *g_terminal = nullptr;
std::string g_own_folder;  // where the further volumes are looked for
const ExtractorState *g_state = nullptr;

// What a failed plain extraction leaves at its output: nothing new, a file that was there as it was.
std::string plain_output_note(const ExtractorState &state) {
    return state.auto_extract ? std::string()
                              : "; " + unfinished_output_note(join_path(state.extract_folder, state.output_file_name));
}

// The line for a fatal condition of the engine; null for a volume not put
// in place, which retry_volume has told.
const char *fatal_words(ExtractFatal fatal) {
    switch (fatal) {
    case ExtractFatal::ImproperSize:
        return "The volume size seems to be inproper! Probably the splitted package is unusable!";
    case ExtractFatal::NoMemory: return "Not enough memory! Try to restart your computer!";
    case ExtractFatal::CannotRead: return "Cannot read the volume! Please check your disk for errors!";
    default: return nullptr;
    }
}

// A fatal end (a volume that cannot be read or is not put in place, no
// memory): its line, with what a plain extraction left once it ran.
int report_fatal(const ExtractorState &state, const TerminalHost &terminal, bool extracting) {
    const char *words = fatal_words(state.fatal);
    if (words) print_error(words + (extracting ? plain_output_note(state) : std::string()));
    return terminal.fatal_exit_code;
}

// Why a volume is broken (ExtractResult::BrokenVolume but for another package's).
std::string broken_volume_line(const ExtractorState &state) {
    std::string why;
    switch (state.volume_verdict) {
    case ChainVerdict::NotAVolume: why = "It holds no Morvanta data block."; break;
    case ChainVerdict::TooShort: why = "It is too short to hold its data, the next volume's name and its checksum."; break;
    case ChainVerdict::NameWithoutEnd: why = "The name of the next volume stored in it has no end."; break;
    case ChainVerdict::NameNotPlain:
        why = "The next volume name \"" + std::string(state.problem_detail) + "\" stored in it is not a plain file name.";
        break;
    case ChainVerdict::PathTooLong: why = "Its path in the folder of the first volume is longer than 260 characters."; break;
    case ChainVerdict::ReachedTwice: why = "It is reached a second time: the names of the volumes lead back to it."; break;
    default: why = "It is not a regular file."; break;
    }
    return "The volume \"" + std::string(state.problem_volume) + "\" is broken! " + why +
           " Probably the splitted package is unusable!";
}

bool copy_into(char *out, size_t capacity, const std::string &text) {
    if (text.size() >= capacity) return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

// A further volume that is missing (Question::InsertNextVolume): asked on a
// terminal, else the end.
bool retry_volume(void *, Question, const char *volume_name) {
    const std::string name = volume_name;
    // The extraction ends here; the engine removes what it had written.
    if (!g_terminal->interactive) {
        print_error("cannot open the volume '" + name + "' beside the first volume: " + file_activity().last_error +
                    (g_state && !g_state->auto_extract ? plain_output_note(*g_state) : "; nothing was unpacked"));
        // As weld: a volume that is not there is an incomplete package, one
        // that is there but cannot be opened a failure to read.
        g_terminal->fatal_exit_code =
            volume_file_is_there(join_path(g_own_folder, name)) ? kExitFailure : kExitDamaged;
        return false;
    }
    progress_clear(g_terminal);
    if (ask_yes_no("morvanta-cli: cannot open '" + name + "'. Put it beside the first volume; retry? [y/N] "))
        return true;
    print_error("cancelled" +
                (g_state && !g_state->auto_extract ? plain_output_note(*g_state) : "; nothing was unpacked"));
    g_terminal->fatal_exit_code = kExitCancelled;
    return false;
}

// An existing file of an archive entry: yes, no (skip it), all, quit.
OverwriteChoice ask_entry(void *, const char *file_name, bool) {
    TerminalHost *t = g_terminal;
    if (t->existing == ExistingFiles::Overwrite) return OverwriteChoice::YesToAll;
    if (t->existing == ExistingFiles::Skip) return OverwriteChoice::Skip;
    if (!t->interactive) {
        t->refused_file = file_name;
        return OverwriteChoice::Cancel;
    }
    progress_clear(t);
    for (;;) {
        std::fprintf(stderr, "morvanta-cli: '%s' exists; overwrite? [y]es, [n]o (skip it), [a]ll, [q]uit: ",
                     printable(file_name).c_str());
        std::fflush(stderr);
        std::string answer;
        if (read_terminal_line(&answer, true) != LineResult::Ok || interrupted()) answer = "q";
        if (answer == "y" || answer == "yes") return OverwriteChoice::Yes;
        if (answer == "n" || answer == "no") return OverwriteChoice::Skip;
        if (answer == "a" || answer == "all") return OverwriteChoice::YesToAll;
        if (answer == "q" || answer == "quit") {
            t->declined = true;
            return OverwriteChoice::Cancel;
        }
    }
}

// Reads the first volume and its header into the state; kStepOk or an exit code.
int load_package(const ReaderOptions &options, TerminalHost *terminal, ExtractorState *state, ExtractorTexts *texts) {
    const std::string &path = options.first_volume;
    if (tracked_file_ops().folder_exists(path.c_str())) {
        print_error("cannot open '" + path + "': it is a folder");
        return kExitFailure;
    }
    FileHandle probe = tracked_file_ops().open_read(path.c_str());
    if (!probe) {
        print_error("cannot open '" + path + "': " + file_activity().last_error);
        return kExitFailure;
    }
    FileInfo kind;
    const bool regular = !tracked_file_ops().inspect_open(probe, &kind) || kind.kind == FileKind::Regular;
    tracked_file_ops().close(probe);
    if (!regular) {
        print_error("'" + path + "' is broken: it is not a regular file");
        return kExitDamaged;
    }
    PathParts parts = split_path(path);
    std::string folder = parts.folder.empty() ? std::string(".") : parts.folder;
    folder = join_path(folder, "");
    if (folder.back() != kPathSeparator && folder.back() != '/') folder += kPathSeparator;
    if (!copy_into(state->own_folder, sizeof state->own_folder, folder) ||
        !copy_into(state->own_file_name, sizeof state->own_file_name, parts.file_name)) {
        print_error("the path '" + path + "' is longer than 260 characters");
        return kExitFailure;
    }
    if (!load_own_file(state, &terminal->host) && state->fatal != ExtractFatal::None)
        return report_fatal(*state, *terminal, false);
    if (state->own.has_magic && state->own.magic == 0) {
        print_error("'" + path + "' is a bare first volume: it has no extractor; use 'morvanta-cli weld'");
        return kExitDamaged;
    }
    fill_system_folders(&texts->values, nullptr, nullptr, nullptr, nullptr);
    switch (read_own_package(state, texts)) {
    case SetupResult::Ok: break;
    case SetupResult::NoPackage:
        print_error("'" + path + "': Cannot find the package data in this file! Please run the first volume of a package!");
        return kExitDamaged;
    case SetupResult::BrokenHeader:
        print_error("'" + path + "': The package header is broken! Probably the splitted package is unusable!");
        return kExitDamaged;
    case SetupResult::NoMemory:
        print_error("Problems with memory! Try to restart your computer!");
        return kExitFailure;
    }
    return kStepOk;
}

// Where the files go, and where a --zip package's archive is staged.
int set_places(const ReaderOptions &options, ExtractorState *state) {
    std::string folder = options.folder.empty() ? std::string(".") : options.folder;
    if (!copy_into(state->extract_folder, sizeof state->extract_folder, folder)) {
        print_error("the folder '" + folder + "' is longer than 260 characters");
        return kExitUsage;
    }
    // The name comes from the package: it may only name a file in that folder.
    if (!is_plain_local_file_name(state->output_file_name)) {
        print_error("the file name stored in the package, '" + std::string(state->output_file_name) +
                    "', is not a plain file name here; weld it with 'morvanta-cli weld' and -o");
        return kExitDamaged;
    }
    // Each file is written into a temporary file in its folder first.
    int fits = check_output_folder(join_path(folder, state->output_file_name));
    if (fits != kStepOk) return fits;
    // A --zip package's archive is staged in the folder it is unpacked into,
    // as every other temporary file lies beside its target: on the disk that
    // has to hold the entries anyway, never in a small $TMPDIR.
    copy_into(state->temporary_folder, sizeof state->temporary_folder, folder);
    return kStepOk;
}

int report(ExtractResult code, const ExtractorState &state, const TerminalHost &terminal, bool quiet) {
    const FileActivity &activity = file_activity();
    std::string target = state.auto_extract ? std::string(state.extract_folder)
                                            : join_path(state.extract_folder, state.output_file_name);
    const std::string note = plain_output_note(state);
    switch (code) {
    case ExtractResult::Done:
        if (!quiet)
            std::fprintf(stderr, "morvanta-cli: %s '%s'\n", state.auto_extract ? "unpacked into" : "extracted",
                         printable(target).c_str());
        return kExitDone;
    case ExtractResult::CannotCreateOutput:
        if (state.auto_extract)
            print_error("cannot create '" + std::string(state.failed_path) + "': " + activity.last_error +
                        "; the entries before it stay, the package's temporary file is removed");
        else
            print_error("cannot create '" + target + "': " + activity.last_error + note);
        return kExitFailure;
    case ExtractResult::WriteFailed:
        // The output, and each entry, is written into a temporary file beside
        // its target, which goes again.
        if (state.auto_extract)
            print_error("cannot write '" + activity.last_write_path + "', the temporary file of the entry being "
                        "unpacked: " + activity.last_error +
                        "; it is removed, the entries before it stay, the package's temporary file is removed");
        else
            print_error("cannot write '" + target + "': " + activity.last_error + note);
        return kExitFailure;
    case ExtractResult::OutputAppeared:
        print_error("'" + target + "' was made by another program while the extraction ran; it is not "
                    "overwritten, the extracted file is removed");
        return kExitFailure;
    case ExtractResult::CannotCreateTemporary:
        print_error("cannot create a temporary file in '" + std::string(state.temporary_folder) + "': " +
                    activity.last_error + "; nothing was written");
        return kExitFailure;
    case ExtractResult::TemporaryWriteFailed:
        print_error("cannot write the temporary file '" + activity.last_write_path + "': " + activity.last_error +
                    "; it is removed and nothing was unpacked");
        return kExitFailure;
    case ExtractResult::Cancelled:
        if (!terminal.kept_file.empty()) {
            // What --skip-existing asked for: the file there stays, nothing more to do.
            if (!quiet)
                std::fprintf(stderr, "morvanta-cli: '%s' exists and was kept (--skip-existing); nothing was extracted\n",
                             printable(terminal.kept_file).c_str());
            return kExitDone;
        }
        if (!terminal.refused_file.empty())
            print_error("'" + terminal.refused_file + "' already exists; --force overwrites, --skip-existing keeps it");
        else if (terminal.declined) print_error("'" + target + "' was not overwritten");
        else print_error("cancelled" + note);
        return kExitCancelled;
    case ExtractResult::CannotCreateFolder: {
        const std::string failed = state.failed_path;
        FileInfo info;
        if (failed != state.extract_folder && native_file_ops().inspect(failed.c_str(), false, &info) &&
            info.kind != FileKind::Folder)
            print_error("cannot create the folder '" + failed + "': a " +
                        (info.kind == FileKind::Link ? "link" : "file") +
                        " of that name is in the way (a link is never followed); the entries before it stay");
        else if (failed == state.extract_folder)
            print_error("cannot create the folder '" + failed + "': " + activity.last_error +
                        " (only its last level is created)");
        else
            print_error("cannot create the folder '" + failed + "': " + activity.last_error +
                        "; the entries before it stay");
        return kExitFailure;
    }
    case ExtractResult::CannotUnpack:
        if (state.entry_refusal != EntryRefusal::None)
            print_error("the entry '" + printable(state.refused_entry) + "' is not unpacked under its name: " +
                        entry_refusal_reason(state.entry_refusal) +
                        " The entries before it stay; nothing more was written");
        else
            print_error("the welded file cannot be unpacked as a ZIP archive, or it holds an entry that would "
                        "lead outside the folder; nothing more was written");
        return kExitDamaged;
    case ExtractResult::CrcFailed:
        print_error((state.encrypted == 1 ? "a checksum does not match: the password is wrong or a volume is damaged"
                                          : "a checksum does not match: a volume is damaged") +
                    note);
        return kExitDamaged;
    case ExtractResult::BrokenVolume:
        if (state.volume_verdict == ChainVerdict::OtherPackage) {
            print_error("the volume '" + std::string(state.problem_volume) + "' is of another package, or cut" + note);
        } else {
            print_error(broken_volume_line(state) + note);
        }
        return kExitDamaged;
    case ExtractResult::OutputIsVolume:
        print_error("'" + target + "' is the volume '" + std::string(state.output_volume) +
                    "' of this package; nothing was written: extract into another folder (-C)");
        return kExitUsage;
    case ExtractResult::Fatal:
        return report_fatal(state, terminal, true);
    case ExtractResult::NoMemory:
        break;
    }
    print_error("Problems with memory! Try to restart your computer!" + note);
    return kExitFailure;
}

}  // namespace

int run_extract(const std::vector<std::string> &args) {
    ReaderOptions options;
    std::string error;
    if (!parse_reader_options(ReaderCommand::Extract, args, &options, &error)) return usage_error("extract", error);
    if (options.help) {
        std::fputs(extract_help().c_str(), stdout);
        return kExitDone;
    }
    int taken = take_first_volume(&options.first_volume);
    if (taken != kStepOk) return taken;
    install_interrupt_handler();
    TerminalHost terminal;
    ExistingFiles existing =
        options.force ? ExistingFiles::Overwrite : options.skip_existing ? ExistingFiles::Skip : ExistingFiles::Ask;
    init_terminal_host(&terminal, true, existing);
    terminal.host.retry = retry_volume;
    terminal.host.ask_overwrite = ask_entry;
    g_terminal = &terminal;

    ExtractorState state;
    ExtractorTexts texts;
    state.files = &tracked_file_ops();
    forward_interrupt_to(&state.cancel);
    int step = load_package(options, &terminal, &state, &texts);
    g_own_folder = state.own_folder;
    if (step == kStepOk) step = set_places(options, &state);
    if (step == kStepOk && state.encrypted == 1) {
        std::string password;
        step = ask_package_password(options.password_file, &password);
        if (step == kStepOk) set_password(&state, password.c_str());
    }
    if (step == kStepOk && !options.ignore_recovery) {
        // With recovery files beside it, every volume is hashed against them
        // first: the volume checksum cannot see a volume of another package.
        int checked = check_volumes_before_reading(options.first_volume, &terminal);
        if (checked != kExitDone) step = checked;
        forward_interrupt_to(&state.cancel);
    }
    if (step == kStepOk) {
        terminal.volume_folder = state.extract_folder;
        g_state = &state;
        watch_pending_outputs(&state.output_pending, &state.entry_pending);
        ExtractResult code = extract_package(&state, &terminal.host);
        watch_pending_outputs(nullptr);
        g_state = nullptr;
        step = report(code, state, terminal, options.quiet);
    }
    forward_interrupt_to(nullptr);
    free_extractor_texts(&texts);
    free_extractor_state(&state);
    return step;
}

}  // namespace morvanta
