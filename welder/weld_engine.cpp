#include "welder/weld_engine.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "package/scramble.h"
#include "package/volume_chain.h"
#include "package/volume_format.h"
#include "package/volume_reader.h"
#include "platform/local_path.h"

namespace morvanta {

namespace {

// A volume that cannot be used: the verdict and the volume it concerns.
VolumeProblem problem_of(ChainVerdict verdict, const std::string &path, bool first, std::string detail = "") {
    VolumeProblem problem;
    problem.verdict = verdict;
    problem.path = path;
    problem.first = first;
    problem.detail = std::move(detail);
    return problem;
}

void set_problem(VolumeProblem *problem, ChainVerdict verdict, const std::string &path, bool first,
                 std::string detail = "") {
    *problem = problem_of(verdict, path, first, std::move(detail));
}

const FileOps &files_of(const WeldState *state) { return files_or_native(state->files); }

bool cancel_seen(const WeldState *state, const Host *host) {
    return state->cancel.load() != 0 || host_cancel_requested(host);
}

// A first volume's parts, freed on every way out.
struct FirstParts : FirstVolumeParts {
    FirstParts() : FirstVolumeParts() {}
    FirstParts(const FirstParts &) = delete;
    FirstParts &operator=(const FirstParts &) = delete;
    ~FirstParts() { free_first_volume_parts(this); }
};

// A fatal condition: the pending output goes at once, so that a file already
// at its target stays as it was whatever the front end does next.
WeldResult end_weld(WeldState *state, WeldFatal fatal) {
    abandon_output(files_of(state), &state->output_pending);
    state->fatal = fatal;
    return WeldResult::Fatal;
}

// Opens a volume and takes its size, its buffer ready: Ok, Missing,
// NotRegularFile, ImproperSize or NoMemory.
ChainVerdict open_volume(const WeldState *state, const char *path, VolumeFile *volume, FileInfo *info) {
    const FileOps &files = files_of(state);
    VolumeOpen opened = open_volume_file(volume, files, path, info);
    if (opened != VolumeOpen::Opened) {
        // A folder at the volume's name does not open on Windows: it is there,
        // and no file, and the box names it rather than asking for a volume.
        FileInfo there;
        bool folder = files.inspect && files.inspect(path, true, &there) && there.kind == FileKind::Folder;
        return opened == VolumeOpen::NotRegularFile || folder ? ChainVerdict::NotRegularFile : ChainVerdict::Missing;
    }
    if (!measure_volume(volume)) {
        close_volume_file(volume);
        return ChainVerdict::ImproperSize;
    }
    return ready_volume_buffer(volume) ? ChainVerdict::Ok : ChainVerdict::NoMemory;
}

// Whether every length of a full header lies within the bytes after the magic.
bool full_header_fits(const uint8_t *bytes, uint32_t count) {
    uint64_t pos = 4;  // the volume count
    for (int field = 0; field < 8; ++field) {
        if (count - pos < 4 || count < pos) return false;
        pos += 4 + uint64_t(read_u32(bytes + pos));
        if (pos > count) return false;
    }
    return count - pos >= 8;  // the two flags
}

// Takes the first volume's header apart: count, encrypted flag, source file
// name, data offset. Either header form; a full header's other fields are
// stepped over by their lengths.
// False with a fatal condition in state->fatal, or a problem.
bool read_first_header(WeldState *state, VolumeFile *volume, VolumeProblem *problem) {
    const std::string &path = state->first_volume_path;
    FirstParts parts;
    FirstVolumeRead read = read_first_volume_parts(volume, false, &parts);
    if (read == FirstVolumeRead::NoMemory) return end_weld(state, WeldFatal::NoMemory), false;
    if (read == FirstVolumeRead::ReadFailed) return end_weld(state, WeldFatal::CannotRead), false;
    if (!parts.has_magic) {
        set_problem(problem, ChainVerdict::NotAVolume, path, true);
        return false;
    }
    const uint32_t magic = parts.magic;
    const uint8_t *after = parts.header;
    const uint32_t count = parts.header_size;
    const uint32_t rest = volume->size - magic - kMagicLength;  // the bytes after the magic
    PackageHeader header;
    ParseResult parsed = magic == 0 ? parse_short_header(after, count, &header)
                                    : parse_full_header(after, count, HeaderDetail::WeldOnly, &header);
    if (parsed == ParseResult::Malformed) {
        // A full header whose lengths run past the end is taken for no first
        // volume (a next volume's message reads that way); a source file name
        // over the limit in a header that fits the file, and a cut short
        // header, are broken.
        bool long_name = magic == 0 ? rest > 8 + kMaxPath
                                    : full_header_fits(after, count) && read_u32(after + 4) > kMaxPath;
        set_problem(problem,
                    long_name      ? ChainVerdict::LongSourceName
                    : magic == 0   ? ChainVerdict::TooShort
                                   : ChainVerdict::NotFirstVolume,
                    path, true);
        return false;
    }
    if (parsed != ParseResult::Ok) {
        set_problem(problem, ChainVerdict::NotFirstVolume, path, true);
        return false;
    }
    uint32_t data_offset = magic + kMagicLength + header.header_length;
    ChunkSpan span;
    if (!locate_chunk(volume->size, data_offset, is_last_volume(1, header.volume_count), &span)) {
        set_problem(problem, ChainVerdict::TooShort, path, true);
        return false;
    }
    state->volume_count = header.volume_count;
    state->encrypted = int32_t(header.encrypted);
    state->data_offset = data_offset;
    state->first_volume_size = volume->size;
    std::memcpy(state->source_file_name, header.source_file_name, sizeof state->source_file_name);
    return true;
}

bool read_first_volume(WeldState *state, VolumeProblem *problem) {
    state->first_loaded = false;
    state->volume_count = 0;
    state->encrypted = 0;
    state->data_offset = 0;
    state->first_volume_size = 0;
    state->source_file_name[0] = 0;
    OwnedVolumeFile volume;
    ChainVerdict opened = open_volume(state, state->first_volume_path.c_str(), &volume, &state->first_volume_info);
    if (opened == ChainVerdict::NoMemory) end_weld(state, WeldFatal::NoMemory);
    else if (opened != ChainVerdict::Ok) set_problem(problem, opened, state->first_volume_path, true);
    if (opened != ChainVerdict::Ok || !read_first_header(state, &volume, problem)) {
        state->volume_count = 0;
        state->encrypted = 0;
        return false;
    }
    state->first_loaded = true;
    return true;
}

// What a walk of the weld engine does with the chain: weld (output set) or
// verify (reports set).
struct WeldWalk {
    WeldState *state;
    const Host *host;
    FileHandle output;
    std::vector<VolumeReport> *reports;
};

ChainVerdict open_walked_volume(void *context, const char *path, uint32_t, VolumeFile *volume, FileInfo *info) {
    return open_volume(static_cast<WeldWalk *>(context)->state, path, volume, info);
}

int write_piece(void *context, const uint8_t *piece, uint32_t length) {
    WeldWalk *walk = static_cast<WeldWalk *>(context);
    return files_of(walk->state).write(walk->output, piece, length) ? 0 : 1;
}

bool walk_cancelled(void *context) {
    WeldWalk *walk = static_cast<WeldWalk *>(context);
    return cancel_seen(walk->state, walk->host);
}

// A verify report for a volume. A volume whose name record fails was reported
// Ok for its chunk already; its report then takes the problem instead.
void add_report(WeldWalk *walk, uint32_t number, const std::string &path, VolumeStatus status) {
    std::vector<VolumeReport> &reports = *walk->reports;
    if (reports.empty() || reports.back().number != number) {
        reports.emplace_back();
        reports.back().number = number;
    }
    reports.back().path = path;
    reports.back().status = status;
}

// Welding stops at a chunk that fails its check; verifying reports it and goes on.
bool crc_mismatch(void *context, const VolumeChain &chain) {
    WeldWalk *walk = static_cast<WeldWalk *>(context);
    if (!walk->reports) return false;
    add_report(walk, chain.number(), chain.path(), VolumeStatus::CrcMismatch);
    return true;
}

void chunk_passed(void *context, const VolumeChain &chain, uint32_t length) {
    WeldWalk *walk = static_cast<WeldWalk *>(context);
    if (walk->reports) {
        add_report(walk, chain.number(), chain.path(), VolumeStatus::Ok);
        return;
    }
    walk->state->output_verified += length;
    host_set_progress(walk->host, uint32_t(walk->state->output_verified));
}

// The volume the walk could not use, as the weld engine tells it.
VolumeProblem walk_problem(const WalkOutcome &outcome) {
    std::string detail;
    if (outcome.next_name[0] && outcome.verdict == ChainVerdict::NameNotPlain) detail = outcome.next_name;
    if (outcome.next_name[0] && outcome.verdict == ChainVerdict::PathTooLong)
        detail = join_path(local_folder(outcome.path), outcome.next_name);
    return problem_of(outcome.verdict, outcome.path, outcome.number == 1, detail);
}

// Walks the chain from the loaded first volume (package/volume_chain): each
// volume's chunk is checked and welded to walk->output, or reported.
WeldResult walk_chain(WeldWalk *walk) {
    WeldState *state = walk->state;
    const Key key{reinterpret_cast<const uint8_t *>(state->password.data()), uint32_t(state->password.size())};
    const ChunkWalkStart start{state->first_volume_path.c_str(), state->first_volume_info, state->volume_count,
                               state->first_volume_size, state->data_offset, state->encrypted == 1 ? &key : nullptr,
                               kVolumePathSize};
    const ChunkVisitor visitor{walk, open_walked_volume, walk->output ? write_piece : nullptr, crc_mismatch,
                               chunk_passed, walk_cancelled};
    OwnedVolumeFile volume;  // one buffer for every volume of the walk
    WalkOutcome outcome;
    switch (walk_chunks(start, visitor, &volume, &outcome)) {
    case WalkEnd::Done: return WeldResult::Done;
    case WalkEnd::CrcFailed: return WeldResult::CrcFailed;
    case WalkEnd::Cancelled: return WeldResult::Cancelled;
    case WalkEnd::PieceRefused: return WeldResult::WriteFailed;
    case WalkEnd::ReadFailed: return end_weld(state, WeldFatal::CannotRead);
    case WalkEnd::NoMemory: return end_weld(state, WeldFatal::NoMemory);
    case WalkEnd::Unusable: break;
    }
    VolumeProblem problem = walk_problem(outcome);
    if (walk->reports) {
        add_report(walk, outcome.number, problem.path, volume_status(problem.verdict));
        walk->reports->back().problem = problem;
    } else {
        state->problem = problem;
    }
    return WeldResult::VolumeLoadFailed;
}

WeldResult weld_into(WeldState *state, const Host *host, FileHandle output) {
    WeldWalk walk{state, host, output, nullptr};
    return walk_chain(&walk);
}

}  // namespace

bool load_first_volume(WeldState *state) {
    state->problem = VolumeProblem();
    state->fatal = WeldFatal::None;
    return read_first_volume(state, &state->problem);
}

WeldResult weld_package(WeldState *state, const Host *host) {
    state->output_verified = 0;
    state->output_volume.clear();
    state->problem = VolumeProblem();
    state->fatal = WeldFatal::None;
    state->output_written = state->output_path;
    if (cancel_seen(state, host)) return WeldResult::Cancelled;
    const FileOps &files = files_of(state);
    if (state->output_stream) {
        // The standard output: whatever fails, nothing there is removed.
        return weld_into(state, host, state->output_stream);
    }

    // A link the user named as the output is followed once, here: the file
    // it names is the output. Anywhere else a link at the output's name is
    // replaced like any file, never written through.
    if (state->output_named) state->output_written = resolve_symbolic_link(state->output_path);
    const std::string &output = state->output_written;
    FileInfo existing;
    const bool known = files.inspect && files.inspect(output.c_str(), state->output_named, &existing);
    if (known) {
        char volume[kVolumePathSize];
        OutputCheck check = output_is_volume(files, state->first_volume_path.c_str(), state->first_volume_info,
                                             state->volume_count, output.c_str(), existing, volume);
        if (check == OutputCheck::NoMemory) return end_weld(state, WeldFatal::NoMemory);
        if (check == OutputCheck::IsVolume) {
            state->output_volume = volume;
            return WeldResult::OutputIsVolume;
        }
    }

    if (known && state->output_named && (existing.kind == FileKind::Pipe || existing.kind == FileKind::Device)) {
        // A device or a pipe the user named takes the bytes as they come,
        // like the standard output: it is never replaced or removed, so
        // nothing is asked (as `cat >/dev/null` asks nothing).
        FileHandle device = files.open_write(output.c_str());
        if (!device) return WeldResult::CannotCreateOutput;
        WeldResult code = weld_into(state, host, device);
        files.close(device);
        return code;
    }

    // Nothing is created, and nothing replaced, before the user agrees; a
    // file there is replaced only once the new one is whole.
    const bool replace = file_exists(files, output.c_str());
    if (replace) {
        if (!host_confirm(host, Question::ReplaceFile, local_file_name(output).c_str())) return WeldResult::Cancelled;
    }
    std::string folder = local_folder(output);
    if (!files.folder_exists(folder.c_str()) && !files.create_folder(folder.c_str())) return WeldResult::CannotCreateFolder;
    if (!begin_output(files, &state->output_pending, output.c_str())) return WeldResult::CannotCreateOutput;

    WeldResult code = weld_into(state, host, state->output_pending.file);
    if (code == WeldResult::Done && cancel_seen(state, host)) code = WeldResult::Cancelled;
    if (code != WeldResult::Done) {
        abandon_output(files, &state->output_pending);
        return code;
    }
    switch (commit_output(files, &state->output_pending, output.c_str(), replace)) {
    case CommitResult::Done:
        return WeldResult::Done;
    case CommitResult::FlushFailed:
        return WeldResult::WriteFailed;
    case CommitResult::Taken:
        return WeldResult::OutputAppeared;
    case CommitResult::RenameFailed:
        break;
    }
    return WeldResult::CannotCreateOutput;
}

WeldResult verify_package(WeldState *state, const Host *host, std::vector<VolumeReport> *reports) {
    reports->clear();
    state->problem = VolumeProblem();
    state->fatal = WeldFatal::None;
    WeldWalk walk{state, host, nullptr, reports};
    return walk_chain(&walk);
}

VolumeStatus volume_status(ChainVerdict verdict) {
    switch (verdict) {
    case ChainVerdict::Ok: return VolumeStatus::Ok;
    case ChainVerdict::Missing: return VolumeStatus::Missing;
    case ChainVerdict::NotAVolume: return VolumeStatus::NotAVolume;
    case ChainVerdict::NotFirstVolume: return VolumeStatus::NotFirstVolume;
    default: return VolumeStatus::Broken;
    }
}

}  // namespace morvanta
