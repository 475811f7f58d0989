// A volume read in pieces through one fixed buffer, shared by the weld and the
// extraction engines: however large a volume (up to 4 GiB - 1), a reader holds
// its buffer, a header and a tail. Stub-friendly: no library containers, no
// exceptions; failures are results.
#pragma once

#include <cstdint>

#include "package/constants.h"
#include "platform/file.h"
#include "platform/worker_thread.h"

namespace morvanta {

// The piece a chunk is read, unscrambled, checked and handed on in: what
// stays in the processor's cache from one step to the next. On POSIX the
// chunk is mostly seen where it lies, and a keyed window is unscrambled a
// piece at a time: larger pieces are fewer mappings to make and let go.
#ifdef _WIN32
constexpr uint32_t kReadPiece = 256 * 1024;
#else
constexpr uint32_t kReadPiece = 1024 * 1024;
#endif
// The piece the magic and a next volume's message end are searched in; the
// first such piece is the window at the start of a volume.
constexpr uint32_t kHeaderWindow = 64 * 1024;
// A volume's tail: its next-volume name record and its checksum trailer.
constexpr uint32_t kTailSize = kNameRecordSize + kTrailerSize;

struct VolumeFile {
    const FileOps *files = nullptr;
    FileHandle handle = nullptr;  // null while no volume is open
    uint32_t size = 0;
    uint8_t *buffer = nullptr;  // kReadPiece bytes, kept from volume to volume
    // A chunk's next piece is read into the other buffer on the worker while
    // the last one is passed on; both null: one piece after the other.
    uint8_t *other = nullptr;  // kReadPiece bytes
    WorkerThread *worker = nullptr;
    // false: the worker is never started, every piece is read after the last.
    bool read_ahead = true;
};

// NotRegularFile: a pipe, a device or a socket is a broken volume: it has no
// size to read a tail from, and reading it could wait for ever.
enum class VolumeOpen { Opened, CannotOpen, NotRegularFile };

// Opens path for reading (closing the volume open before), without waiting.
// A file that the file system tells is no regular file is closed again:
// NotRegularFile. With info, tells which file it is (unidentified where that
// is unknown).
VolumeOpen open_volume_file(VolumeFile *volume, const FileOps &files, const char *path, FileInfo *info);
// Takes the open volume's size; false when it is unknown or over 4 GiB - 1.
bool measure_volume(VolumeFile *volume);
// Has the buffer ready; false when memory cannot be had.
bool ready_volume_buffer(VolumeFile *volume);
// Starts the worker and takes the other buffer, where they can be had and
// are not there yet (a chunk pass does, when it has more than one piece);
// whether they are there.
bool start_reading_ahead(VolumeFile *volume);
void close_volume_file(VolumeFile *volume);
// Closes the volume, frees the buffers and ends the worker.
void free_volume_file(VolumeFile *volume);

// A volume of a reader's own: closed, its buffers freed and its worker ended
// on every way out.
struct OwnedVolumeFile : VolumeFile {
    OwnedVolumeFile() = default;
    OwnedVolumeFile(const OwnedVolumeFile &) = delete;
    OwnedVolumeFile &operator=(const OwnedVolumeFile &) = delete;
    ~OwnedVolumeFile() { free_volume_file(this); }
};

// count bytes at offset; false when they lie past the end or cannot be read.
bool read_volume_bytes(VolumeFile *volume, uint32_t offset, void *out, uint32_t count);

enum class VolumeSearch { Found, NotFound, ReadFailed };
// The first data-block magic in the volume, searched a window at a time; a
// magic across two windows is found too.
VolumeSearch find_volume_magic(VolumeFile *volume, uint32_t *offset);
// The first zero byte at or after from (a next volume's message end).
VolumeSearch find_volume_zero(VolumeFile *volume, uint32_t from, uint32_t *offset);

// The volume's last min(size, kTailSize) bytes, in tail[0..*count).
bool read_volume_tail_bytes(VolumeFile *volume, uint8_t tail[kTailSize], uint32_t *count);

enum class HeaderRead { Ok, ReadFailed, OutOfMemory };
// The header after a magic at magic_offset, into a new malloc'd block: a short
// header (at most its two numbers and a 261-byte name), or a full header whose
// length its length fields tell, read whole once that is known. A full header
// whose lengths run past the end of the volume gives the bytes up to the end
// of the window, for the parser to refuse.
HeaderRead read_volume_header(VolumeFile *volume, uint32_t magic_offset, bool full, uint8_t **bytes,
                              uint32_t *count);

}  // namespace morvanta
