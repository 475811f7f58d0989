// The one walk along a package's chain of volumes, shared by every reader of
// packages (the weld engine, the extraction engine, verify, info and the
// recovery commands): where a named volume lies, the checks on each step (name
// record, bare name, path length, loop guard by file identity, lengths of
// volumes), and whether a path is one of the package's volumes. Verdicts are
// codes; each front end words them. Stub-friendly: fixed buffers and malloc'd
// arrays only, no library containers, no exceptions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "package/chunk_pass.h"
#include "package/constants.h"
#include "package/volume_reader.h"
#include "platform/file.h"

namespace morvanta {

// What a reader found wrong with a volume; the volume is named beside it.
enum class ChainVerdict {
    Ok,
    Missing,         // cannot be opened
    ImproperSize,    // its size cannot be told, or is 4 GiB or more
    NotAVolume,      // no data-block magic
    NotFirstVolume,  // (the first volume) a header that does not read as a first volume's
    LongSourceName,  // (the first volume) a source file name over 260 characters
    TooShort,        // too short to hold its header or message, its data and its checksum
    NameWithoutEnd,  // the name of the next volume stored in it has no end
    NameNotPlain,    // the name of the next volume stored in it is no bare file name
    PathTooLong,     // the path of its next volume is longer than paths may be
    ReachedTwice,    // the names of the volumes lead back to it
    NotRegularFile,  // a pipe or a device
    OtherPackage,    // not as long as the first volume (the last: longer): of another package, or cut
    NoMemory,
};

// The file-name part of a path (after its last separator, or a drive's colon
// on Windows). Points into path.
const char *path_file_name(const char *path);

// Paths of volumes: 260 characters on Windows, deeper folders on POSIX.
constexpr size_t kVolumePathSize = kTempPathSize;
// The longest volume path a walk follows: 260 characters on Windows, 4095 on POSIX.
constexpr size_t kLongestVolumePath = kVolumePathSize - 1;

// The path of the volume `name` beside the first volume, into path[capacity]:
// Ok, NameNotPlain (the name is outside input: anything but a bare file name
// is refused rather than followed) or PathTooLong.
ChainVerdict volume_path_beside(const char *first_volume_path, const char *name, char *path, size_t capacity);

// The volumes a walk has reached, by file identity (by path where the file
// system cannot tell files apart), in malloc'd arrays.
class VolumeIdentities {
public:
    VolumeIdentities() = default;
    VolumeIdentities(const VolumeIdentities &) = delete;
    VolumeIdentities &operator=(const VolumeIdentities &) = delete;
    ~VolumeIdentities();

    enum Visit { First, Again, NoMemory };
    // Records the volume at `path` whose file is `info`, unless it was reached before.
    Visit visit(const FileInfo &info, const char *path);

private:
    struct Identity {
        uint64_t device, index;
    };
    Identity *files_ = nullptr;
    uint32_t file_count_ = 0, file_capacity_ = 0;
    char **paths_ = nullptr;
    uint32_t path_count_ = 0, path_capacity_ = 0;
};

// Every volume but the last is exactly as long as the first (the splitter
// makes them so), and the last is not longer: Ok or OtherPackage for volume
// `number` (the first is 1) of `count`.
ChainVerdict check_volume_length(uint32_t number, uint32_t count, uint64_t first_size, uint64_t size);

// A volume known by its last 263 bytes: its identity, size and the name its
// record holds. Reads nothing else.
struct VolumeTail {
    FileInfo info;
    uint64_t size;
    bool named;  // next_name holds the record's name
    char next_name[kNameRecordSize];
    // Set field by field: member initialisers would make the compiler copy a
    // whole template of the struct, which the stub would carry for nothing.
    VolumeTail() : size(0), named(false) { next_name[0] = 0; }
};
// Ok, Missing (cannot be opened) or NotRegularFile (nothing is read).
ChainVerdict read_volume_tail(const FileOps &files, const char *path, VolumeTail *tail);

// What every reader takes from a first volume before its chunk: where the
// data block starts, the header after it and the tail. Zero-filled it holds
// nothing.
struct FirstVolumeParts {
    bool has_magic;
    uint32_t magic;          // where the data block starts, with has_magic
    uint8_t *header;         // malloc'd: the header after the magic (null without one)
    uint32_t header_size;
    uint8_t tail[kTailSize];  // the name record and the trailer
    uint32_t tail_count;
};
enum class FirstVolumeRead { Ok, ReadFailed, NoMemory };
// Reads them from the open volume (measured, its buffer ready): the magic
// searched a window at a time, the header (full_header: always the full form,
// as a program's own file has; else the form the magic's place tells), the
// tail, whether a magic was found or not. *parts starts empty (zero-filled,
// or emptied by free_first_volume_parts).
FirstVolumeRead read_first_volume_parts(VolumeFile *volume, bool full_header, FirstVolumeParts *parts);
// Frees the header and empties the parts.
void free_first_volume_parts(FirstVolumeParts *parts);

// The steps from volume to volume, for a reader that opens and reads each
// volume itself. After a verdict other than Ok, path() and name() are those of
// the volume concerned.
class VolumeChain {
public:
    // The walk starts at the first volume (`first_info`: which file it is,
    // `first_size`: its length), of a package of `count` volumes (0 counts as 1).
    // capacity: the longest path the reader takes, at most kVolumePathSize.
    // NoMemory or Ok.
    ChainVerdict start(const char *first_volume_path, const FileInfo &first_info, uint32_t count,
                       uint64_t first_size, size_t capacity = kVolumePathSize);
    // The next volume from the tail of the one just read: its name record,
    // checked, and its path beside the first volume (next_path()).
    // NameWithoutEnd, NameNotPlain or PathTooLong name the current volume.
    ChainVerdict step(const uint8_t *tail, uint32_t tail_count);
    // The same from a name already read.
    ChainVerdict step_to(const char *name);
    // The next volume has been opened (it is `info`, `size` bytes long): it
    // becomes the current volume. ReachedTwice or NoMemory name it.
    ChainVerdict arrive(const FileInfo &info, uint64_t size);
    // The current volume's length against the first's (check_volume_length):
    // Ok or OtherPackage. Readers ask once the volume has passed their own
    // checks, so that a volume with a fault of its own is named for that.
    ChainVerdict length_verdict() const;

    uint32_t number() const { return number_; }  // of the current volume; the first is 1
    bool last() const;                           // whether the current volume is the last
    const char *path() const { return path_; }   // the current volume's
    const char *name() const;                    // its file-name part
    const char *next_path() const { return next_; }
    const char *next_name() const;

private:
    char first_[kVolumePathSize] = {};
    char path_[kVolumePathSize] = {};
    char next_[kVolumePathSize] = {};
    size_t capacity_ = kVolumePathSize;
    uint32_t count_ = 1, number_ = 1;
    uint64_t first_size_ = 0, size_ = 0;
    VolumeIdentities seen_;
};

// The walk by the volumes' tails alone (info, the recovery commands, whether
// an output is a volume): from the started chain at its first volume, whose
// name record names `second_name`, each further volume is opened for its last
// 263 bytes only. `reached` is called for each volume the chain arrives at,
// with its tail and how it was read (Ok or NotRegularFile); false ends the
// walk there (stop->by_visitor). The walk's verdict: Ok at the last volume or
// when the visitor ended it; NameNotPlain or PathTooLong (the current volume,
// stop->name the name it holds); Missing or NotRegularFile (the next volume,
// at chain->next_path()); ReachedTwice, NoMemory (the volume arrived at);
// NameWithoutEnd (the current volume, after it was reached). stop->number is
// the volume concerned.
struct TailStop {
    uint32_t number;
    bool by_visitor;
    char name[kNameRecordSize];
    TailStop() : number(0), by_visitor(false) { name[0] = 0; }
};
using TailReached = bool (*)(void *context, const VolumeChain &chain, const VolumeTail &tail, ChainVerdict read);
ChainVerdict follow_volume_tails(const FileOps &files, VolumeChain *chain, const char *second_name,
                                 TailReached reached, void *context, TailStop *stop);

// The walk that reads every chunk (weld, verify, extract). The reader tells
// how each volume is opened and what becomes of each chunk; each operation
// gets `context`.
struct ChunkVisitor {
    void *context;
    // Opens the volume at path (volume `number`: the first is 1) into *volume,
    // measured and its buffer ready; tells which file it is in *info when info
    // is not null. Ok, a verdict that ends the walk at that volume (Missing,
    // NotRegularFile, ImproperSize, PathTooLong) or NoMemory.
    ChainVerdict (*open)(void *context, const char *path, uint32_t number, VolumeFile *volume, FileInfo *info);
    // Takes each plain piece of a chunk before its check is known; a code
    // other than 0 ends the walk after the chunk. Null: the chunks are only
    // checked, where they lie.
    PieceSink piece;
    // A chunk whose checksum does not match its trailer: true goes on (the
    // walk then ends CrcFailed), false ends the walk there.
    bool (*crc_mismatch)(void *context, const VolumeChain &chain);
    // A chunk that passed its check, all its pieces taken.
    void (*chunk)(void *context, const VolumeChain &chain, uint32_t length);
    // Whether the walk is to stop; asked before and after each chunk.
    bool (*cancelled)(void *context);
};

// Where a walk starts: the first volume as it was loaded (its identity, its
// size then and where its chunk starts), the package's volume count (0
// counts as 1), the key of an encrypted package (null: plain) and the longest
// path the reader takes (at most kVolumePathSize).
struct ChunkWalkStart {
    const char *first_path;
    FileInfo first_info;
    uint32_t count;
    uint32_t first_size;
    uint32_t data_offset;
    const Key *key;
    size_t capacity;
};

enum class WalkEnd {
    Done,
    CrcFailed,    // a chunk failed its check (the visitor went on, or not)
    Cancelled,
    Unusable,     // a volume cannot be used: WalkOutcome::verdict and the volume
    PieceRefused, // the visitor's piece returned WalkOutcome::code
    ReadFailed,   // a volume that opened cannot be read
    NoMemory,
};

// How a walk ended and the volume concerned.
struct WalkOutcome {
    WalkEnd end;
    int code;               // with PieceRefused
    ChainVerdict verdict;   // with Unusable
    uint32_t number;        // the volume concerned (the first is 1)
    char path[kVolumePathSize];
    // With NameNotPlain or PathTooLong from a volume's name record: that name.
    char next_name[kNameRecordSize];
};

// Walks the chain: every volume opened through the visitor, the first checked
// to be the size it was loaded with (ImproperSize), a further one's data found
// after its magic and message (NotAVolume, TooShort), each chunk located
// (TooShort) and its volume's length checked against the first's
// (OtherPackage), read a piece at a time, unscrambled, handed on and checked;
// the next volume by the name record (NameWithoutEnd, NameNotPlain,
// PathTooLong) and never around a loop (ReachedTwice). One buffer serves
// every volume; the volume is closed at the end.
WalkEnd walk_chunks(const ChunkWalkStart &start, const ChunkVisitor &visitor, VolumeFile *volume,
                    WalkOutcome *outcome);

// Whether the file `output` at `output_path` is a volume of the package whose
// first volume is given: the chain is walked by the volumes' tails, the first
// volume's too, as far as it can be followed (at most `count` volumes, never
// around a loop). The volume it is goes to volume_path[kVolumePathSize].
enum class OutputCheck { Free, IsVolume, NoMemory };
OutputCheck output_is_volume(const FileOps &files, const char *first_volume_path, const FileInfo &first_info,
                             uint32_t count, const char *output_path, const FileInfo &output,
                             char volume_path[kVolumePathSize]);

}  // namespace morvanta
