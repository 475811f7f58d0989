#include "extractor/extract_engine.h"

#include <cstdlib>
#include <cstring>

#include "extractor/text_buffer.h"
#include "extractor/visited_volumes.h"
#include "extractor/zip_unpack.h"
#include "package/chunk_pass.h"
#include "package/scramble.h"
#include "package/volume_format.h"
#include "platform/path_join.h"

namespace morvanta {

const char kExtractorCaption[] = "Morvanta Extractor";

void release_own_file(ExtractorState *state) {
    std::free(state->own_header);
    state->own_header = nullptr;
    state->own_header_size = 0;
    state->own_has_magic = false;
    state->own_magic_offset = 0;
    state->own_size = 0;
    state->own_tail_size = 0;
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
        if (!host_retry(host, kExtractorCaption, text.c_str())) end_extractor(state, host, kExtractorCaption, nullptr);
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

// A volume open for reading, closed and its buffer freed on every way out.
struct ReadVolume : VolumeFile {
    ReadVolume() = default;
    ReadVolume(const ReadVolume &) = delete;
    ReadVolume &operator=(const ReadVolume &) = delete;
    ~ReadVolume() { free_volume_file(this); }
};

[[noreturn]] void fail_read(ExtractorState *state, const Host *host) {
    end_extractor(state, host, kExtractorCaption, "Cannot read the volume!\nPlease check your disk for errors!");
}

}  // namespace

bool load_own_file(ExtractorState *state, const Host *host) {
    release_own_file(state);
    ReadVolume volume;
    if (open_volume(state, host, state->own_file_name, &volume) != OwnFolderOpen::Opened) return false;
    state->own_size = volume.size;
    uint32_t magic = 0;
    VolumeSearch found = find_volume_magic(&volume, &magic);
    if (found == VolumeSearch::ReadFailed) fail_read(state, host);
    if (found == VolumeSearch::Found) {
        HeaderRead read = read_volume_header(&volume, magic, true, &state->own_header, &state->own_header_size);
        if (read == HeaderRead::OutOfMemory)
            end_extractor(state, host, kExtractorCaption, "Not enough memory!\nTry to restart your computer!");
        if (read == HeaderRead::ReadFailed) fail_read(state, host);
        state->own_has_magic = true;
        state->own_magic_offset = magic;
    }
    if (!read_volume_tail_bytes(&volume, state->own_tail, &state->own_tail_size)) fail_read(state, host);
    return true;
}

namespace {

// How a walk along the chain ends.
enum class ChainEnd { Done, CrcFailed, WriteFailed, Cancelled, Broken, NoMemory };

// Tells which volume the format does not allow, and why.
void show_broken(const Host *host, const char *volume_name, const char *reason, const char *detail = nullptr) {
    TextBuffer<3 * kMaxPath + 200> text;
    text.add("The volume \"").add(volume_name).add("\" is broken!\n").add(reason);
    if (detail) text.add(detail).add("\" stored in it is not a plain file name.");
    text.add("\nProbably the splitted package is unusable!");
    host_show_message(host, kExtractorCaption, text.c_str(), BoxIcon::Error, BoxModality::Task);
}

const char kTooShort[] = "It is too short to hold its data, the next volume's name and its checksum.";

struct Output {
    const FileOps *files;
    FileHandle file;
    uint64_t written = 0;  // bytes written so far
};

int write_piece(void *context, const uint8_t *piece, uint32_t length) {
    Output *out = static_cast<Output *>(context);
    if (!out->files->write(out->file, piece, length)) return 1;
    out->written += length;
    return 0;
}

// A volume's last bytes: its name record and its trailer.
struct VolumeTailBytes {
    uint8_t bytes[kTailSize];
    uint32_t count = 0;
};

// One volume's chunk: located, read a piece at a time, unscrambled, checked
// against its trailer and appended to the output. The volume's tail goes to
// *tail for its name record.
ChainEnd pass_volume(ExtractorState *state, const Host *host, Output *out, VolumeFile *volume, uint32_t data_offset,
                     bool last, const char *volume_name, VolumeTailBytes *tail) {
    ChunkSpan span;
    if (!locate_chunk(volume->size, data_offset, last, &span)) {
        show_broken(host, volume_name, kTooShort);
        return ChainEnd::Broken;
    }
    if (!read_volume_tail_bytes(volume, tail->bytes, &tail->count)) fail_read(state, host);
    const Key key = make_key(state->password);
    int write_code = 0;
    uint16_t crc = 0;
    // A piece that cannot be read ends the process; the output's temporary file goes with it.
    if (!pass_chunk(volume, span.offset, span.length, state->encrypted != 0 ? &key : nullptr, write_piece, out,
                    &write_code, &crc))
        fail_read(state, host);
    close_volume_file(volume);
    if (crc != read_trailer(tail->bytes, tail->count)) return ChainEnd::CrcFailed;
    return write_code ? ChainEnd::WriteFailed : ChainEnd::Done;
}

// The name of the next volume from this volume's record: a bare file name.
bool take_next_name(const Host *host, const VolumeTailBytes &tail, const char *volume_name,
                    char name[kNameRecordSize]) {
    if (!read_name_record(tail.bytes, tail.count, name)) {
        show_broken(host, volume_name, "The name of the next volume stored in it has no end.");
        return false;
    }
    // Outside input: it may only name a file beside the first volume.
    if (!is_bare_file_name(name)) {
        show_broken(host, volume_name, "The next volume name \"", name);
        return false;
    }
    return true;
}

// Which file the own file (the first volume) is; unidentified where that is unknown.
FileInfo own_file_info(const ExtractorState *state) {
    const FileOps &files = files_of(state);
    FileInfo info;
    char path[kMaxPath + 1];
    if (!files.inspect || !join_path(path, sizeof path, state->own_folder, state->own_file_name) ||
        !files.inspect(path, true, &info))
        info = FileInfo();
    return info;
}

const char kLongPath[] = "Its path in the folder of the first volume is longer than 260 characters.";

ChainEnd weld_chain(ExtractorState *state, const Host *host, Output *out) {
    const uint32_t count = state->volume_count;
    bool last = is_last_volume(1, count);
    // However large the count, a chain whose names lead back to a volume ends there.
    VisitedVolumes visited;
    if (visited.visit(own_file_info(state), state->own_file_name) == VisitedVolumes::NoMemory)
        return ChainEnd::NoMemory;
    ReadVolume volume;  // one buffer for every volume of the walk
    VolumeTailBytes tail;
    if (OwnFolderOpen opened = open_volume(state, host, state->own_file_name, &volume); opened != OwnFolderOpen::Opened) {
        show_broken(host, state->own_file_name, opened == OwnFolderOpen::PathTooLong ? kLongPath : kNotRegularFileReason);
        return ChainEnd::Broken;
    }
    // The own file is still the file the header was read from.
    if (volume.size != state->own_size)
        end_extractor(state, host, kExtractorCaption,
                      "The volume size seems to be inproper!\nProbably the splitted package is unusable!");
    ChainEnd end = pass_volume(state, host, out, &volume, state->data_offset, last, state->own_file_name, &tail);
    if (end != ChainEnd::Done) return end;
    if (cancel_seen(state, host)) return ChainEnd::Cancelled;
    if (last) return ChainEnd::Done;

    char name[kNameRecordSize];
    if (!take_next_name(host, tail, state->own_file_name, name)) return ChainEnd::Broken;
    for (uint64_t number = 2;; ++number) {
        FileInfo info;
        if (OwnFolderOpen opened = open_volume(state, host, name, &volume, &info); opened != OwnFolderOpen::Opened) {
            show_broken(host, name, opened == OwnFolderOpen::PathTooLong ? kLongPath : kNotRegularFileReason);
            return ChainEnd::Broken;
        }
        VisitedVolumes::Visit visit = visited.visit(info, name);
        if (visit == VisitedVolumes::NoMemory) return ChainEnd::NoMemory;
        if (visit == VisitedVolumes::Again) {
            show_broken(host, name, kRepeatedVolumeReason);
            return ChainEnd::Broken;
        }
        uint32_t magic = 0, zero = 0;
        VolumeSearch found = find_volume_magic(&volume, &magic);
        if (found == VolumeSearch::Found) found = find_volume_zero(&volume, magic + kMagicLength, &zero);
        else if (found == VolumeSearch::NotFound) {
            show_broken(host, name, "It holds no Morvanta data block.");
            return ChainEnd::Broken;
        }
        if (found == VolumeSearch::ReadFailed) fail_read(state, host);
        if (found == VolumeSearch::NotFound) {
            show_broken(host, name, kTooShort);
            return ChainEnd::Broken;
        }
        if (cancel_seen(state, host)) return ChainEnd::Cancelled;
        last = number >= count;
        end = pass_volume(state, host, out, &volume, zero + 1, last, name, &tail);
        if (end != ChainEnd::Done) return end;
        if (cancel_seen(state, host)) return ChainEnd::Cancelled;
        if (last) return ChainEnd::Done;
        char next[kNameRecordSize];
        if (!take_next_name(host, tail, name, next)) return ChainEnd::Broken;
        std::memcpy(name, next, sizeof name);
    }
}

// Whether the file at `path` (`output`) is the volume `name` of the own folder.
bool is_volume(const ExtractorState *state, const char *path, const FileInfo &output, const char *name,
               const FileInfo &volume) {
    if (output.identified && volume.identified) return same_file(output, volume);
    // The file system cannot tell files apart: the paths can.
    char volume_path[kMaxPath + 1];
    return join_path(volume_path, sizeof volume_path, state->own_folder, name) && std::strcmp(volume_path, path) == 0;
}

enum class OutputCheck { Free, IsVolume, NoMemory };

// Whether the existing file `output` at `path` is a volume of the package:
// the chain is walked as far as it can be followed, reading only each
// volume's last 263 bytes (at most `count` volumes, never around a loop). A
// volume that cannot be opened ends the walk: the extraction asks for it.
OutputCheck check_output(ExtractorState *state, const char *path, const FileInfo &output) {
    const FileOps &files = files_of(state);
    char name[kNameRecordSize];
    std::memcpy(name, state->own_file_name, sizeof name);
    FileInfo info = own_file_info(state);
    VisitedVolumes visited;
    const uint8_t *tail = state->own_tail;
    uint32_t tail_size = state->own_tail_size;
    uint8_t bytes[kNameRecordSize + kTrailerSize];
    for (uint32_t number = 1;; ++number) {
        if (is_volume(state, path, output, name, info)) {
            std::memcpy(state->output_volume, name, sizeof name);
            return OutputCheck::IsVolume;
        }
        VisitedVolumes::Visit visit = visited.visit(info, name);
        if (visit != VisitedVolumes::First) return visit == VisitedVolumes::Again ? OutputCheck::Free : OutputCheck::NoMemory;
        if (is_last_volume(number, state->volume_count) || !read_name_record(tail, tail_size, name) ||
            !is_bare_file_name(name))
            return OutputCheck::Free;
        char volume_path[kMaxPath + 1];
        if (!join_path(volume_path, sizeof volume_path, state->own_folder, name)) return OutputCheck::Free;
        FileHandle file = files.open_read(volume_path);
        if (!file) return OutputCheck::Free;
        if (!files.inspect_open || !files.inspect_open(file, &info)) info = FileInfo();
        uint64_t size = 0;
        bool read = files.size(file, &size) && size >= sizeof bytes && files.seek(file, size - sizeof bytes) &&
                    files.read(file, bytes, sizeof bytes);
        files.close(file);
        tail = bytes;
        tail_size = read ? sizeof bytes : 0;
    }
}

int extract_plain(ExtractorState *state, const Host *host) {
    const FileOps &files = files_of(state);
    char path[2 * kMaxPath + 2];
    join_path(path, sizeof path, state->extract_folder, state->output_file_name);
    // Writing into a volume would destroy the package before it is read. A
    // link at the output's name is replaced, never followed: only a volume
    // at that name itself is in the way.
    state->output_volume[0] = 0;
    FileInfo existing;
    if (files.inspect && files.inspect(path, false, &existing)) {
        OutputCheck check = check_output(state, path, existing);
        if (check == OutputCheck::IsVolume) return kExtractOutputIsVolume;
        if (check == OutputCheck::NoMemory) return kExtractNoMemory;
    }
    // Nothing is created, and nothing replaced, before the user agrees; a
    // file there is replaced only once the new one is whole.
    const bool replace = file_exists(files, path);
    if (replace) {
        TextBuffer<kMaxPath + 100> text;
        text.add("The file \"").add(state->output_file_name).add("\" already exists.\nOverwrite it?");
        if (!host_confirm(host, "File already exists", text.c_str())) return kExtractCancelled;
    }
    if (!files.folder_exists(state->extract_folder) && !files.create_folder(state->extract_folder)) {
        std::memcpy(state->failed_path, state->extract_folder, sizeof state->extract_folder);
        return kExtractCannotCreateFolder;
    }
    if (!begin_output(files, &state->output_pending, path)) return kExtractCannotCreateOutput;
    Output out{&files, state->output_pending.file};
    ChainEnd end = weld_chain(state, host, &out);
    if (end == ChainEnd::Done && cancel_seen(state, host)) end = ChainEnd::Cancelled;
    if (end != ChainEnd::Done) abandon_output(files, &state->output_pending);
    switch (end) {
        case ChainEnd::Done: break;
        case ChainEnd::WriteFailed: return kExtractWriteFailed;
        case ChainEnd::CrcFailed: return kExtractCrcFailed;
        case ChainEnd::Cancelled: return kExtractCancelled;
        case ChainEnd::Broken: return kExtractBrokenVolume;
        case ChainEnd::NoMemory: return kExtractNoMemory;
    }
    switch (commit_output(files, &state->output_pending, path, replace)) {
        case CommitResult::Done: return kExtractDone;
        case CommitResult::FlushFailed: return kExtractWriteFailed;
        case CommitResult::Taken: return kExtractOutputAppeared;
        case CommitResult::RenameFailed: break;
    }
    return kExtractCannotCreateOutput;
}

int extract_zip(ExtractorState *state, const Host *host) {
    const FileOps &files = files_of(state);
    host_set_progress(host, 0);
    if (!files.create_temp(state->temporary_folder, state->output_file_name, true, state->temporary_path)) {
        state->temporary_path[0] = 0;
        return kExtractCannotCreateTemporary;
    }
    state->temporary_file = files.create_write(state->temporary_path);
    if (!state->temporary_file) {
        files.remove(state->temporary_path);
        state->temporary_path[0] = 0;
        return kExtractCannotCreateTemporary;
    }
    Output out{&files, state->temporary_file};
    ChainEnd end = weld_chain(state, host, &out);
    files.close(state->temporary_file);
    state->temporary_file = nullptr;
    if (end != ChainEnd::Done) {
        files.remove(state->temporary_path);
        state->temporary_path[0] = 0;
        switch (end) {
            case ChainEnd::CrcFailed: return kExtractCrcFailed;
            case ChainEnd::WriteFailed: return kExtractTemporaryWriteFailed;
            case ChainEnd::Cancelled: return kExtractCancelled;
            case ChainEnd::NoMemory: return kExtractNoMemory;
            default: return kExtractBrokenVolume;
        }
    }
    return unpack_zip(state, host);
}

}  // namespace

int extract_package(ExtractorState *state, const Host *host) {
    if (cancel_seen(state, host)) return kExtractCancelled;
    return state->auto_extract == 0 ? extract_plain(state, host) : extract_zip(state, host);
}

ExtractMessage extract_result_message(int code) {
    const char *c = kExtractorCaption;
    switch (code) {
        case kExtractDone:
            return {"Extraction successful!", c, BoxIcon::Information, BoxModality::Task, AfterResult::Closes};
        case kExtractCancelled:
            return {"Cancelled!", c, BoxIcon::Warning, BoxModality::Task, AfterResult::StaysOpen};
        case kExtractCannotCreateOutput:
            return {"Cannot create the output file!\nTry to restart your computer!", c, BoxIcon::Error,
                    BoxModality::System, AfterResult::EndsProcess};
        case kExtractWriteFailed:
            return {"Cannot write the output file!\nPlease check your disk for errors!", c, BoxIcon::Error,
                    BoxModality::System, AfterResult::EndsProcess};
        case kExtractCannotCreateTemporary:
            return {"Cannot create the temporary file!\nTry to restart your computer!", c, BoxIcon::Error,
                    BoxModality::System, AfterResult::EndsProcess};
        case kExtractTemporaryWriteFailed:
            return {"Cannot write the temporary file!\nPlease check your disk for errors!", c, BoxIcon::Error,
                    BoxModality::System, AfterResult::EndsProcess};
        case kExtractCannotCreateFolder:
            return {"Cannot create the output directory!\nProbably you've specified more than a one unexisting "
                    "folder in the path!",
                    c, BoxIcon::Error, BoxModality::Task, AfterResult::Closes};
        case kExtractCannotUnpack:
            return {"Cannot unpack the file!\nProbably the package is broken!", c, BoxIcon::Error, BoxModality::Task,
                    AfterResult::Closes};
        case kExtractNoMemory:
            return {"Problems with memory!\nTry to restart your computer!", "Morvanta Extractor12", BoxIcon::Error,
                    BoxModality::System, AfterResult::EndsProcess};
        case kExtractCrcFailed:
            return {"CRC check failed!\nEither the password you have entered is wrong or the package is broken!", c,
                    BoxIcon::Error, BoxModality::Task, AfterResult::Closes};
        case kExtractOutputIsVolume:
            return {"The output file is a volume of the package!\nPlease choose another output file!", c,
                    BoxIcon::Error, BoxModality::Task, AfterResult::StaysOpen};
        case kExtractOutputAppeared:
            return {"Another program has created the output file meanwhile!\nIt was not overwritten; please extract "
                    "again!",
                    c, BoxIcon::Error, BoxModality::Task, AfterResult::StaysOpen};
        case kExtractBrokenVolume:  // the engine has shown why
            return {nullptr, c, BoxIcon::Error, BoxModality::Task, AfterResult::Closes};
        default:
            return {nullptr, c, BoxIcon::Error, BoxModality::Task, AfterResult::StaysOpen};
    }
}

}  // namespace morvanta
