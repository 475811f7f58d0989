#include "welder/weld_engine.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "package/chunk_pass.h"
#include "package/scramble.h"
#include "package/volume_chain.h"
#include "package/volume_format.h"
#include "package/volume_reader.h"
#include "platform/local_path.h"

namespace morvanta {

const char kWelderCaption[] = "Quorin";

namespace {

const char kNoMemory[] = "Not enough memory!\nTry to restart your computer!";
const char kCannotRead[] = "Cannot read the volume!\nPlease check your disk for errors!";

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

void show_problem(const Host *host, const VolumeProblem &problem) {
    VolumeMessage box = weld_volume_message(problem);
    host_show_message(host, kWelderCaption, box.text.c_str(), BoxIcon::Error, box.modality);
}

const FileOps &files_of(const WeldState *state) { return files_or_native(state->files); }

bool cancel_seen(const WeldState *state, const Host *host) {
    return state->cancel.load() != 0 || host_cancel_requested(host);
}

// A volume open for reading, closed and its buffer freed on every way out.
struct OpenVolume : VolumeFile {
    OpenVolume() = default;
    OpenVolume(const OpenVolume &) = delete;
    OpenVolume &operator=(const OpenVolume &) = delete;
    ~OpenVolume() { free_volume_file(this); }
};

// A first volume's parts, freed on every way out.
struct FirstParts : FirstVolumeParts {
    FirstParts() : FirstVolumeParts() {}
    FirstParts(const FirstParts &) = delete;
    FirstParts &operator=(const FirstParts &) = delete;
    ~FirstParts() { free_first_volume_parts(this); }
};

// The process ends through the host; a pending output goes first, so that a
// file already at its target stays as it was.
[[noreturn]] void end_weld(WeldState *state, const Host *host, WeldFatal fatal) {
    abandon_output(files_of(state), &state->output_pending);
    state->fatal = fatal;
    host_fatal(host, kWelderCaption, fatal == WeldFatal::NoMemory ? kNoMemory : kCannotRead);
}

[[noreturn]] void fail_read(WeldState *state, const Host *host) { end_weld(state, host, WeldFatal::CannotRead); }

// Opens a volume and takes its size; running out of memory for its buffer is fatal.
bool open_volume(WeldState *state, const Host *host, const std::string &path, bool first, VolumeFile *volume,
                 FileInfo *info, VolumeProblem *problem) {
    const FileOps &files = files_of(state);
    VolumeOpen opened = open_volume_file(volume, files, path.c_str(), info);
    if (opened != VolumeOpen::Opened) {
        // A folder at the volume's name does not open on Windows: it is there,
        // and no file, and the box names it rather than asking for a volume.
        FileInfo there;
        bool folder = files.inspect && files.inspect(path.c_str(), true, &there) && there.kind == FileKind::Folder;
        set_problem(problem,
                    opened == VolumeOpen::NotRegularFile || folder ? ChainVerdict::NotRegularFile : ChainVerdict::Missing,
                    path, first);
        return false;
    }
    if (!measure_volume(volume)) {
        close_volume_file(volume);
        set_problem(problem, ChainVerdict::ImproperSize, path, first);
        return false;
    }
    if (!ready_volume_buffer(volume)) end_weld(state, host, WeldFatal::NoMemory);
    return true;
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
bool read_first_header(WeldState *state, const Host *host, VolumeFile *volume, VolumeProblem *problem) {
    const std::string &path = state->first_volume_path;
    FirstParts parts;
    FirstVolumeRead read = read_first_volume_parts(volume, false, &parts);
    if (read == FirstVolumeRead::NoMemory) end_weld(state, host, WeldFatal::NoMemory);
    if (read == FirstVolumeRead::ReadFailed) fail_read(state, host);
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

bool read_first_volume(WeldState *state, const Host *host, VolumeProblem *problem) {
    state->first_loaded = false;
    state->volume_count = 0;
    state->encrypted = 0;
    state->data_offset = 0;
    state->first_volume_size = 0;
    state->source_file_name[0] = 0;
    OpenVolume volume;
    if (!open_volume(state, host, state->first_volume_path, true, &volume, &state->first_volume_info, problem) ||
        !read_first_header(state, host, &volume, problem)) {
        state->volume_count = 0;
        state->encrypted = 0;
        return false;
    }
    state->first_loaded = true;
    return true;
}

// Opens the first volume again for its chunk: it must still be the size it was loaded with.
bool reopen_first_volume(WeldState *state, const Host *host, VolumeFile *volume, VolumeProblem *problem) {
    if (!open_volume(state, host, state->first_volume_path, true, volume, nullptr, problem)) return false;
    if (volume->size == state->first_volume_size) return true;
    close_volume_file(volume);
    set_problem(problem, ChainVerdict::ImproperSize, state->first_volume_path, true);
    return false;
}

// Opens a further volume and finds its data: after the magic and the
// message's zero byte.
bool read_next_volume(WeldState *state, const Host *host, const std::string &path, VolumeFile *volume,
                      FileInfo *info, uint32_t *data_offset, VolumeProblem *problem) {
    *data_offset = 0;
    if (!open_volume(state, host, path, false, volume, info, problem)) return false;
    // The magic, searched a window at a time; a read failure is fatal.
    uint32_t magic = 0;
    VolumeSearch magic_found = find_volume_magic(volume, &magic);
    if (magic_found == VolumeSearch::ReadFailed) fail_read(state, host);
    if (magic_found == VolumeSearch::NotFound) {
        set_problem(problem, ChainVerdict::NotAVolume, path, false);
        return false;
    }
    // A bare next volume holds a single zero byte after the magic.
    if (magic == 0) {
        *data_offset = kMagicLength + 1;
        return true;
    }
    uint32_t zero = 0;
    VolumeSearch found = find_volume_zero(volume, magic + kMagicLength, &zero);
    if (found == VolumeSearch::ReadFailed) fail_read(state, host);
    if (found == VolumeSearch::NotFound) {
        set_problem(problem, ChainVerdict::TooShort, path, false);
        return false;
    }
    *data_offset = zero + 1;
    return true;
}

// What a walk along the chain does with each volume. All but volume_unusable
// return Done to go on.
class ChainVisitor {
public:
    virtual ~ChainVisitor() = default;
    // A volume that cannot be used; the walk ends with WeldResult::VolumeLoadFailed.
    virtual void volume_unusable(uint32_t number, const VolumeProblem &problem) = 0;
    // The next piece of a chunk, plain, before the chunk's check is known.
    // Anything but Done ends the chunk's pieces; it is the chunk's result if
    // the check passes.
    virtual WeldResult piece(const uint8_t *, uint32_t) { return WeldResult::Done; }
    // Whether piece takes the bytes; a visitor that only checks is passed no
    // pieces, so that its chunks are checksummed where they lie.
    virtual bool takes_pieces() const { return false; }
    // A chunk whose CRC-16 does not match; Done goes on regardless.
    virtual WeldResult crc_mismatch(uint32_t number, const std::string &path) = 0;
    // A chunk that passed its check, all its pieces taken.
    virtual WeldResult chunk(uint32_t number, const std::string &path, uint32_t length) = 0;
};

// A volume's last bytes: its name record and its trailer.
struct VolumeTailBytes {
    uint8_t bytes[kTailSize];
    uint32_t count = 0;
};

// One volume's chunk: located, read a piece at a time, unscrambled when the
// package is encrypted, handed to the visitor and checked against the
// volume's trailer. The chunk's result; *crc_failed is set on a mismatch
// the visitor let pass. The volume's tail goes to *tail for its name record.
WeldResult visit_chunk(WeldState *state, const Host *host, ChainVisitor &visitor, const VolumeChain &chain,
                const std::string &path, VolumeFile *volume, uint32_t data_offset, VolumeTailBytes *tail,
                bool *crc_failed) {
    const uint32_t number = chain.number();
    ChunkSpan span;
    if (!locate_chunk(volume->size, data_offset, chain.last(), &span)) {
        visitor.volume_unusable(number, problem_of(ChainVerdict::TooShort, path, number == 1));
        return WeldResult::VolumeLoadFailed;
    }
    // A well-formed volume of another length is of another package, or cut.
    if (chain.length_verdict() != ChainVerdict::Ok) {
        visitor.volume_unusable(number, problem_of(chain.length_verdict(), path, number == 1));
        return WeldResult::VolumeLoadFailed;
    }
    if (!read_volume_tail_bytes(volume, tail->bytes, &tail->count)) fail_read(state, host);
    const Key key{reinterpret_cast<const uint8_t *>(state->password.data()), uint32_t(state->password.size())};
    auto sink = [](void *context, const uint8_t *piece, uint32_t n) {
        // The chunk's pieces stop at anything but 0, which is Done.
        return int(static_cast<ChainVisitor *>(context)->piece(piece, n));
    };
    int code = int(WeldResult::Done);
    uint16_t crc = 0;
    if (!pass_chunk(volume, span.offset, span.length, state->encrypted == 1 ? &key : nullptr,
                    visitor.takes_pieces() ? +sink : nullptr, &visitor, &code, &crc))
        fail_read(state, host);
    close_volume_file(volume);
    if (crc != read_trailer(tail->bytes, tail->count)) {
        *crc_failed = true;
        return visitor.crc_mismatch(number, path);
    }
    if (code != int(WeldResult::Done)) return WeldResult(code);
    return visitor.chunk(number, path, span.length);
}

// The chain's step to the next volume by the current one's name record; a
// problem names the current volume.
bool step_chain(VolumeChain *chain, const VolumeTailBytes &tail, VolumeProblem *problem) {
    char name[kNameRecordSize];
    ChainVerdict verdict = read_name_record(tail.bytes, tail.count, name) ? chain->step_to(name)
                                                                          : ChainVerdict::NameWithoutEnd;
    if (verdict == ChainVerdict::Ok) return true;
    std::string detail;
    if (verdict == ChainVerdict::NameNotPlain) detail = name;
    if (verdict == ChainVerdict::PathTooLong) detail = join_path(local_folder(chain->path()), name);
    set_problem(problem, verdict, chain->path(), chain->number() == 1, detail);
    return false;
}

// Walks the chain from the loaded first volume: each volume's chunk is checked
// and handed to the visitor, the cancel flag is tested after each load and
// each chunk.
WeldResult walk_chain(WeldState *state, const Host *host, ChainVisitor &visitor) {
    bool crc_failed = false;
    // A chain whose names lead back to a volume already welded would run on
    // until the disk is full: the chain stops at a repeated volume.
    VolumeChain chain;
    if (chain.start(state->first_volume_path.c_str(), state->first_volume_info, state->volume_count,
                    state->first_volume_size) != ChainVerdict::Ok)
        end_weld(state, host, WeldFatal::NoMemory);
    OpenVolume volume;  // one buffer for every volume of the walk
    VolumeTailBytes tail;
    VolumeProblem problem;
    if (!reopen_first_volume(state, host, &volume, &problem)) {
        visitor.volume_unusable(1, problem);
        return WeldResult::VolumeLoadFailed;
    }
    WeldResult code = visit_chunk(state, host, visitor, chain, state->first_volume_path, &volume, state->data_offset, &tail,
                           &crc_failed);
    if (code != WeldResult::Done) return code;
    if (cancel_seen(state, host)) return WeldResult::Cancelled;

    while (!chain.last()) {
        if (!step_chain(&chain, tail, &problem)) {
            visitor.volume_unusable(chain.number(), problem);
            return WeldResult::VolumeLoadFailed;
        }
        const std::string path = chain.next_path();
        FileInfo info;
        uint32_t data_offset = 0;
        if (!read_next_volume(state, host, path, &volume, &info, &data_offset, &problem)) {
            visitor.volume_unusable(chain.number() + 1, problem);
            return WeldResult::VolumeLoadFailed;
        }
        ChainVerdict arrived = chain.arrive(info, volume.size);
        if (arrived == ChainVerdict::NoMemory) end_weld(state, host, WeldFatal::NoMemory);
        if (arrived != ChainVerdict::Ok) {
            visitor.volume_unusable(chain.number(), problem_of(arrived, path, false));
            return WeldResult::VolumeLoadFailed;
        }
        if (cancel_seen(state, host)) return WeldResult::Cancelled;
        code = visit_chunk(state, host, visitor, chain, path, &volume, data_offset, &tail, &crc_failed);
        if (code != WeldResult::Done) return code;
        if (cancel_seen(state, host)) return WeldResult::Cancelled;
    }
    return crc_failed ? WeldResult::CrcFailed : WeldResult::Done;
}

// Welding: the checked chunks go to the output file; any problem ends the walk.
class WeldVisitor : public ChainVisitor {
public:
    WeldVisitor(WeldState *state, FileHandle output, const Host *host)
        : files_(files_of(state)), output_(output), host_(host), verified_(&state->output_verified),
          problem_(&state->problem) {}

    void volume_unusable(uint32_t, const VolumeProblem &problem) override {
        *problem_ = problem;
        show_problem(host_, problem);
    }
    WeldResult piece(const uint8_t *bytes, uint32_t length) override {
        return files_.write(output_, bytes, length) ? WeldResult::Done : WeldResult::WriteFailed;
    }
    bool takes_pieces() const override { return true; }
    WeldResult crc_mismatch(uint32_t, const std::string &) override { return WeldResult::CrcFailed; }
    WeldResult chunk(uint32_t, const std::string &, uint32_t length) override {
        *verified_ += length;
        host_set_progress(host_, uint32_t(*verified_));
        return WeldResult::Done;
    }

private:
    const FileOps &files_;
    FileHandle output_;
    const Host *host_;
    uint64_t *verified_;
    VolumeProblem *problem_;
};

// Verifying: every volume reached gets a report; a CRC mismatch does not stop the walk.
class VerifyVisitor : public ChainVisitor {
public:
    explicit VerifyVisitor(std::vector<VolumeReport> *reports) : reports_(reports) {}

    void volume_unusable(uint32_t number, const VolumeProblem &problem) override {
        add(number, problem.path, volume_status(problem.verdict), weld_volume_message(problem).text);
        reports_->back().problem = problem;
    }
    WeldResult crc_mismatch(uint32_t number, const std::string &path) override {
        add(number, path, VolumeStatus::CrcMismatch, weld_result_message(WeldResult::CrcFailed).text);
        return WeldResult::Done;
    }
    WeldResult chunk(uint32_t number, const std::string &path, uint32_t) override {
        add(number, path, VolumeStatus::Ok, "");
        return WeldResult::Done;
    }

private:
    // A volume whose name record fails was reported Ok for its chunk already;
    // its report then takes the problem instead.
    void add(uint32_t number, const std::string &path, VolumeStatus status, const std::string &message) {
        if (!reports_->empty() && reports_->back().number == number) {
            reports_->back().path = path;
            reports_->back().status = status;
            reports_->back().message = message;
            return;
        }
        VolumeReport report;
        report.number = number;
        report.path = path;
        report.status = status;
        report.message = message;
        reports_->push_back(report);
    }

    std::vector<VolumeReport> *reports_;
};

}  // namespace

bool load_first_volume(WeldState *state, const Host *host) {
    state->problem = VolumeProblem();
    if (read_first_volume(state, host, &state->problem)) return true;
    show_problem(host, state->problem);
    return false;
}

WeldResult weld_package(WeldState *state, const Host *host) {
    state->output_verified = 0;
    state->output_volume.clear();
    state->problem = VolumeProblem();
    state->output_written = state->output_path;
    if (cancel_seen(state, host)) return WeldResult::Cancelled;
    const FileOps &files = files_of(state);
    if (state->output_stream) {
        // The standard output: whatever fails, nothing there is removed.
        WeldVisitor visitor(state, state->output_stream, host);
        return walk_chain(state, host, visitor);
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
        if (check == OutputCheck::NoMemory) end_weld(state, host, WeldFatal::NoMemory);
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
        WeldVisitor visitor(state, device, host);
        WeldResult code = walk_chain(state, host, visitor);
        files.close(device);
        return code;
    }

    // Nothing is created, and nothing replaced, before the user agrees; a
    // file there is replaced only once the new one is whole.
    const bool replace = file_exists(files, output.c_str());
    if (replace) {
        const std::string name = local_file_name(output);
        std::string text = "The file \"" + name + "\" already exists.\nOverwrite it?";
        if (!host_confirm(host, "File already exists", text.c_str(), name.c_str())) return WeldResult::Cancelled;
    }
    std::string folder = local_folder(output);
    if (!files.folder_exists(folder.c_str()) && !files.create_folder(folder.c_str())) return WeldResult::CannotCreateFolder;
    if (!begin_output(files, &state->output_pending, output.c_str())) return WeldResult::CannotCreateOutput;

    WeldVisitor visitor(state, state->output_pending.file, host);
    WeldResult code = walk_chain(state, host, visitor);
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
    VerifyVisitor visitor(reports);
    return walk_chain(state, host, visitor);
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

std::string broken_volume_reason(const VolumeProblem &problem) {
    switch (problem.verdict) {
    case ChainVerdict::LongSourceName: return "The source file name in its header is longer than 260 characters.";
    case ChainVerdict::TooShort: return "It is too short to hold its header, data and checksum.";
    case ChainVerdict::NameWithoutEnd: return "The name of the next volume stored in it has no end.";
    case ChainVerdict::NameNotPlain:
        return "The next volume name \"" + problem.detail + "\" stored in it is not a plain file name.";
    case ChainVerdict::PathTooLong:
        return "The path of its next volume \"" + problem.detail + "\" is longer than " +
               std::to_string(kLongestVolumePath) + " characters.";
    case ChainVerdict::ReachedTwice: return "It is reached a second time: the names of the volumes lead back to it.";
    case ChainVerdict::NotRegularFile: return kNotRegularFileReason;
    default: return "";
    }
}

VolumeMessage weld_volume_message(const VolumeProblem &problem) {
    switch (problem.verdict) {
    case ChainVerdict::Ok: return {"", BoxModality::Task};
    case ChainVerdict::Missing:
        return {problem.first ? "Cannot open the first volume!\nTry to restart your computer!"
                              : "Cannot open a volume!\nTry to restart your computer!",
                BoxModality::Task};
    // A volume of another package, or one cut short, is a volume of the wrong size.
    case ChainVerdict::ImproperSize:
    case ChainVerdict::OtherPackage:
        return {"Volume size seems to be inproper!\nProbably the splitted package is unusable!", BoxModality::System};
    case ChainVerdict::NotAVolume:
        return {"The file doesn't seem to be a Morvanta package volume!\nPlease choose another file!",
                BoxModality::Task};
    case ChainVerdict::NotFirstVolume:
        return {"The file doesn't seem to be a first volume!\nPlease choose a first volume of a package!",
                BoxModality::Task};
    case ChainVerdict::NoMemory: return {kNoMemory, BoxModality::System};
    default: break;
    }
    return {"The volume \"" + std::string(local_file_name(problem.path)) + "\" is broken!\n" +
                broken_volume_reason(problem) + "\nProbably the splitted package is unusable!",
            BoxModality::Task};
}

WeldMessage weld_result_message(WeldResult result) {
    switch (result) {
    case WeldResult::Done:
        return {"Welding successful!", BoxIcon::Information, BoxModality::Task, false};
    case WeldResult::Cancelled:
        return {"Cancelled!", BoxIcon::Warning, BoxModality::Task, false};
    case WeldResult::CannotCreateOutput:
        return {"Cannot create the output file!\nTry to restart your computer!", BoxIcon::Error,
                BoxModality::System, true};
    case WeldResult::WriteFailed:
        return {"Cannot write the output file!\nPlease check your disk for errors!", BoxIcon::Error,
                BoxModality::System, true};
    case WeldResult::CannotCreateFolder:
        return {"Cannot create the output directory!\nProbably you've specified more than a one "
                "unexisting folder in the path to the output file!",
                BoxIcon::Error, BoxModality::Task, false};
    case WeldResult::CrcFailed:
        return {"CRC check failed!\nEither the password you have entered is wrong or the package is broken!",
                BoxIcon::Error, BoxModality::Task, false};
    case WeldResult::OutputIsVolume:
        return {"The output file is a volume of the package!\nPlease choose another output file!", BoxIcon::Error,
                BoxModality::Task, false};
    case WeldResult::OutputAppeared:
        return {"Another program has created the output file meanwhile!\nIt was not overwritten; please weld again!",
                BoxIcon::Error, BoxModality::Task, false};
    case WeldResult::VolumeLoadFailed:  // the engine has shown the volume's box
        break;
    }
    return {nullptr, BoxIcon::Error, BoxModality::Task, false};
}

}  // namespace morvanta
