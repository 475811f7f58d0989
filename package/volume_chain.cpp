/*
 * Follows a package from one volume file to the next. The name record in a volume's last bytes
 * gives the next file name, which is joined to the first volume's folder, opened, and recorded so
 * that a name leading back is caught. VolumeChain keeps the position for two walks:
 * follow_volume_tails reads only tails, while walk_chunks reads and checks the data through a
 * visitor. A chain must be started first, and from then on a successful step_to must come before
 * each arrive. output_is_volume uses the tail walk to find out whether a file belongs to the
 * package.
 */
#include "package/volume_chain.h"

#include <cstdlib>
#include <cstring>

#include "package/volume_format.h"
#include "platform/local_path.h"

namespace morvanta {
namespace {

// Where the file name starts in a path (after the last separator, or after a
// drive's colon on Windows); written here so that the stub links no strings.
size_t name_start(const char *path) {
    // The last match wins: on Windows "C:\a\vol.001" gives 5 and "C:vol.001" gives 2. A path
    // without a separator gives 0, so the whole text is the name.
    size_t start = 0;
    for (size_t i = 0; path[i]; ++i)
        if (is_path_separator(path[i]) || (kLocalPathStyle == PathStyle::Windows && i == 1 && path[i] == ':'))
            start = i + 1;
    return start;
}

// Makes room for one more item; false when memory cannot be had (the array is kept).
bool make_room(void **array, uint32_t count, uint32_t *capacity, size_t item_size) {
    if (count < *capacity) return true;
    uint32_t wanted = *capacity ? *capacity * 2 : 16;
    // Doubling 2^31 wraps to 0, which the first test catches; the second keeps the byte count for
    // realloc from overflowing size_t.
    if (wanted <= *capacity || size_t(wanted) > SIZE_MAX / item_size) return false;
    void *grown = std::realloc(*array, size_t(wanted) * item_size);
    // A failed realloc leaves the old block alone, so array and capacity change only after this
    // test.
    if (!grown) return false;
    *array = grown;
    *capacity = wanted;
    return true;
}

bool copy_text(char *out, size_t capacity, const char *text) {
    size_t n = std::strlen(text);
    if (n + 1 > capacity) return false;
    std::memcpy(out, text, n + 1);
    return true;
}

// Identity where the file system tells it, else the path: every volume lies in one folder.
bool is_output_file(const FileInfo &info, const char *path, const FileInfo &output, const char *output_path) {
    if (info.identified && output.identified) return same_file(info, output);
    return std::strcmp(path, output_path) == 0;
}

}  // namespace

const char *path_file_name(const char *path) { return path + name_start(path); }

ChainVerdict volume_path_beside(const char *first_volume_path, const char *name, char *path, size_t capacity) {
    if (!is_bare_file_name(name)) return ChainVerdict::NameNotPlain;
    size_t folder = name_start(first_volume_path), n = std::strlen(name);
    // The limit counts the terminator: a folder part of 5 characters and a name of 7 need 13
    // bytes.
    size_t limit = kLocalPathsLimitedTo260 && capacity > kMaxPath + 1 ? kMaxPath + 1 : capacity;
    if (folder + n + 1 > limit) return ChainVerdict::PathTooLong;
    // memmove lets path be the very buffer that holds first_volume_path; name must lie elsewhere,
    // since the folder is written before the name is copied.
    std::memmove(path, first_volume_path, folder);
    std::memcpy(path + folder, name, n + 1);
    return ChainVerdict::Ok;
}

VolumeIdentities::~VolumeIdentities() {
    std::free(files_);
    for (uint32_t i = 0; i < path_count_; ++i) std::free(paths_[i]);
    std::free(paths_);
}

VolumeIdentities::Visit VolumeIdentities::visit(const FileInfo &info, const char *path) {
    // A volume goes into just one of the two lists, so one with an identity is never matched
    // against those known by path.
    if (info.identified) {
        for (uint32_t i = 0; i < file_count_; ++i)
            if (files_[i].device == info.device && files_[i].index == info.index) return Again;
        void *array = files_;
        if (!make_room(&array, file_count_, &file_capacity_, sizeof *files_)) return NoMemory;
        files_ = static_cast<Identity *>(array);
        files_[file_count_++] = {info.device, info.index};
        return First;
    }
    for (uint32_t i = 0; i < path_count_; ++i)
        if (std::strcmp(paths_[i], path) == 0) return Again;
    void *array = paths_;
    if (!make_room(&array, path_count_, &path_capacity_, sizeof *paths_)) return NoMemory;
    paths_ = static_cast<char **>(array);
    size_t n = std::strlen(path) + 1;
    char *copy = static_cast<char *>(std::malloc(n));
    // The array may have grown by now, but path_count_ has not moved, so the destructor frees only
    // slots that were filled.
    if (!copy) return NoMemory;
    std::memcpy(copy, path, n);
    paths_[path_count_++] = copy;
    return First;
}

ChainVerdict check_volume_length(uint32_t number, uint32_t count, uint64_t first_size, uint64_t size) {
    if (number <= 1) return ChainVerdict::Ok;
    // With a first volume of 1000 bytes, a middle one must have exactly 1000, while the last may
    // have 1000 or fewer.
    bool fits = is_last_volume(number, count) ? size <= first_size : size == first_size;
    return fits ? ChainVerdict::Ok : ChainVerdict::OtherPackage;
}

ChainVerdict read_volume_tail(const FileOps &files, const char *path, VolumeTail *tail) {
    // Every field is reset first, so the early returns below leave a defined tail without size or
    // name.
    tail->info = FileInfo();
    tail->size = 0;
    tail->named = false;
    tail->next_name[0] = 0;
    FileHandle file = files.open_read(path);
    if (!file) return ChainVerdict::Missing;
    // Without inspect_open, or when it fails, the kind is not judged and the file is read like any
    // other.
    if (files.inspect_open && files.inspect_open(file, &tail->info) && tail->info.kind != FileKind::Regular) {
        files.close(file);
        return ChainVerdict::NotRegularFile;
    }
    uint8_t bytes[kNameRecordSize + kTrailerSize];
    // A short file, a failed seek or read, or an unreadable record just leaves named false, and
    // the verdict stays Ok; follow_volume_tails makes NameWithoutEnd of it only when another
    // volume must follow.
    if (files.size(file, &tail->size) && tail->size >= sizeof bytes && files.seek(file, tail->size - sizeof bytes) &&
        files.read(file, bytes, sizeof bytes) && read_name_record(bytes, sizeof bytes, tail->next_name))
        tail->named = true;
    files.close(file);
    return ChainVerdict::Ok;
}

void free_first_volume_parts(FirstVolumeParts *parts) {
    std::free(parts->header);
    // Zeroing also drops the freed pointer, so a second call frees null and the parts can be
    // filled again.
    std::memset(parts, 0, sizeof *parts);
}

FirstVolumeRead read_first_volume_parts(VolumeFile *volume, bool full_header, FirstVolumeParts *parts) {
    VolumeSearch found = find_volume_magic(volume, &parts->magic);
    if (found == VolumeSearch::ReadFailed) return FirstVolumeRead::ReadFailed;
    if (found == VolumeSearch::Found) {
        parts->has_magic = true;
        // A magic past offset 0 always means the full form; only one at offset 0, without
        // full_header, takes the other form.
        bool full = full_header || parts->magic != 0;
        HeaderRead read = read_volume_header(volume, parts->magic, full, &parts->header, &parts->header_size);
        if (read == HeaderRead::OutOfMemory) return FirstVolumeRead::NoMemory;
        if (read == HeaderRead::ReadFailed) return FirstVolumeRead::ReadFailed;
    }
    return read_volume_tail_bytes(volume, parts->tail, &parts->tail_count) ? FirstVolumeRead::Ok
                                                                           : FirstVolumeRead::ReadFailed;
}

ChainVerdict VolumeChain::start(const char *first_volume_path, const FileInfo &first_info, uint32_t count,
                                uint64_t first_size, size_t capacity) {
    capacity_ = capacity < kVolumePathSize ? capacity : kVolumePathSize;
    count_ = count ? count : 1;
    number_ = 1;
    first_size_ = size_ = first_size;
    next_[0] = 0;
    // The first volume's path was taken by its reader: a longer one is cut, never overrun.
    std::strncpy(first_, first_volume_path, sizeof first_ - 1);
    first_[sizeof first_ - 1] = 0;
    std::memcpy(path_, first_, sizeof path_);
    // The first volume is recorded too, so a later name leading back to it is caught. seen_ is
    // never emptied, so each walk needs a VolumeChain of its own.
    return seen_.visit(first_info, path_) == VolumeIdentities::NoMemory ? ChainVerdict::NoMemory : ChainVerdict::Ok;
}

ChainVerdict VolumeChain::step(const uint8_t *tail, uint32_t tail_count) {
    char name[kNameRecordSize];
    if (!read_name_record(tail, tail_count, name)) return ChainVerdict::NameWithoutEnd;
    return step_to(name);
}

ChainVerdict VolumeChain::step_to(const char *name) {
    // Emptied before the checks, so a refused name leaves no old path behind; name must therefore
    // not point into next_.
    next_[0] = 0;
    ChainVerdict verdict = volume_path_beside(first_, name, next_, capacity_);
    if (verdict != ChainVerdict::Ok) next_[0] = 0;
    return verdict;
}

ChainVerdict VolumeChain::arrive(const FileInfo &info, uint64_t size) {
    // Takes the path that step_to left in next_. Path and number move on before the visit, so
    // after ReachedTwice or NoMemory they are those of the volume just arrived at.
    std::memcpy(path_, next_, sizeof path_);
    ++number_;
    // However large the count, a chain whose names lead back to a volume ends there.
    VolumeIdentities::Visit visit = seen_.visit(info, path_);
    if (visit == VolumeIdentities::NoMemory) return ChainVerdict::NoMemory;
    size_ = size;
    return visit == VolumeIdentities::Again ? ChainVerdict::ReachedTwice : ChainVerdict::Ok;
}

ChainVerdict VolumeChain::length_verdict() const { return check_volume_length(number_, count_, first_size_, size_); }

bool VolumeChain::last() const { return is_last_volume(number_, count_); }

const char *VolumeChain::name() const { return path_ + name_start(path_); }

const char *VolumeChain::next_name() const { return next_ + name_start(next_); }

ChainVerdict follow_volume_tails(const FileOps &files, VolumeChain *chain, const char *second_name,
                                 TailReached reached, void *context, TailStop *stop) {
    VolumeTail tail;
    const char *name = second_name;
    while (!chain->last()) {
        stop->number = chain->number();
        // From the second round on, name points into tail, which read_volume_tail resets; the copy
        // also gives the caller the name after a refused step.
        std::strncpy(stop->name, name, sizeof stop->name - 1);
        stop->name[sizeof stop->name - 1] = 0;
        ChainVerdict verdict = chain->step_to(stop->name);
        if (verdict != ChainVerdict::Ok) return verdict;
        // From here the volume concerned is the next one. After arrive the chain has this same
        // number, so the later returns need no update.
        stop->number = chain->number() + 1;
        ChainVerdict read = read_volume_tail(files, chain->next_path(), &tail);
        // A missing volume returns before arrive, so the chain stays at the volume before it.
        // NotRegularFile is still arrived at and shown to the visitor before it ends the walk.
        if (read == ChainVerdict::Missing) return read;
        // Volumes are listed as they are found, whatever their lengths.
        verdict = chain->arrive(tail.info, tail.size);
        if (verdict != ChainVerdict::Ok) return verdict;
        if (!reached(context, *chain, tail, read)) {
            stop->by_visitor = true;
            return ChainVerdict::Ok;
        }
        if (read != ChainVerdict::Ok) return read;
        // The last volume needs no name: of 3 volumes, the names in 1 and 2 are used and the one
        // in 3 is ignored.
        if (!chain->last() && !tail.named) return ChainVerdict::NameWithoutEnd;
        name = tail.next_name;
    }
    return ChainVerdict::Ok;
}

namespace {

// The walk's state while it runs.
struct ChunkWalk {
    const ChunkWalkStart &start;
    const ChunkVisitor &visitor;
    VolumeFile *volume;
    WalkOutcome *outcome;
    VolumeChain chain;
    uint8_t tail[kTailSize];
    uint32_t tail_count;
    // Remembers a mismatch, so that a walk the visitor let go on still ends CrcFailed.
    bool crc_failed;
};

WalkEnd unusable(ChunkWalk *walk, ChainVerdict verdict, uint32_t number, const char *path) {
    walk->outcome->verdict = verdict;
    walk->outcome->number = number;
    // copy_text writes nothing when the path does not fit, so outcome->path then stays the empty
    // text set by walk_chunks.
    copy_text(walk->outcome->path, sizeof walk->outcome->path, path);
    return verdict == ChainVerdict::NoMemory ? WalkEnd::NoMemory : WalkEnd::Unusable;
}

// Where a further volume's data starts: after the magic and the message's
// zero byte (a bare next volume holds that zero byte alone).
WalkEnd find_data(ChunkWalk *walk, uint32_t *data_offset) {
    uint32_t magic = 0, zero = 0;
    VolumeSearch found = find_volume_magic(walk->volume, &magic);
    if (found == VolumeSearch::NotFound)
        return unusable(walk, ChainVerdict::NotAVolume, walk->chain.number(), walk->chain.path());
    // From here found speaks of the zero byte: NotFound means NotAVolume above this line and
    // TooShort below it, while one ReadFailed test covers both searches.
    if (found == VolumeSearch::Found) found = find_volume_zero(walk->volume, magic + kMagicLength, &zero);
    if (found == VolumeSearch::ReadFailed) return WalkEnd::ReadFailed;
    if (found == VolumeSearch::NotFound)
        return unusable(walk, ChainVerdict::TooShort, walk->chain.number(), walk->chain.path());
    *data_offset = zero + 1;
    return WalkEnd::Done;
}

// The current volume's chunk: located, its volume's length checked, read a
// piece at a time, handed to the visitor and checked against the trailer.
// The volume's tail stays for its name record.
WalkEnd pass_volume_chunk(ChunkWalk *walk, uint32_t data_offset) {
    VolumeChain &chain = walk->chain;
    ChunkSpan span;
    if (!locate_chunk(walk->volume->size, data_offset, chain.last(), &span))
        return unusable(walk, ChainVerdict::TooShort, chain.number(), chain.path());
    // A well-formed volume of another length is of another package, or cut.
    if (chain.length_verdict() != ChainVerdict::Ok)
        return unusable(walk, chain.length_verdict(), chain.number(), chain.path());
    // The tail must be read while the volume is open: the checksum comparison and, later,
    // reach_next_volume use it after the file is closed.
    if (!read_volume_tail_bytes(walk->volume, walk->tail, &walk->tail_count)) return WalkEnd::ReadFailed;
    const ChunkVisitor &visitor = walk->visitor;
    int code = 0;
    uint16_t crc = 0;
    if (!pass_chunk(walk->volume, span.offset, span.length, walk->start.key, visitor.piece, visitor.context, &code,
                    &crc))
        return WalkEnd::ReadFailed;
    close_volume_file(walk->volume);
    // A mismatch wins over a refused piece: if the visitor then chooses to go on, its piece code
    // is dropped.
    if (crc != read_trailer(walk->tail, walk->tail_count)) {
        walk->crc_failed = true;
        if (!visitor.crc_mismatch(visitor.context, chain)) return WalkEnd::CrcFailed;
    } else if (code != 0) {
        walk->outcome->code = code;
        walk->outcome->number = chain.number();
        copy_text(walk->outcome->path, sizeof walk->outcome->path, chain.path());
        return WalkEnd::PieceRefused;
    } else {
        visitor.chunk(visitor.context, chain, span.length);
    }
    return visitor.cancelled(visitor.context) ? WalkEnd::Cancelled : WalkEnd::Done;
}

// The step to the next volume by the current one's name record, and the
// next volume opened: it becomes the current volume.
WalkEnd reach_next_volume(ChunkWalk *walk, uint32_t *data_offset) {
    VolumeChain &chain = walk->chain;
    WalkOutcome *outcome = walk->outcome;
    // outcome->next_name doubles as the buffer for the name. It keeps its text only when step_to
    // refuses it and is emptied otherwise.
    if (!read_name_record(walk->tail, walk->tail_count, outcome->next_name)) {
        outcome->next_name[0] = 0;
        return unusable(walk, ChainVerdict::NameWithoutEnd, chain.number(), chain.path());
    }
    ChainVerdict verdict = chain.step_to(outcome->next_name);
    if (verdict != ChainVerdict::Ok) return unusable(walk, verdict, chain.number(), chain.path());
    outcome->next_name[0] = 0;
    FileInfo info;
    verdict = walk->visitor.open(walk->visitor.context, chain.next_path(), chain.number() + 1, walk->volume, &info);
    // The chain has not moved yet, so the volume that failed to open is number() + 1 at
    // next_path(); after arrive it is number() at path().
    if (verdict != ChainVerdict::Ok) return unusable(walk, verdict, chain.number() + 1, chain.next_path());
    // However large the count, a chain whose names lead back to a volume ends there.
    verdict = chain.arrive(info, walk->volume->size);
    if (verdict != ChainVerdict::Ok) return unusable(walk, verdict, chain.number(), chain.path());
    return find_data(walk, data_offset);
}

}  // namespace

WalkEnd walk_chunks(const ChunkWalkStart &start, const ChunkVisitor &visitor, VolumeFile *volume,
                    WalkOutcome *outcome) {
    outcome->code = 0;
    outcome->verdict = ChainVerdict::Ok;
    outcome->number = 1;
    outcome->path[0] = 0;
    outcome->next_name[0] = 0;
    ChunkWalk walk{start, visitor, volume, outcome, VolumeChain(), {}, 0, false};
    WalkEnd end = walk.chain.start(start.first_path, start.first_info, start.count, start.first_size, start.capacity) ==
                          ChainVerdict::Ok
                      ? WalkEnd::Done
                      : unusable(&walk, ChainVerdict::NoMemory, 1, start.first_path);
    if (end == WalkEnd::Done) {
        ChainVerdict opened = visitor.open(visitor.context, start.first_path, 1, volume, nullptr);
        // The first volume is still the file its header was read from.
        if (opened == ChainVerdict::Ok && volume->size != start.first_size) opened = ChainVerdict::ImproperSize;
        if (opened != ChainVerdict::Ok) end = unusable(&walk, opened, 1, start.first_path);
    }
    // Each step from here on runs only while end is Done, so the first failure falls through to
    // the close below.
    if (end == WalkEnd::Done && visitor.cancelled(visitor.context)) end = WalkEnd::Cancelled;
    if (end == WalkEnd::Done) end = pass_volume_chunk(&walk, start.data_offset);
    while (end == WalkEnd::Done && !walk.chain.last()) {
        uint32_t data_offset = 0;
        end = reach_next_volume(&walk, &data_offset);
        if (end == WalkEnd::Done && visitor.cancelled(visitor.context)) end = WalkEnd::Cancelled;
        if (end == WalkEnd::Done) end = pass_volume_chunk(&walk, data_offset);
    }
    // A failed read or check can leave the volume open, so every end passes here. After a
    // completed chunk this is a repeated close, which close_volume_file must accept.
    close_volume_file(volume);
    // Only Done turns into CrcFailed: a mismatch the visitor passed over gives way to a later
    // Cancelled or Unusable.
    if (end == WalkEnd::Done && walk.crc_failed) end = WalkEnd::CrcFailed;
    outcome->end = end;
    return end;
}

OutputCheck output_is_volume(const FileOps &files, const char *first_volume_path, const FileInfo &first_info,
                             uint32_t count, const char *output_path, const FileInfo &output,
                             char volume_path[kVolumePathSize]) {
    if (!copy_text(volume_path, kVolumePathSize, first_volume_path)) return OutputCheck::Free;
    // Compared here because the walk calls reached only for the volumes after the first.
    if (is_output_file(first_info, first_volume_path, output, output_path)) return OutputCheck::IsVolume;
    VolumeChain chain;
    // A first size of 0 will do, since the tail walk never asks for length_verdict.
    if (chain.start(first_volume_path, first_info, count, 0) == ChainVerdict::NoMemory) return OutputCheck::NoMemory;
    VolumeTail tail;
    if (chain.last() || read_volume_tail(files, first_volume_path, &tail) != ChainVerdict::Ok || !tail.named)
        return OutputCheck::Free;
    struct Search {
        const char *output_path;
        const FileInfo &output;
        char *volume_path;
        bool found;
    } search{output_path, output, volume_path, false};
    // Without captures the lambda converts to the plain function pointer TailReached, so all it
    // needs comes through context. Returning false at the match stops the walk with volume_path
    // naming that volume.
    auto reached = [](void *context, const VolumeChain &at, const VolumeTail &volume, ChainVerdict) {
        Search *s = static_cast<Search *>(context);
        bool is_output = is_output_file(volume.info, at.path(), s->output, s->output_path);
        if (is_output) copy_text(s->volume_path, kVolumePathSize, at.path());
        s->found = is_output;
        return !is_output;
    };
    // Anything that ends the walk ends the search: a volume that cannot be
    // opened is asked for by the reader later, and a loop holds no new volume.
    TailStop stop;
    ChainVerdict verdict = follow_volume_tails(files, &chain, tail.next_name, reached, &search, &stop);
    if (verdict == ChainVerdict::NoMemory) return OutputCheck::NoMemory;
    return search.found ? OutputCheck::IsVolume : OutputCheck::Free;
}

}  // namespace morvanta
