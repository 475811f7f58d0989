#include "extractor/extract_engine.h"

#include <cstdlib>
#include <cstring>

#include "extractor/zip_unpack.h"
#include "package/scramble.h"
#include "package/volume_chain.h"
#include "package/volume_format.h"
#include "platform/path_join.h"

namespace morvanta {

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

void end_extractor(ExtractorState *state, ExtractFatal fatal) {
    // The temporary files are of no use to anybody once the process ends; a
    // file the output or an entry was to replace stays as it was.
    const FileOps &files = files_of(state);
    if (state->temporary_file) files.close(state->temporary_file);
    state->temporary_file = nullptr;
    if (state->temporary_path[0]) files.remove(state->temporary_path);
    state->temporary_path[0] = 0;
    abandon_output(files, &state->output_pending);
    abandon_output(files, &state->entry_pending);
    state->fatal = fatal;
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
        if (!host_retry(host, Question::InsertNextVolume, name)) {
            end_extractor(state, ExtractFatal::VolumeRefused);
            return OwnFolderOpen::Fatal;
        }
    }
    ExtractFatal fatal = !measure_volume(volume)        ? ExtractFatal::ImproperSize
                         : !ready_volume_buffer(volume) ? ExtractFatal::NoMemory
                                                        : ExtractFatal::None;
    if (fatal == ExtractFatal::None) return OwnFolderOpen::Opened;
    close_volume_file(volume);
    end_extractor(state, fatal);
    return OwnFolderOpen::Fatal;
}

bool load_own_file(ExtractorState *state, const Host *host) {
    release_own_file(state);
    state->fatal = ExtractFatal::None;
    OwnedVolumeFile volume;
    if (open_volume(state, host, state->own_file_name, &volume) != OwnFolderOpen::Opened) return false;
    state->own_size = volume.size;
    FirstVolumeRead read = read_first_volume_parts(&volume, true, &state->own);
    if (read == FirstVolumeRead::NoMemory) end_extractor(state, ExtractFatal::NoMemory);
    if (read == FirstVolumeRead::ReadFailed) end_extractor(state, ExtractFatal::CannotRead);
    return read == FirstVolumeRead::Ok;
}

namespace {

// How a walk along the chain ends.
enum class ChainEnd { Done, CrcFailed, WriteFailed, Cancelled, Broken, NoMemory, Fatal };

// Records which volume the format does not allow, and why.
void set_broken(ExtractorState *state, ChainVerdict verdict, const char *volume_path, const char *detail = "") {
    state->volume_verdict = verdict;
    std::strncpy(state->problem_volume, path_file_name(volume_path), sizeof state->problem_volume - 1);
    state->problem_volume[sizeof state->problem_volume - 1] = 0;
    std::strncpy(state->problem_detail, detail, sizeof state->problem_detail - 1);
    state->problem_detail[sizeof state->problem_detail - 1] = 0;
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
    case OwnFolderOpen::Fatal: return ChainVerdict::Missing;  // the walk ends; state->fatal tells why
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
        set_broken(state, ChainVerdict::PathTooLong, state->own_file_name);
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
    const WalkEnd end = walk_chunks(start, visitor, &volume, &outcome);
    if (state->fatal != ExtractFatal::None) return ChainEnd::Fatal;  // met while a volume was opened
    switch (end) {
    case WalkEnd::Done: return ChainEnd::Done;
    case WalkEnd::CrcFailed: return ChainEnd::CrcFailed;
    case WalkEnd::Cancelled: return ChainEnd::Cancelled;
    case WalkEnd::PieceRefused: return ChainEnd::WriteFailed;
    case WalkEnd::NoMemory: return ChainEnd::NoMemory;
    case WalkEnd::ReadFailed: return end_extractor(state, ExtractFatal::CannotRead), ChainEnd::Fatal;
    case WalkEnd::Unusable: break;
    }
    // The own file changed since it was loaded: as a volume whose size cannot be told.
    if (outcome.verdict == ChainVerdict::ImproperSize)
        return end_extractor(state, ExtractFatal::ImproperSize), ChainEnd::Fatal;
    // A path that does not fit names the volume named in the record.
    if (outcome.verdict == ChainVerdict::PathTooLong && outcome.next_name[0])
        set_broken(state, outcome.verdict, outcome.next_name);
    else
        set_broken(state, outcome.verdict, outcome.path, outcome.next_name);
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
        if (!host_confirm(host, Question::ReplaceFile, state->output_file_name)) return ExtractResult::Cancelled;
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
        case ChainEnd::Fatal: return ExtractResult::Fatal;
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
            case ChainEnd::Fatal: return ExtractResult::Fatal;
            default: return ExtractResult::BrokenVolume;
        }
    }
    return unpack_zip(state, host);
}

}  // namespace

ExtractResult extract_package(ExtractorState *state, const Host *host) {
    state->fatal = ExtractFatal::None;
    if (cancel_seen(state, host)) return ExtractResult::Cancelled;
    return state->auto_extract == 0 ? extract_plain(state, host) : extract_zip(state, host);
}

}  // namespace morvanta
