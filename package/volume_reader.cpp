#include "package/volume_reader.h"

#include <cstdlib>
#include <cstring>

#include "package/byte_block.h"
#include "package/volume_format.h"

namespace morvanta {

VolumeOpen open_volume_file(VolumeFile *volume, const FileOps &files, const char *path, FileInfo *info) {
    close_volume_file(volume);
    volume->files = &files;
    volume->size = 0;
    if (info) *info = FileInfo();
    volume->handle = files.open_read(path);
    if (!volume->handle) return VolumeOpen::CannotOpen;
    FileInfo opened;
    if (!files.inspect_open || !files.inspect_open(volume->handle, &opened)) return VolumeOpen::Opened;  // cannot tell
    if (opened.kind != FileKind::Regular) {
        close_volume_file(volume);
        return VolumeOpen::NotRegularFile;
    }
    if (info) *info = opened;
    return VolumeOpen::Opened;
}

bool measure_volume(VolumeFile *volume) {
    uint64_t size = 0;
    if (!volume->files->size(volume->handle, &size) || size > UINT32_MAX) return false;
    volume->size = uint32_t(size);
    return true;
}

bool ready_volume_buffer(VolumeFile *volume) {
    if (!volume->buffer) volume->buffer = static_cast<uint8_t *>(std::malloc(kReadPiece));
    return volume->buffer != nullptr;
}

bool start_reading_ahead(VolumeFile *volume) {
    // Reading ahead is a gain, never a need: without it a chunk is read a
    // piece after the other. Readers that pass no chunk never start it.
#ifdef _WIN32
    (void)volume;
    return false;  // no worker there
#else
    if (volume->worker) return true;
    if (!volume->read_ahead) return false;
    volume->other = static_cast<uint8_t *>(std::malloc(kReadPiece));
    if (volume->other) volume->worker = start_worker_thread();
    if (!volume->worker) {
        std::free(volume->other);
        volume->other = nullptr;
        volume->read_ahead = false;  // not tried again for every chunk
    }
    return volume->worker != nullptr;
#endif
}

void close_volume_file(VolumeFile *volume) {
    if (volume->handle) volume->files->close(volume->handle);
    volume->handle = nullptr;
}

void free_volume_file(VolumeFile *volume) {
    close_volume_file(volume);
    stop_worker_thread(volume->worker);
    volume->worker = nullptr;
    std::free(volume->other);
    volume->other = nullptr;
    std::free(volume->buffer);
    volume->buffer = nullptr;
}

bool read_volume_bytes(VolumeFile *volume, uint32_t offset, void *out, uint32_t count) {
    if (offset > volume->size || volume->size - offset < count) return false;
    if (count == 0) return true;
    const FileOps &files = *volume->files;
    return files.seek(volume->handle, offset) && files.read(volume->handle, out, count);
}

namespace {

// Searches [from, size) a window at a time, each window overlapping the one
// before by overlap bytes, so that a pattern of overlap + 1 bytes is found
// across a window's end.
using WindowFind = bool (*)(const uint8_t *bytes, uint32_t count, uint32_t *found);

VolumeSearch search_windows(VolumeFile *volume, uint32_t from, uint32_t overlap, WindowFind find, uint32_t *offset) {
    for (uint32_t at = from; at < volume->size;) {
        uint32_t left = volume->size - at;
        uint32_t n = left < kHeaderWindow ? left : kHeaderWindow;
        if (n <= overlap) return VolumeSearch::NotFound;
        if (!read_volume_bytes(volume, at, volume->buffer, n)) return VolumeSearch::ReadFailed;
        uint32_t found = 0;
        if (find(volume->buffer, n, &found)) {
            *offset = at + found;
            return VolumeSearch::Found;
        }
        if (n == left) break;
        at += n - overlap;
    }
    return VolumeSearch::NotFound;
}

}  // namespace

VolumeSearch find_volume_magic(VolumeFile *volume, uint32_t *offset) {
    return search_windows(volume, 0, kMagicLength - 1, find_data_block, offset);
}

VolumeSearch find_volume_zero(VolumeFile *volume, uint32_t from, uint32_t *offset) {
    auto zero = [](const uint8_t *bytes, uint32_t n, uint32_t *found) {
        const void *p = std::memchr(bytes, 0, n);
        if (!p) return false;
        *found = uint32_t(static_cast<const uint8_t *>(p) - bytes);
        return true;
    };
    return search_windows(volume, from, 0, +zero, offset);
}

bool read_volume_tail_bytes(VolumeFile *volume, uint8_t tail[kTailSize], uint32_t *count) {
    *count = volume->size < kTailSize ? volume->size : kTailSize;
    return read_volume_bytes(volume, volume->size - *count, tail, *count);
}

namespace {

// The length of a full header starting at start: its count, eight
// length-prefixed fields and two flags. False when it runs past the end.
bool measure_full_header(VolumeFile *volume, uint32_t start, uint32_t *length, bool *read_failed) {
    const uint64_t room = volume->size - start;
    uint64_t pos = 4;  // the volume count
    for (int field = 0; field < 8; ++field) {
        uint8_t bytes[4];
        if (room < pos + 4) return false;
        if (!read_volume_bytes(volume, uint32_t(start + pos), bytes, 4)) return *read_failed = true, false;
        pos += 4 + uint64_t(read_u32(bytes));
    }
    pos += 8;  // the two flags
    if (pos > room) return false;
    *length = uint32_t(pos);
    return true;
}

}  // namespace

HeaderRead read_volume_header(VolumeFile *volume, uint32_t magic_offset, bool full, uint8_t **bytes,
                              uint32_t *count) {
    *bytes = nullptr;
    *count = 0;
    const uint32_t start = magic_offset + kMagicLength;
    const uint32_t room = volume->size - start;
    uint32_t length = 0;
    bool read_failed = false;
    if (!full) {
        length = 8 + kNameRecordSize;  // the count, the flag, a name of at most 260 bytes and its zero
    } else if (!measure_full_header(volume, start, &length, &read_failed)) {
        if (read_failed) return HeaderRead::ReadFailed;
        length = kHeaderWindow;
    }
    if (length > room) length = room;
    uint8_t *block = static_cast<uint8_t *>(std::malloc(length ? length : 1));
    if (!block) return HeaderRead::OutOfMemory;
    if (!read_volume_bytes(volume, start, block, length)) {
        std::free(block);
        return HeaderRead::ReadFailed;
    }
    *bytes = block;
    *count = length;
    return HeaderRead::Ok;
}

}  // namespace morvanta
