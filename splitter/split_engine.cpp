#include "splitter/split_engine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "package/byte_block.h"
#include "package/crc16.h"
#include "package/scramble.h"
#include "package/volume_format.h"
#include "platform/local_path.h"
#include "platform/pending_output.h"
#include "platform/worker_thread.h"
#include "splitter/settings_model.h"

namespace morvanta {
namespace {

struct FreeDeleter {
    void operator()(uint8_t *p) const { std::free(p); }
};
using Memory = std::unique_ptr<uint8_t[], FreeDeleter>;

// Closes its file on every way out.
class OpenFile {
public:
    explicit OpenFile(const FileOps &ops) : ops_(ops) {}
    ~OpenFile() { close(); }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    void reset(FileHandle handle) {
        close();
        handle_ = handle;
    }
    void close() {
        if (handle_) ops_.close(handle_);
        handle_ = nullptr;
    }
    FileHandle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    const FileOps &ops_;
    FileHandle handle_ = nullptr;
};

// Ends its worker on every way out.
struct OwnWorker {
    WorkerThread *worker = nullptr;
    ~OwnWorker() { stop_worker_thread(worker); }
};

// A chunk's running checksum and scramble, a piece after the other.
struct ChunkPass {
    Key key{nullptr, 0};
    bool scrambled = false;
    uint16_t crc = 0;
    uint8_t previous = 0;   // the scrambled byte before the next piece
    uint32_t position = 0;  // the next piece's offset in the chunk
};

// Checksums the plain piece, then scrambles it in place when the package is encrypted.
void pass_piece(ChunkPass *pass, uint8_t *piece, uint32_t n) {
    pass->crc = crc16(pass->crc, piece, n);
    if (pass->scrambled && n) {
        scramble_part(pass->key, piece, n, pass->position, pass->previous);
        pass->previous = piece[n - 1];
    }
    pass->position += n;
}

// The next piece of a source of known size, read and passed on the worker
// while the caller writes the last one: the user time of the pass goes
// beside the write, which takes the longest.
struct SourceRead {
    const FileOps *files;
    FileHandle source;
    uint8_t *into;
    uint32_t count;
    ChunkPass *pass;
    bool ok;
};

void read_source(void *context) {
    SourceRead *r = static_cast<SourceRead *>(context);
    r->ok = r->count == 0 || r->files->read(r->source, r->into, r->count);
    if (r->ok) pass_piece(r->pass, r->into, r->count);
}

// Readers look for every volume beside the first by the bare name its
// predecessor records; a name with a folder in it could not be followed. On
// Windows a volume's name must also be one the file system makes as it is:
// no character it refuses and no device name.
bool is_plain_volume_name(const std::string &name) {
    if (!is_bare_file_name(name.c_str())) return false;
    return kLocalPathStyle != PathStyle::Windows ||
           (!has_windows_reserved_character(name.c_str()) && !is_windows_device_name(name));
}

// Bytes of a volume that carry no data, besides the stub, header or message.
constexpr uint64_t kRecordAndTrailer = kNameRecordSize + kTrailerSize;  // 263
// Every volume but the last carries at least this much data.
constexpr uint64_t kMinimumChunk = 2048;
// A chunk is read, checksummed, scrambled and written this much at a time:
// each piece is still in the cache for the next pass, and the run's memory
// stays the same whatever the volume size.
constexpr uint32_t kPiece = 256 * 1024;
// The kernel copies a piece between the page cache and its buffer with a
// string move, which some processors (AMD Zen) run three to four times slower
// when the destination lies a few bytes past the source within a page (a
// buffer from malloc starts 16 bytes into one). So each piece is placed in
// its buffer at the page offset of its bytes in the source, which makes the
// read an aligned copy, and a cache line further on where the volume's copy
// would otherwise be the slow one. Both buffers have room for that.
constexpr uint32_t kPage = 4096;
constexpr uint32_t kLine = 64;
constexpr uint32_t kPlacementRoom = kPage + kLine;
uint8_t *place_piece(uint8_t *buffer, uint64_t source_at, uint64_t volume_at) {
    const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(buffer));
    uint32_t at = uint32_t((source_at - address) % kPage);
    // How far the volume's page offset lies past the piece's.
    const uint32_t volume_gap = uint32_t((volume_at - address - at) % kPage);
    if (volume_gap != 0 && volume_gap < kLine) at += kLine;
    return buffer + at;
}
// A source holds fewer bytes than this: the volume count and the progress are
// 32-bit numbers, as are the readers' sizes.
constexpr uint64_t kSourceLimit = kSplitSourceLimit;
// What a last volume holds beyond a full chunk: at most the room of the name
// record it does not need.
constexpr uint32_t kMostAhead = kNameRecordSize;

class SplitRun {
public:
    explicit SplitRun(const SplitInput &input)
        : in_(input),
          s_(*input.settings),
          files_(files_or_native(input.files)),
          host_(input.host),
          source_(files_) {}

    SplitOutcome run() {
        outcome_.result = split();
        finish_next_first();  // a way out before the next volume: the worker lets go of the buffers and source
        outcome_.volumes_written = volumes_written_;
        if ((outcome_.result == SplitResult::VolumeWriteFailed || outcome_.result == SplitResult::SourceReadFailed) &&
            outcome_.long_name.empty())
            outcome_.long_name = current_path_;
        // Whatever ends the run but Done takes away every file it wrote;
        // nothing was put in place, and the files it would replace stay.
        if (outcome_.result != SplitResult::Done) remove_temporaries();
        return outcome_;
    }

private:
    SplitResult split();
    SplitResult load_stub(const std::string &path, Memory *stub, uint32_t *length, SplitResult has_magic);
    // A volume's chunk as it passes through the piece buffer. From a source
    // read to its end, a chunk ends where the source does, and up to `room`
    // bytes in all make the volume the last.
    struct ChunkStream {
        uint32_t size;      // a full chunk; a streamed chunk that ends early is cut to what came
        uint32_t room = 0;  // streamed: the largest chunk of a last volume
        uint32_t done = 0;  // bytes written
        uint32_t held = 0;  // bytes in the buffer
        bool ended = false;  // streamed: the source ended in this chunk
        uint16_t checksum = 0;
    };
    SplitResult write_volume(bool first, bool last, uint32_t chunk_size, uint32_t room = 0);
    bool read_piece(ChunkStream *chunk);
    bool take(uint8_t *buffer, uint32_t count, uint32_t *got);
    SplitResult write_chunk(OpenFile *volume, ChunkStream *chunk);
    SplitResult read_failure();
    SplitResult name_and_create(bool first, bool last, OpenFile *volume);
    SplitResult name_next_volume();
    bool some_volume_is_source(uint64_t volumes);
    SplitResult check_names_unique(uint32_t first_number);
    SplitResult check_plan(uint32_t first_number);
    SplitResult check_paths(uint32_t first_number);
    SplitResult settle_existing();
    SplitResult settle_one(uint64_t index, const std::string &name, const std::string &path, bool *replace,
                           bool *renumbered);
    SplitResult check_room();
    SplitResult commit();
    void roll_back(size_t placed);
    void remove_temporaries();
    bool remove_if_same(const std::string &path, const FileInfo &info);
    bool path_fits(const std::string &name);
    bool volume_name(uint64_t index, uint32_t first_number, std::string *name) const {
        return (index == 0 ? *first_namer_ : *next_namer_).name(uint32_t(first_number + index), name);
    }
    // The chunk of a volume after the first that begins rest bytes before the source's end.
    uint32_t next_chunk(uint64_t rest) const { return uint32_t(rest <= next_room_ ? rest : next_full_); }
    void begin_next_first(uint32_t chunk_size);
    // The piece read ahead becomes the one to write.
    void take_spare() {
        piece_.swap(spare_);
        std::swap(piece_at_, spare_at_);
    }
    // Where a volume's chunk begins: after its stub, magic and header or message.
    uint32_t data_offset(bool first) const {
        const bool stub = first ? bool(first_stub_) : bool(next_stub_);
        uint32_t at = (stub ? (first ? first_stub_length_ : next_stub_length_) : 0) + kMagicLength;
        if (first && stub) return at + in_.header_size;
        if (first) return at + 8 + uint32_t(std::strlen(source_name_)) + 1;
        return at + (stub ? uint32_t(std::strlen(s_.nextVolumeMessage.c_str())) : 0) + 1;
    }
    void finish_next_first() {
        if (next_first_begun_) finish_job(worker_.worker);
        next_first_begun_ = false;
    }
    SplitResult split_stream(uint64_t first_full, uint64_t first_room, uint64_t next_full, uint64_t next_room);
    SplitResult patch_count();
    FileHandle source() const { return in_.source ? in_.source : source_.get(); }

    uint8_t *allocate(uint32_t size) {
        size_t bytes = size ? size : 1;  // an empty chunk still gets a block of its own
        return static_cast<uint8_t *>(in_.allocate ? in_.allocate(bytes) : std::malloc(bytes));
    }
    bool cancelled() const { return host_cancel_requested(host_); }
    bool write(const OpenFile &file, const void *bytes, uint32_t count) {
        return files_.write(file.get(), bytes, count);
    }
    // Whether Skip may answer an existing first volume: its rule holds a
    // number, and the next number gives another name ("*a" alone is the
    // package name: Skip would meet the same file again and again).
    bool skip_possible() const {
        const std::string &rule = s_.firstVolumeFormat;
        if (rule.find("*d") == std::string::npos && rule.find("*h") == std::string::npos &&
            rule.find("*a") == std::string::npos)
            return false;
        std::string name, next;
        return volume_name(0, volume_number_, &name) && volume_name(0, volume_number_ + 1, &next) &&
               file_name_key(name) != file_name_key(next);
    }

    const SplitInput &in_;
    const PackageSettings &s_;
    const FileOps &files_;
    const Host *host_;

    Memory first_stub_, next_stub_;  // whole: they are as large as the stub files
    Memory piece_;                   // kPiece bytes, for every chunk of the run, and the room to place them
    uint8_t *piece_at_ = nullptr;    // where the piece lies in piece_
    // A source of known size is read a piece ahead on the worker, into the
    // spare buffer, and checksummed and scrambled there while the last piece
    // is written; without them, a piece after the other.
    Memory spare_;
    uint8_t *spare_at_ = nullptr;  // where the piece read ahead lies in spare_
    uint32_t data_at_ = 0;         // where the chunk begins in the volume being written
    OwnWorker worker_;
    ChunkPass pass_;  // the chunk being written, or the next one once its first piece is read ahead
    // The next chunk's first piece, read ahead on the worker while the end of
    // the last chunk is written and the next volume made.
    SourceRead next_first_{};
    bool next_first_begun_ = false;
    // A source of known size: every volume after the first holds a chunk of
    // next_full_ bytes, but the last, which holds the rest (at most next_room_).
    uint64_t next_full_ = 0, next_room_ = 0;
    uint32_t first_stub_length_ = 0;  // Ls
    uint32_t next_stub_length_ = 0;   // Lt
    OpenFile source_;
    FileInfo source_info_;  // which file the source is, so that no volume replaces it
    uint32_t source_size_ = 0;
    // Read to its end rather than by its size (a pipe, a device, the standard input).
    bool stream_ = false;
    uint64_t taken_ = 0;       // bytes read from a streamed source
    bool too_large_ = false;   // it reached kSourceLimit
    bool source_ended_ = false;  // in the volume last written, which is the package's last
    uint8_t ahead_[kMostAhead + 1];  // read past a full chunk, for the next volume
    uint32_t ahead_count_ = 0, ahead_used_ = 0;
    SplitResult next_name_result_ = SplitResult::Done;  // streamed: a next volume's name, refused if it is needed
    // Each volume as written: its temporary file in the output folder, the
    // name it gets once the package is whole, and whether a file there is
    // replaced then (the user agreed) or must still be absent.
    struct VolumeFile {
        std::string path;      // the volume's own path
        std::string temporary;
        FileInfo made;         // the temporary file, the only thing a failure removes
        bool replace = false;
        std::string aside;     // while the package takes its names: where the replaced file is
        FileInfo aside_info;
    };
    std::string current_path_;  // the volume being made, for the messages
    uint32_t longest_name_ = 0;  // the output folder's longest name; 0: not known
    std::vector<VolumeFile> written_;
    // A source of known size: whether the user agreed to replace the file at
    // each volume's name, asked before anything is written.
    std::vector<bool> replace_;
    uint64_t planned_bytes_ = 0;  // a source of known size: the package's bytes
    std::vector<uint64_t> planned_sizes_;  // every volume's size, when other_files wants them
    std::vector<std::string> other_names_;  // other_files' names for the numbers now planned
    const char *source_name_ = "";  // the name the package stores (stored_source_name)
    std::optional<VolumeNamer> first_namer_, next_namer_;  // from the source's name on
    uint32_t volume_number_ = 0;
    uint32_t volumes_written_ = 0;
    uint32_t bytes_done_ = 0;
    bool overwrite_all_ = false;
    std::string next_volume_name_;  // what the name record of the volume being written holds
    uint64_t volumes_planned_ = 0;  // how many volumes the split makes
    std::set<std::string> other_file_keys_;  // file_name_key of the other files the run writes
    SplitOutcome outcome_;
};

SplitResult SplitRun::split() {
    host_set_progress(host_, 0);
    if (cancelled()) return SplitResult::Cancelled;

    if (!s_.headpieceFilename.empty()) {
        SplitResult r = load_stub(s_.headpieceFilename, &first_stub_, &first_stub_length_,
                                  SplitResult::FirstVolumeStubHasMagic);
        if (r != SplitResult::Done) return r;
    }
    if (!s_.tailpieceFilename.empty()) {
        SplitResult r = load_stub(s_.tailpieceFilename, &next_stub_, &next_stub_length_,
                                  SplitResult::NextVolumeStubHasMagic);
        if (r != SplitResult::Done) return r;
    }

    // Both header forms hold the source's name in at most 260 bytes.
    source_name_ = stored_source_name(s_);
    if (std::strlen(source_name_) > kMaxPath) return SplitResult::SourceNameTooLong;
    first_namer_.emplace(first_volume_kind(s_), source_name_, s_.packageName.c_str());
    next_namer_.emplace(next_volume_kind(s_), source_name_, s_.packageName.c_str());
    if (!in_.source) {
        // A named pipe waits here for its writer.
        const char *path = s_.sourceFile.c_str();
        source_.reset(files_.open_stream ? files_.open_stream(path) : files_.open_read(path));
        if (!source_) return cancelled() ? SplitResult::Cancelled : SplitResult::SourceUnopenable;
    }
    const bool known = files_.inspect_open && files_.inspect_open(source(), &source_info_);
    // A pipe or a device tells no size (it reads as 0): it is read to its end.
    stream_ = files_.read_up_to &&
              (in_.source || (known && (source_info_.kind == FileKind::Pipe || source_info_.kind == FileKind::Device)));
    uint64_t size = 0;
    if (stream_) {
        // A regular file behind the standard input is read from where it stands:
        // its size only bounds the volumes held against it below.
        if (source_info_.kind != FileKind::Regular || !files_.size(source(), &size)) size = 0;
        host_set_progress_range(host_, 0);  // no total: the bytes done alone
    } else {
        if (!files_.size(source(), &size) || size >= kSourceLimit) return SplitResult::SourceTooLarge;
        source_size_ = uint32_t(size);
        host_set_progress_range(host_, source_size_);
    }

    // All sizes in 64 bits: a large header or stub must not wrap around.
    const uint64_t max = s_.maxVolumeSize;
    const uint64_t h = in_.header_size, ls = first_stub_length_, lt = next_stub_length_;
    const uint64_t n = std::strlen(source_name_);
    const uint64_t m = std::strlen(s_.nextVolumeMessage.c_str());
    const bool first_dressed = first_stub_ != nullptr, next_dressed = next_stub_ != nullptr;

    const uint64_t first_overhead = first_dressed ? h + ls + 27 + kRecordAndTrailer : n + 36 + kRecordAndTrailer;
    const uint64_t next_overhead = next_dressed ? m + lt + 28 + kRecordAndTrailer : 28 + kRecordAndTrailer;
    const uint64_t min_first = first_overhead + kMinimumChunk;
    const uint64_t min_next = next_overhead + kMinimumChunk;
    if (max < min_first || max < min_next) {
        outcome_.min_first_volume_size = min_first > UINT32_MAX ? UINT32_MAX : uint32_t(min_first);
        outcome_.min_next_volume_size = min_next > UINT32_MAX ? UINT32_MAX : uint32_t(min_next);
        return SplitResult::VolumeSizeTooSmall;
    }

    volume_number_ = s_.firstVolumeNumber;
    // A bare first volume that would fit with fewer than 4 bytes to spare is
    // split all the same (42 where its overhead is 38).
    const bool first_last = first_dressed ? h + size + ls + 29 <= max : n + size + 42 <= max;

    // Every volume's size, so that every volume path can be held against the
    // source, and every name against the others, before anything is opened
    // for writing.
    // A stream's size is known only at its end: its names are held against
    // one another as far as the largest source a package takes.
    const bool sizes_wanted = in_.other_files != nullptr && !stream_;
    const uint64_t planned = stream_ ? kSourceLimit - 1 : size;
    const bool planned_first_last = first_dressed ? h + planned + ls + 29 <= max : n + planned + 42 <= max;
    uint64_t volumes = 1;
    planned_bytes_ = first_last ? (first_dressed ? h + ls + 29 : n + 38) + size : max;
    if (sizes_wanted) planned_sizes_.push_back(planned_bytes_);
    for (uint64_t done = planned_first_last ? planned : max - first_overhead; done < planned; ++volumes) {
        const uint64_t rest = planned - done;
        const bool last = next_dressed ? m + rest + lt + 30 <= max : rest + 30 <= max;
        const uint64_t bytes = last ? (next_dressed ? m + lt + 30 : 30) + rest : max;
        planned_bytes_ += bytes;
        if (sizes_wanted) planned_sizes_.push_back(bytes);
        done += last ? rest : max - next_overhead;
    }
    volumes_planned_ = volumes;
    // A source read to its end has its first volume held against it here,
    // the others as they come (not every name up to the largest source).
    if (some_volume_is_source(stream_ ? 1 : volumes)) return SplitResult::VolumeIsSource;
    // Every name and path the run writes, then the files already at the
    // volumes' names, are settled before the first byte is written.
    SplitResult r = check_plan(volume_number_);
    if (r != SplitResult::Done) return r;
    if (!stream_) {
        r = settle_existing();
        if (r != SplitResult::Done) return r;
        r = check_room();
        if (r != SplitResult::Done) return r;
    }
    if (in_.before_writing) {
        std::string first_name;
        volume_name(0, volume_number_, &first_name);
        if (!in_.before_writing(in_.other_files_context, first_name)) return SplitResult::Refused;
    }
    if (stream_) {
        // The largest chunk of a volume that is the last, by the fit tests above.
        const uint64_t first_room = first_dressed ? max - h - ls - 29 : max - n - 42;
        const uint64_t next_room = next_dressed ? max - m - lt - 30 : max - 30;
        return split_stream(max - first_overhead, first_room, max - next_overhead, next_room);
    }
    next_full_ = max - next_overhead;
    next_room_ = next_dressed ? max - m - lt - 30 : max - 30;  // by the fit test of a last volume
    r = write_volume(true, first_last, first_last ? source_size_ : uint32_t(max - first_overhead));
    if (r != SplitResult::Done) return r;

    while (bytes_done_ < source_size_) {
        const uint64_t rest = source_size_ - bytes_done_;
        r = write_volume(false, rest <= next_room_, next_chunk(rest));
        if (r != SplitResult::Done) return r;
    }
    source_.close();
    r = patch_count();
    return r == SplitResult::Done ? commit() : r;
}

// The volumes of a source read to its end: each volume takes a full chunk,
// then looks ahead at most 262 bytes: when the source ends within them, they
// fit into this volume, which is the last (it needs no name record, as a
// source of that size split by its size does); otherwise they begin the next
// volume's chunk. The volumes are those a regular file of the same bytes gives.
SplitResult SplitRun::split_stream(uint64_t first_full, uint64_t first_room, uint64_t next_full, uint64_t next_room) {
    for (bool first = true;; first = false) {
        const uint64_t full = first ? first_full : next_full, room = first ? first_room : next_room;
        SplitResult r = write_volume(first, false, uint32_t(full), uint32_t(room));
        if (r != SplitResult::Done) return r;
        if (source_ended_) break;
    }
    source_.close();
    SplitResult r = patch_count();
    return r == SplitResult::Done ? commit() : r;
}

// Whether one of the volumes, named with the numbers they get unless Skip
// renumbers them (each volume is checked again when it is made), is the
// source file itself. Only a folder on the source's device can hold it.
bool SplitRun::some_volume_is_source(uint64_t volumes) {
    FileInfo folder;
    if (!files_.inspect || !source_info_.identified || !files_.inspect(s_.outputFolder.c_str(), true, &folder) ||
        folder.device != source_info_.device)
        return false;
    std::string name;
    for (uint64_t i = 0; i < volumes; ++i) {
        if (!volume_name(i, s_.firstVolumeNumber, &name)) continue;  // refused with its own result when it is made
        std::string path = join_path(s_.outputFolder, name);
        FileInfo existing;
        if (files_.inspect(path.c_str(), true, &existing) && same_file(existing, source_info_)) {
            outcome_.long_name = path;
            return true;
        }
    }
    return false;
}

// Whether the volumes, numbered on from first_number, all get names of their
// own, none of them one of the other files' names (a volume that took one
// would be overwritten by that file, or the other way round). Names are compared as the file
// system compares them. The names are held as hashes, sorted, so a package
// of a million volumes takes 16 bytes a volume; equal hashes are named again
// and compared in full.
SplitResult SplitRun::check_names_unique(uint32_t first_number) {
    std::string name, other, key;
    struct Entry {
        uint64_t hash;
        uint64_t index;
    };
    const uint64_t volumes = volumes_planned_;
    Entry *entries = static_cast<Entry *>(std::malloc(size_t(volumes) * sizeof(Entry)));
    if (!entries) return SplitResult::OutOfMemory;
    std::unique_ptr<Entry, void (*)(Entry *)> held(entries, [](Entry *e) { std::free(e); });
    uint64_t count = 0;
    for (uint64_t i = 0; i < volumes; ++i) {
        if (!volume_name(i, first_number, &name)) continue;  // refused with its own result when it is made
        file_name_key(name, &key);
        if (other_file_keys_.count(key)) {
            outcome_.long_name = name;
            outcome_.repeats_other_file = true;
            return SplitResult::VolumeNameRepeated;
        }
        uint64_t hash = 1469598103934665603u;  // FNV-1a
        for (unsigned char c : key) hash = (hash ^ c) * 1099511628211u;
        entries[count++] = Entry{hash, i};
    }
    std::sort(entries, entries + count,
              [](const Entry &a, const Entry &b) { return a.hash < b.hash || (a.hash == b.hash && a.index < b.index); });
    for (uint64_t i = 1; i < count; ++i) {
        if (entries[i].hash != entries[i - 1].hash) continue;
        volume_name(entries[i - 1].index, first_number, &name);
        volume_name(entries[i].index, first_number, &other);
        if (file_name_key(name) == file_name_key(other)) {
            outcome_.long_name = other;
            return SplitResult::VolumeNameRepeated;
        }
    }
    return SplitResult::Done;
}

// Everything the run will write, numbered on from first_number: the other
// files' names (they follow from the first volume's), every name of its own,
// every path and name within the limits.
SplitResult SplitRun::check_plan(uint32_t first_number) {
    other_file_keys_.clear();
    other_names_.clear();
    std::string first_name;
    if (in_.other_files && !stream_ && volume_name(0, first_number, &first_name))
        other_names_ = in_.other_files(in_.other_files_context, first_name, planned_sizes_);
    for (const std::string &name : other_names_) other_file_keys_.insert(file_name_key(name));
    SplitResult r = check_names_unique(first_number);
    return r != SplitResult::Done ? r : check_paths(first_number);
}

// Windows' paths hold at most 260 characters, and each file system names of
// at most its own length: a file beyond either could not be made, so the run
// is refused before it writes. A source read to its end has its first volume
// held here, the others as they come.
SplitResult SplitRun::check_paths(uint32_t first_number) {
    longest_name_ = files_.longest_name ? files_.longest_name(s_.outputFolder.c_str()) : 0;
    const uint64_t volumes = stream_ ? 1 : volumes_planned_;
    std::string name;
    for (uint64_t i = 0; i < volumes; ++i) {
        if (!volume_name(i, first_number, &name)) {
            outcome_.long_name = name;
            return SplitResult::VolumeNameTooLong;
        }
        if (!is_plain_volume_name(name)) {
            outcome_.long_name = name;
            return SplitResult::VolumeNameNotPlain;
        }
    }
    // What the rules make is told first; then what the folder cannot hold.
    for (uint64_t i = 0; i < volumes; ++i)
        if (volume_name(i, first_number, &name) && !path_fits(name)) return SplitResult::VolumePathTooLong;
    for (const std::string &other : other_names_) {
        if (!path_fits(other)) return SplitResult::VolumePathTooLong;
        // Nor may another file of the run replace the file it is cut from.
        const std::string path = join_path(s_.outputFolder, other);
        FileInfo existing;
        if (files_.inspect && files_.inspect(path.c_str(), true, &existing) && same_file(existing, source_info_)) {
            outcome_.long_name = path;
            outcome_.repeats_other_file = true;
            return SplitResult::VolumeIsSource;
        }
    }
    return SplitResult::Done;
}

bool SplitRun::path_fits(const std::string &name) {
    if (longest_name_ && name.size() > longest_name_) {
        outcome_.long_name = name;
        outcome_.name_limit = longest_name_;
        return false;
    }
    if (kLocalPathsLimitedTo260) {
        const std::string path = join_path(s_.outputFolder, name);
        if (!output_folder_fits(path.c_str())) {
            outcome_.long_name = s_.outputFolder;
            outcome_.name_limit = 0;
            outcome_.folder_too_long = true;
            return false;
        }
        if (path.size() > kMaxPath) {
            outcome_.long_name = path;
            outcome_.name_limit = 0;
            return false;
        }
    }
    return true;
}

// The files already at the volumes' names, asked about in the volumes' order
// before anything is written; a Skip renumbers the package and starts again.
SplitResult SplitRun::settle_existing() {
    replace_.assign(size_t(volumes_planned_), false);
    outcome_.files_to_replace = 0;
    std::string name;
    for (uint64_t i = 0; i < volumes_planned_;) {
        if (!volume_name(i, volume_number_, &name)) {  // check_plan has refused such a name
            ++i;
            continue;
        }
        bool replace = false, renumbered = false;
        SplitResult r = settle_one(i, name, join_path(s_.outputFolder, name), &replace, &renumbered);
        if (r != SplitResult::Done) return r;
        if (renumbered) {
            i = 0;
            continue;
        }
        replace_[size_t(i)] = replace;
        ++i;
    }
    return SplitResult::Done;
}

// What is at one volume's name: nothing; a folder, which no volume replaces;
// or a file (a link too, never followed), replaced once the package is whole
// if the user agrees, or passed by with Skip (the first volume only).
SplitResult SplitRun::settle_one(uint64_t index, const std::string &name, const std::string &path, bool *replace,
                                 bool *renumbered) {
    *replace = *renumbered = false;
    FileInfo there;
    if (files_.inspect ? !files_.inspect(path.c_str(), false, &there) : !file_exists(files_, path.c_str()))
        return SplitResult::Done;
    if (files_.inspect && there.kind == FileKind::Folder) {
        outcome_.long_name = path;
        return SplitResult::VolumeNameIsFolder;
    }
    if (!overwrite_all_) {
        const bool skip_offered = index == 0 && skip_possible();
        const OverwriteChoice answer = host_ask_overwrite(host_, name.c_str(), skip_offered);
        if (answer == OverwriteChoice::Skip && skip_offered) {
            ++volume_number_;  // the existing file stays; try the next number
            // Nothing is written yet: the package under its new numbers is
            // held against itself again.
            *renumbered = true;
            return check_plan(volume_number_);
        }
        if (answer == OverwriteChoice::YesToAll) overwrite_all_ = true;
        else if (answer != OverwriteChoice::Yes) return SplitResult::Cancelled;
    }
    *replace = true;
    ++outcome_.files_to_replace;
    return SplitResult::Done;
}

// The files a package replaces stay until it is whole: it needs room for
// itself beside them, which is told before anything is written.
SplitResult SplitRun::check_room() {
    uint64_t free = 0;
    if (outcome_.files_to_replace == 0 || !files_.free_space || !files_.free_space(s_.outputFolder.c_str(), &free) ||
        free >= planned_bytes_)
        return SplitResult::Done;
    outcome_.bytes_needed = planned_bytes_;
    outcome_.bytes_free = free;
    return SplitResult::NoRoomForBoth;
}

SplitResult SplitRun::load_stub(const std::string &path, Memory *stub, uint32_t *length, SplitResult has_magic) {
    OpenFile file(files_);
    file.reset(files_.open_read(path.c_str()));
    if (!file) return SplitResult::StubUnreadable;
    uint64_t size = 0;
    if (!files_.size(file.get(), &size) || size > UINT32_MAX) return SplitResult::StubSizeUnknown;
    // An empty stub would put the magic at offset 0, where readers take the
    // volume for a bare one: it cannot be a stub.
    if (size == 0) return SplitResult::StubUnreadable;
    stub->reset(allocate(uint32_t(size)));
    if (!*stub) return SplitResult::OutOfMemory;
    if (!files_.read(file.get(), stub->get(), uint32_t(size))) return SplitResult::StubUnreadable;
    file.close();
    *length = uint32_t(size);
    if (cancelled()) return SplitResult::Cancelled;
    return stub_holds_magic(stub->get(), *length) ? has_magic : SplitResult::Done;
}

}  // namespace

bool stub_holds_magic(const uint8_t *stub, uint32_t length) {
    uint32_t offset = 0;
    if (length >= kMagicLength && find_data_block(stub, length, &offset)) return true;
    // Nor may the stub's last bytes and the magic written after them form a
    // magic that starts inside the stub: readers would take that one.
    uint8_t joint[2 * kMagicLength - 1];
    const uint32_t tail = length < kMagicLength - 1 ? length : kMagicLength - 1;
    std::memcpy(joint, stub + length - tail, tail);
    form_magic(joint + tail);
    return find_data_block(joint, tail + kMagicLength, &offset) && offset < tail;
}

namespace {

// A streamed volume (room given) learns whether it is the last from its chunk.
SplitResult SplitRun::write_volume(bool first, bool last, uint32_t chunk_size, uint32_t room) {
    OpenFile volume(files_);
    SplitResult r = name_and_create(first, last, &volume);
    if (r != SplitResult::Done) return r;
    // One buffer for the whole run, taken where the chunk memory always was:
    // after the first volume is created.
    if (!piece_) {
        piece_.reset(allocate(kPiece + kPlacementRoom));
        if (!piece_) return SplitResult::OutOfMemory;
        if (!stream_) worker_.worker = start_worker_thread();
        if (worker_.worker) spare_.reset(static_cast<uint8_t *>(std::malloc(kPiece + kPlacementRoom)));
    }
    data_at_ = data_offset(first);

    // The chunk's first piece is read before anything is written into the volume.
    ChunkStream chunk{chunk_size};
    chunk.room = room;
    if (next_first_begun_) {
        finish_next_first();
        if (!next_first_.ok) return read_failure();
        take_spare();
        chunk.held = next_first_.count;
    } else {
        pass_ = ChunkPass{make_key(s_.password.c_str()), s_.encrypt == 1};
        if (!read_piece(&chunk)) return read_failure();
        pass_piece(&pass_, piece_at_, chunk.held);
    }
    if (cancelled()) return SplitResult::Cancelled;

    const Memory &stub = first ? first_stub_ : next_stub_;
    if (stub) {
        if (!write(volume, stub.get(), first ? first_stub_length_ : next_stub_length_))
            return SplitResult::VolumeWriteFailed;
        if (cancelled()) return SplitResult::Cancelled;
    }
    uint8_t magic[kMagicLength];
    form_magic(magic);
    if (!write(volume, magic, kMagicLength)) return SplitResult::VolumeWriteFailed;
    if (first && stub) {
        if (!write(volume, in_.header, in_.header_size)) return SplitResult::VolumeWriteFailed;
    } else if (first) {
        uint8_t numbers[8];
        write_u32(numbers, 0);  // the volume count, patched at the end
        write_u32(numbers + 4, s_.encrypt == 1 ? 1 : 0);
        if (!write(volume, numbers, sizeof numbers) ||
            !write(volume, source_name_, uint32_t(std::strlen(source_name_)) + 1))
            return SplitResult::VolumeWriteFailed;
    } else {
        const char *message = stub ? s_.nextVolumeMessage.c_str() : "";
        if (!write(volume, message, uint32_t(std::strlen(message)) + 1)) return SplitResult::VolumeWriteFailed;
    }
    if (first && cancelled()) return SplitResult::Cancelled;

    r = write_chunk(&volume, &chunk);
    if (r != SplitResult::Done) return r;
    if (cancelled()) return SplitResult::Cancelled;

    if (stream_) {
        last = source_ended_ = chunk.ended;
        // A next volume that cannot be named leaves no volume that names it.
        if (!last && next_name_result_ != SplitResult::Done) return next_name_result_;
    }
    if (!last) {
        uint8_t record[kNameRecordSize];
        fill_name_record(record, next_volume_name_.c_str());  // its length was checked before the volume was made
        if (!write(volume, record, kNameRecordSize)) return SplitResult::VolumeWriteFailed;
    }
    uint8_t trailer[kTrailerSize];
    write_u16(trailer, chunk.checksum);
    if (!write(volume, trailer, kTrailerSize)) return SplitResult::VolumeWriteFailed;
    volume.close();

    ++volume_number_;
    bytes_done_ += chunk.size;
    ++volumes_written_;
    host_set_progress(host_, bytes_done_);
    return SplitResult::Done;
}

// The next piece of the chunk from the source into the buffer. A streamed
// chunk ends early where its source does.
bool SplitRun::read_piece(ChunkStream *chunk) {
    const uint32_t rest = chunk->size - chunk->done;
    const uint32_t want = rest < kPiece ? rest : kPiece;
    piece_at_ = place_piece(piece_.get(), uint64_t(bytes_done_) + chunk->done, data_at_);
    if (!stream_) {
        chunk->held = want;
        return want == 0 || files_.read(source(), piece_at_, want);
    }
    if (!take(piece_at_, want, &chunk->held)) return false;
    if (chunk->held < want) {
        chunk->size = chunk->done + chunk->held;
        chunk->ended = true;
    }
    return true;
}

// Up to count bytes of a streamed source: those read ahead first, then the
// source's own; fewer only where it ends. False on a failed read and once the
// source reaches kSourceLimit bytes (too_large_).
bool SplitRun::take(uint8_t *buffer, uint32_t count, uint32_t *got) {
    uint32_t n = ahead_count_ - ahead_used_ < count ? ahead_count_ - ahead_used_ : count;
    std::memcpy(buffer, ahead_ + ahead_used_, n);
    ahead_used_ += n;
    *got = n;
    if (n == count) return true;
    // A read may wait for bytes that never come; a cancel asked for before
    // it is taken first (one asked for during it ends the read).
    uint32_t read = 0;
    if (cancelled() || !files_.read_up_to(source(), buffer + n, count - n, &read)) return false;
    *got += read;
    taken_ += read;
    if (taken_ >= kSourceLimit) return !(too_large_ = true);
    return true;
}

// The chunk into the volume, its first piece already read: each piece is
// checksummed (plain), scrambled when the package is encrypted and written;
// the next one is read and passed on the worker meanwhile (or after it,
// without one). An empty chunk is one empty write. A source that fails
// part-way leaves the volume as empty as a failed first read does.
SplitResult SplitRun::write_chunk(OpenFile *volume, ChunkStream *chunk) {
    ChunkPass &pass = pass_;
    for (;;) {
        const uint32_t rest = chunk->size - chunk->done - chunk->held;
        const bool ahead = worker_.worker && spare_ && !stream_ && rest != 0;
        if (ahead) spare_at_ = place_piece(spare_.get(), uint64_t(bytes_done_) + chunk->done + chunk->held, data_at_);
        SourceRead next{&files_, source(), spare_at_, rest < kPiece ? rest : kPiece, &pass, false};
        if (ahead) begin_job(worker_.worker, read_source, &next);
        if (rest == 0) {
            // The chunk's last piece: its checksum is whole, and the next
            // chunk's first piece is read while it is written.
            chunk->checksum = pass.crc;
            begin_next_first(chunk->size);
        }
        const bool written = write(*volume, piece_at_, chunk->held);
        if (ahead) finish_job(worker_.worker);
        if (!written) return SplitResult::VolumeWriteFailed;
        chunk->done += chunk->held;
        if (chunk->done == chunk->size) break;
        if (!ahead) {
            if (!read_piece(chunk)) return read_failure();
            pass_piece(&pass, piece_at_, chunk->held);
            continue;
        }
        if (!next.ok) return read_failure();
        take_spare();
        chunk->held = next.count;
    }
    if (stream_ && !chunk->ended) {
        // A full chunk: what follows it tells whether this volume is the last.
        const uint32_t extra = chunk->room - chunk->size;
        uint32_t got = 0;
        if (!take(ahead_, extra + 1, &got)) return read_failure();
        ahead_count_ = got;
        ahead_used_ = 0;
        if (got <= extra) {
            ahead_used_ = got;
            chunk->size += got;
            chunk->ended = true;
            pass_piece(&pass, ahead_, got);
            if (!write(*volume, ahead_, got)) return SplitResult::VolumeWriteFailed;
            chunk->done += got;
            chunk->checksum = pass.crc;
        }
    }
    return SplitResult::Done;
}

// With a worker, a source of known size that goes on after the chunk of
// chunk_size bytes being written: the next chunk's first piece is read and
// passed on the worker, for the next volume to take.
void SplitRun::begin_next_first(uint32_t chunk_size) {
    const uint64_t after = uint64_t(bytes_done_) + chunk_size;
    if (!worker_.worker || !spare_ || stream_ || after >= source_size_) return;
    const uint32_t next = next_chunk(source_size_ - after);
    pass_ = ChunkPass{make_key(s_.password.c_str()), s_.encrypt == 1};
    spare_at_ = place_piece(spare_.get(), after, data_offset(false));
    next_first_ = SourceRead{&files_, source(), spare_at_, next < kPiece ? next : kPiece, &pass_, false};
    begin_job(worker_.worker, read_source, &next_first_);
    next_first_begun_ = true;
}

// A source that proves too large is refused; a read that a stop signal
// ended (the source waited for bytes) is the cancel it asked for.
SplitResult SplitRun::read_failure() {
    if (too_large_) return SplitResult::SourceTooLarge;
    return cancelled() ? SplitResult::Cancelled : SplitResult::SourceReadFailed;
}

SplitResult SplitRun::name_and_create(bool first, bool last, OpenFile *volume) {
    const VolumeNamer &namer = first ? *first_namer_ : *next_namer_;
    const uint64_t index = written_.size();
    std::string name, path;
    bool replace = !stream_ && index < replace_.size() && replace_[index];
    for (;;) {
        if (!namer.name(volume_number_, &name)) {
            outcome_.long_name = name;
            return SplitResult::VolumeNameTooLong;
        }
        if (!is_plain_volume_name(name)) {
            outcome_.long_name = name;
            return SplitResult::VolumeNameNotPlain;
        }
        path = join_path(s_.outputFolder, name);
        current_path_ = path;
        host_set_status(host_, Activity::MakingVolume, local_file_name(path.c_str()));
        // Not even with the user's leave may a volume replace the file it is cut from.
        FileInfo existing;
        if (files_.inspect && files_.inspect(path.c_str(), true, &existing) && same_file(existing, source_info_)) {
            outcome_.long_name = path;
            return SplitResult::VolumeIsSource;
        }
        if (!stream_) break;
        // A source read to its end has no count of volumes up front: each is
        // held against the limits and the files there as it comes. Nothing is
        // in place before the end, so a refusal still leaves nothing.
        if (!path_fits(name)) return SplitResult::VolumePathTooLong;
        bool renumbered = false;
        SplitResult r = settle_one(index, name, path, &replace, &renumbered);
        if (r != SplitResult::Done) return r;
        if (!renumbered) break;
    }
    // The name record must hold the next volume's name: refuse before the
    // volume is made rather than write a package that cannot be followed. A
    // streamed volume may prove the last, which needs no next name: it is
    // refused only when the volume proves not to be.
    if (!last) {
        next_name_result_ = name_next_volume();
        if (next_name_result_ != SplitResult::Done && !stream_) return next_name_result_;
    }
    // Written into a new file of its own beside its name, never into a file
    // that is there: it takes the name once the whole package is written.
    char temporary[kTempPathSize];
    if (!files_.create_temp || !files_.create_temp(s_.outputFolder.c_str(), name.c_str(), false, temporary))
        return SplitResult::VolumeWriteFailed;
    VolumeFile made;
    made.path = path;
    made.temporary = temporary;
    made.replace = replace;
    volume->reset(files_.open_write(temporary));
    if (!*volume) {
        files_.remove(temporary);
        return SplitResult::VolumeWriteFailed;
    }
    if (!files_.inspect_open || !files_.inspect_open(volume->get(), &made.made)) made.made = FileInfo();
    made.made.kind = FileKind::Regular;  // what create_temp made
    written_.push_back(made);
    if (first) outcome_.first_volume_name = name;
    return SplitResult::Done;
}

SplitResult SplitRun::name_next_volume() {
    if (!next_namer_->name(volume_number_ + 1, &next_volume_name_)) {
        outcome_.long_name = next_volume_name_;
        return SplitResult::VolumeNameTooLong;
    }
    if (!is_plain_volume_name(next_volume_name_)) {
        outcome_.long_name = next_volume_name_;
        return SplitResult::VolumeNameNotPlain;
    }
    return SplitResult::Done;
}

SplitResult SplitRun::patch_count() {
    OpenFile first(files_);
    outcome_.long_name = written_.front().path;
    first.reset(files_.open_write(written_.front().temporary.c_str()));
    if (!first) return SplitResult::CountPatchFailed;
    uint8_t count[4];
    write_u32(count, volumes_written_);
    if (!files_.seek(first.get(), uint64_t(first_stub_length_) + kMagicLength) || !write(first, count, sizeof count))
        return SplitResult::CountPatchFailed;
    outcome_.long_name.clear();
    return SplitResult::Done;
}

// The package is whole: each volume is brought to the disk, the files the
// user agreed to replace are moved aside, and each volume takes its name;
// only then are the files moved aside removed. A step that fails puts back
// what was there and leaves the run's own files to be removed.
SplitResult SplitRun::commit() {
    const char *folder = s_.outputFolder.c_str();
    if (files_.flush) {
        for (const VolumeFile &v : written_) {
            FileHandle file = files_.open_write(v.temporary.c_str());
            const bool flushed = file && files_.flush(file);
            if (file) files_.close(file);
            if (!flushed) {
                outcome_.long_name = v.path;
                return SplitResult::VolumeWriteFailed;
            }
        }
    }
    if (cancelled()) return SplitResult::Cancelled;
    for (VolumeFile &v : written_) {
        FileInfo there;
        if (!v.replace || !files_.inspect || !files_.inspect(v.path.c_str(), false, &there)) continue;
        char aside[kTempPathSize];
        if (!files_.create_temp(folder, local_file_name(v.path.c_str()), false, aside)) {
            outcome_.long_name = v.path;
            roll_back(0);
            return SplitResult::VolumeWriteFailed;
        }
        if (!files_.rename(v.path.c_str(), aside, true)) {
            files_.remove(aside);
            outcome_.long_name = v.path;
            roll_back(0);
            return SplitResult::VolumeWriteFailed;
        }
        v.aside = aside;
        v.aside_info = there;
    }
    for (size_t i = 0; i < written_.size(); ++i) {
        const VolumeFile &v = written_[i];
        // A name moved aside is free: a file that takes it meanwhile is not replaced.
        if (!files_.rename(v.temporary.c_str(), v.path.c_str(), v.replace && v.aside.empty())) {
            const bool taken = file_exists(files_, v.path.c_str());
            outcome_.long_name = v.path;
            roll_back(i);
            return taken ? SplitResult::VolumeTaken : SplitResult::VolumeWriteFailed;
        }
    }
    if (files_.flush_folder) files_.flush_folder(folder);
    for (VolumeFile &v : written_)
        if (!v.aside.empty()) remove_if_same(v.aside, v.aside_info);
    written_.clear();  // in place: no longer the run's to remove
    return SplitResult::Done;
}

// Takes the first `placed` volumes away from their names again and puts the
// files moved aside back.
void SplitRun::roll_back(size_t placed) {
    for (size_t i = 0; i < placed; ++i) remove_if_same(written_[i].path, written_[i].made);
    for (VolumeFile &v : written_) {
        if (!v.aside.empty()) files_.rename(v.aside.c_str(), v.path.c_str(), false);
        v.aside.clear();
    }
}

// Every temporary file the run wrote, while it is still that file.
void SplitRun::remove_temporaries() {
    for (const VolumeFile &v : written_)
        if (remove_written_file(files_, v.temporary.c_str(), v.made)) ++outcome_.volumes_removed;
    written_.clear();
}

// Removes path while it names the file `info` tells (itself, not what a link leads to).
bool SplitRun::remove_if_same(const std::string &path, const FileInfo &info) {
    FileInfo now;
    if (!files_.inspect) return files_.remove(path.c_str());
    if (!files_.inspect(path.c_str(), false, &now) || now.kind == FileKind::Folder) return false;
    if (info.identified && !same_file(now, info)) return false;
    return files_.remove(path.c_str());
}

}  // namespace

SplitOutcome split_package(const SplitInput &input) { return SplitRun(input).run(); }

}  // namespace morvanta
