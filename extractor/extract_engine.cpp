#include "extractor/extract_engine.h"

#include <cstdlib>
#include <cstring>

#include "extractor/text_buffer.h"
#include "extractor/zip_unpack.h"
#include "package/scramble.h"
#include "package/volume_chain.h"
#include "package/volume_format.h"
#include "platform/path_join.h"

namespace morvanta {

const char kExtractorCaption[] = "Morvanta Extractor";

void release_own_file(ExtractorState *state) {
    free_first_volume_parts(&state->own);
    state->own_size = 0;
}

bool set_password(ExtractorState *state, const char *text) {
    size_t n = std::strlen(text);
    char *copy = static_cast<char *>(std::malloc(n + 1));
    if (!copy) return false;
    std::memcpy(copy, text, n + 1);
    std::free(state->password);
    state->password = copy;
    return true;
}

void free_extractor_state(ExtractorState *state) {
    release_own_file(state);
    std::free(state->password);
    state->password = nullptr;
}

const FileOps &files_of(const ExtractorState *state) { return files_or_native(state->files); }

bool cancel_seen(const ExtractorState *state, const Host *host) {
    return state->cancel.load() != 0 || host_cancel_requested(host);
}

void end_extractor(ExtractorState *state, const Host *host, const char *caption, const char *text) {
    // The temporary files are of no use to anybody once the process ends; a
    // file the output or an entry was to replace stays as it was.
    const FileOps &files = files_of(state);
    if (state->temporary_file) files.close(state->temporary_file);
    state->temporary_file = nullptr;
    if (state->temporary_path[0]) files.remove(state->temporary_path);
    state->temporary_path[0] = 0;
    abandon_output(files, &state->output_pending);
    abandon_output(files, &state->entry_pending);
    host_fatal(host, caption, text);
}

OwnFolderOpen open_volume(ExtractorState *state, const Host *host, const char *name, VolumeFile *volume,
                          FileInfo *info) {
    char path[kMaxPath + 1];
    if (info) *info = FileInfo();
    if (!join_path(path, sizeof path, state->own_folder, name)) return OwnFolderOpen::PathTooLong;
    const FileOps &files = files_of(state);
    for (;;) {
        VolumeOpen opened = open_volume_file(volume, files, path, info);
        if (opened == VolumeOpen::Opened) break;
        if (opened == VolumeOpen::NotRegularFile) return OwnFolderOpen::NotRegularFile;
        TextBuffer<kMaxPath + 100> text;
        text.add("Cannot open \"").add(name).add("\"!\nProbably you need to insert the next floppy disk.");
        if (!host_retry(host, kExtractorCaption, text.c_str(), name)) end_extractor(state, host, kExtractorCaption, nullptr);
    }
    if (!measure_volume(volume)) {
        close_volume_file(volume);
        end_extractor(state, host, kExtractorCaption,
                      "The volume size seems to be inproper!\nProbably the splitted package is unusable!");
    }
    if (!ready_volume_buffer(volume)) {
        close_volume_file(volume);
        end_extractor(state, host, kExtractorCaption, "Not enough memory!\nTry to restart your computer!");
    }
    return OwnFolderOpen::Opened;
}

namespace {

[[noreturn]] void fail_read(ExtractorState *state, const Host *host) {
    end_extractor(state, host, kExtractorCaption, "Cannot read the volume!\nPlease check your disk for errors!");
}

}  // namespace

bool load_own_file(ExtractorState *state, const Host *host) {
    release_own_file(state);
    OwnedVolumeFile volume;
    if (open_volume(state, host, state->own_file_name, &volume) != OwnFolderOpen::Opened) return false;
    state->own_size = volume.size;
    FirstVolumeRead read = read_first_volume_parts(&volume, true, &state->own);
    if (read == FirstVolumeRead::NoMemory)
        end_extractor(state, host, kExtractorCaption, "Not enough memory!\nTry to restart your computer!");
    if (read == FirstVolumeRead::ReadFailed) fail_read(state, host);
    return true;
}

namespace {

// How a walk along the chain ends.
enum class ChainEnd { Done, CrcFailed, WriteFailed, Cancelled, Broken, NoMemory };

// Records which volume the format does not allow, and why, and shows the box that tells it.
void set_broken(ExtractorState *state, const Host *host, ChainVerdict verdict, const char *volume_path,
                const char *detail = "") {
    state->volume_verdict = verdict;
    std::strncpy(state->problem_volume, path_file_name(volume_path), sizeof state->problem_volume - 1);
    state->problem_volume[sizeof state->problem_volume - 1] = 0;
    std::strncpy(state->problem_detail, detail, sizeof state->problem_detail - 1);
    state->problem_detail[sizeof state->problem_detail - 1] = 0;
    char text[kVolumeTextSize];
    extract_volume_message(state, text);
    host_show_message(host, kExtractorCaption, text, BoxIcon::Error,
                      verdict == ChainVerdict::OtherPackage ? BoxModality::System : BoxModality::Task);
}

// What the extraction does with the chain: every chunk goes to `file`.
struct ExtractWalk {
    ExtractorState *state;
    const Host *host;
    FileHandle file;
};

// Volumes are opened in the own folder by their names, the floppy disk asked for.
ChainVerdict open_walked_volume(void *context, const char *path, uint32_t, VolumeFile *volume, FileInfo *info) {
    ExtractWalk *walk = static_cast<ExtractWalk *>(context);
    switch (open_volume(walk->state, walk->host, path_file_name(path), volume, info)) {
    case OwnFolderOpen::Opened: return ChainVerdict::Ok;
    case OwnFolderOpen::PathTooLong: return ChainVerdict::PathTooLong;
    default: return ChainVerdict::NotRegularFile;
    }
}

int write_piece(void *context, const uint8_t *piece, uint32_t length) {
    ExtractWalk *walk = static_cast<ExtractWalk *>(context);
    return files_of(walk->state).write(walk->file, piece, length) ? 0 : 1;
}

bool stop_at_mismatch(void *, const VolumeChain &) { return false; }
void chunk_passed(void *, const VolumeChain &, uint32_t) {}
bool walk_cancelled(void *context) {
    ExtractWalk *walk = static_cast<ExtractWalk *>(context);
    return cancel_seen(walk->state, walk->host);
}

// Which file the own file (the first volume) is; unidentified where that is unknown.
FileInfo own_file_info(const ExtractorState *state, const char *path) {
    const FileOps &files = files_of(state);
    FileInfo info;
    if (!files.inspect || !files.inspect(path, true, &info)) info = FileInfo();
    return info;
}

// Extracts the package's chunks into `file` along the one walk
// (package/volume_chain), from the own file on.
ChainEnd extract_chunks(ExtractorState *state, const Host *host, FileHandle file) {
    char own_path[kMaxPath + 1];
    if (!join_path(own_path, sizeof own_path, state->own_folder, state->own_file_name)) {
        set_broken(state, host, ChainVerdict::PathTooLong, state->own_file_name);
        return ChainEnd::Broken;
    }
    const Key key = make_key(state->password);
    const ChunkWalkStart start{own_path,          own_file_info(state, own_path),
                               state->volume_count, state->own_size,
                               state->data_offset, state->encrypted != 0 ? &key : nullptr,
                               sizeof own_path};
    ExtractWalk walk{state, host, file};
    const ChunkVisitor visitor{&walk, open_walked_volume, write_piece, stop_at_mismatch, chunk_passed, walk_cancelled};
    OwnedVolumeFile volume;  // one buffer for every volume of the walk
    WalkOutcome outcome;
    switch (walk_chunks(start, visitor, &volume, &outcome)) {
    case WalkEnd::Done: return ChainEnd::Done;
    case WalkEnd::CrcFailed: return ChainEnd::CrcFailed;
    case WalkEnd::Cancelled: return ChainEnd::Cancelled;
    case WalkEnd::PieceRefused: return ChainEnd::WriteFailed;
    case WalkEnd::NoMemory: return ChainEnd::NoMemory;
    case WalkEnd::ReadFailed: fail_read(state, host);
    case WalkEnd::Unusable: break;
    }
    // The own file changed since it was loaded: as a volume whose size cannot be told.
    if (outcome.verdict == ChainVerdict::ImproperSize)
        end_extractor(state, host, kExtractorCaption,
                      "The volume size seems to be inproper!\nProbably the splitted package is unusable!");
    // A path that does not fit names the volume named in the record.
    if (outcome.verdict == ChainVerdict::PathTooLong && outcome.next_name[0])
        set_broken(state, host, outcome.verdict, outcome.next_name);
    else
        set_broken(state, host, outcome.verdict, outcome.path, outcome.next_name);
    return ChainEnd::Broken;
}

ExtractResult extract_plain(ExtractorState *state, const Host *host) {
    const FileOps &files = files_of(state);
    char path[2 * kMaxPath + 2];
    join_path(path, sizeof path, state->extract_folder, state->output_file_name);
    // Writing into a volume would destroy the package before it is read. A
    // link at the output's name is replaced, never followed: only a volume
    // at that name itself is in the way.
    state->output_volume[0] = 0;
    FileInfo existing;
    char own_path[kMaxPath + 1];
    if (files.inspect && files.inspect(path, false, &existing) &&
        join_path(own_path, sizeof own_path, state->own_folder, state->own_file_name)) {
        char volume[kVolumePathSize];
        OutputCheck check = output_is_volume(files, own_path, own_file_info(state, own_path), state->volume_count,
                                             path, existing, volume);
        if (check == OutputCheck::IsVolume) {
            std::strncpy(state->output_volume, path_file_name(volume), sizeof state->output_volume - 1);
            state->output_volume[sizeof state->output_volume - 1] = 0;
            return ExtractResult::OutputIsVolume;
        }
        if (check == OutputCheck::NoMemory) return ExtractResult::NoMemory;
    }
    // Nothing is created, and nothing replaced, before the user agrees; a
    // file there is replaced only once the new one is whole.
    const bool replace = file_exists(files, path);
    if (replace) {
        TextBuffer<kMaxPath + 100> text;
        text.add("The file \"").add(state->output_file_name).add("\" already exists.\nOverwrite it?");
        if (!host_confirm(host, "File already exists", text.c_str(), state->output_file_name))
            return ExtractResult::Cancelled;
    }
    if (!files.folder_exists(state->extract_folder) && !files.create_folder(state->extract_folder)) {
        std::memcpy(state->failed_path, state->extract_folder, sizeof state->extract_folder);
        return ExtractResult::CannotCreateFolder;
    }
    if (!begin_output(files, &state->output_pending, path)) return ExtractResult::CannotCreateOutput;
    ChainEnd end = extract_chunks(state, host, state->output_pending.file);
    if (end == ChainEnd::Done && cancel_seen(state, host)) end = ChainEnd::Cancelled;
    if (end != ChainEnd::Done) abandon_output(files, &state->output_pending);
    switch (end) {
        case ChainEnd::Done: break;
        case ChainEnd::WriteFailed: return ExtractResult::WriteFailed;
        case ChainEnd::CrcFailed: return ExtractResult::CrcFailed;
        case ChainEnd::Cancelled: return ExtractResult::Cancelled;
        case ChainEnd::Broken: return ExtractResult::BrokenVolume;
        case ChainEnd::NoMemory: return ExtractResult::NoMemory;
    }
    switch (commit_output(files, &state->output_pending, path, replace)) {
        case CommitResult::Done: return ExtractResult::Done;
        case CommitResult::FlushFailed: return ExtractResult::WriteFailed;
        case CommitResult::Taken: return ExtractResult::OutputAppeared;
        case CommitResult::RenameFailed: break;
    }
    return ExtractResult::CannotCreateOutput;
}

ExtractResult extract_zip(ExtractorState *state, const Host *host) {
    const FileOps &files = files_of(state);
    host_set_progress(host, 0);
    // Staged in the extract folder itself (as the tool does), the archive
    // needs that folder first: one level is made, as for plain extraction.
    if (std::strcmp(state->temporary_folder, state->extract_folder) == 0 && !files.folder_exists(state->extract_folder) &&
        !files.create_folder(state->extract_folder)) {
        std::memcpy(state->failed_path, state->extract_folder, sizeof state->extract_folder);
        return ExtractResult::CannotCreateFolder;
    }
    if (!files.create_temp(state->temporary_folder, state->output_file_name, true, state->temporary_path)) {
        state->temporary_path[0] = 0;
        return ExtractResult::CannotCreateTemporary;
    }
    state->temporary_file = files.create_write(state->temporary_path);
    if (!state->temporary_file) {
        files.remove(state->temporary_path);
        state->temporary_path[0] = 0;
        return ExtractResult::CannotCreateTemporary;
    }
    ChainEnd end = extract_chunks(state, host, state->temporary_file);
    files.close(state->temporary_file);
    state->temporary_file = nullptr;
    if (end != ChainEnd::Done) {
        files.remove(state->temporary_path);
        state->temporary_path[0] = 0;
        switch (end) {
            case ChainEnd::CrcFailed: return ExtractResult::CrcFailed;
            case ChainEnd::WriteFailed: return ExtractResult::TemporaryWriteFailed;
            case ChainEnd::Cancelled: return ExtractResult::Cancelled;
            case ChainEnd::NoMemory: return ExtractResult::NoMemory;
            default: return ExtractResult::BrokenVolume;
        }
    }
    return unpack_zip(state, host);
}

}  // namespace

ExtractResult extract_package(ExtractorState *state, const Host *host) {
    if (cancel_seen(state, host)) return ExtractResult::Cancelled;
    return state->auto_extract == 0 ? extract_plain(state, host) : extract_zip(state, host);
}

void extract_volume_message(const ExtractorState *state, char text[kVolumeTextSize]) {
    TextBuffer<kVolumeTextSize> box;
    switch (state->volume_verdict) {
    case ChainVerdict::Ok: break;
    // A volume of another package, or one cut short, is a volume of the wrong size.
    case ChainVerdict::OtherPackage:
        box.add("The volume size seems to be inproper!\nProbably the splitted package is unusable!");
        break;
    default:
        box.add("The volume \"").add(state->problem_volume).add("\" is broken!\n");
        switch (state->volume_verdict) {
        case ChainVerdict::NotAVolume: box.add("It holds no Morvanta data block."); break;
        case ChainVerdict::TooShort:
            box.add("It is too short to hold its data, the next volume's name and its checksum.");
            break;
        case ChainVerdict::NameWithoutEnd: box.add("The name of the next volume stored in it has no end."); break;
        case ChainVerdict::NameNotPlain:
            box.add("The next volume name \"").add(state->problem_detail).add("\" stored in it is not a plain file name.");
            break;
        case ChainVerdict::PathTooLong:
            box.add("Its path in the folder of the first volume is longer than 260 characters.");
            break;
        case ChainVerdict::ReachedTwice:
            box.add("It is reached a second time: the names of the volumes lead back to it.");
            break;
        default: box.add(kNotRegularFileReason); break;
        }
        box.add("\nProbably the splitted package is unusable!");
    }
    std::memcpy(text, box.c_str(), std::strlen(box.c_str()) + 1);
}

ExtractMessage extract_result_message(ExtractResult result) {
    const char *c = kExtractorCaption;
    switch (result) {
        case ExtractResult::Done:
            return {"Extraction successful!", c, BoxIcon::Information, BoxModality::Task, AfterResult::Closes};
        case ExtractResult::Cancelled:
            return {"Cancelled!", c, BoxIcon::Warning, BoxModality::Task, AfterResult::StaysOpen};
        case ExtractResult::CannotCreateOutput:
            return {"Cannot create the output file!\nTry to restart your computer!", c, BoxIcon::Error,
                    BoxModality::System, AfterResult::EndsProcess};
        case ExtractResult::WriteFailed:
            return {"Cannot write the output file!\nPlease check your disk for errors!", c, BoxIcon::Error,
                    BoxModality::System, AfterResult::EndsProcess};
        case ExtractResult::CannotCreateTemporary:
            return {"Cannot create the temporary file!\nTry to restart your computer!", c, BoxIcon::Error,
                    BoxModality::System, AfterResult::EndsProcess};
        case ExtractResult::TemporaryWriteFailed:
            return {"Cannot write the temporary file!\nPlease check your disk for errors!", c, BoxIcon::Error,
                    BoxModality::System, AfterResult::EndsProcess};
        case ExtractResult::CannotCreateFolder:
            return {"Cannot create the output directory!\nProbably you've specified more than a one unexisting "
                    "folder in the path!",
                    c, BoxIcon::Error, BoxModality::Task, AfterResult::Closes};
        case ExtractResult::CannotUnpack:
            return {"Cannot unpack the file!\nProbably the package is broken!", c, BoxIcon::Error, BoxModality::Task,
                    AfterResult::Closes};
        case ExtractResult::NoMemory:
            return {"Problems with memory!\nTry to restart your computer!", "Morvanta Extractor12", BoxIcon::Error,
                    BoxModality::System, AfterResult::EndsProcess};
        case ExtractResult::CrcFailed:
            return {"CRC check failed!\nEither the password you have entered is wrong or the package is broken!", c,
                    BoxIcon::Error, BoxModality::Task, AfterResult::Closes};
        case ExtractResult::OutputIsVolume:
            return {"The output file is a volume of the package!\nPlease choose another output file!", c,
                    BoxIcon::Error, BoxModality::Task, AfterResult::StaysOpen};
        case ExtractResult::OutputAppeared:
            return {"Another program has created the output file meanwhile!\nIt was not overwritten; please extract "
                    "again!",
                    c, BoxIcon::Error, BoxModality::Task, AfterResult::StaysOpen};
        case ExtractResult::BrokenVolume:  // the engine has shown why
            return {nullptr, c, BoxIcon::Error, BoxModality::Task, AfterResult::Closes};
        default:
            return {nullptr, c, BoxIcon::Error, BoxModality::Task, AfterResult::StaysOpen};
    }
}

}  // namespace morvanta
