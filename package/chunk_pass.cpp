#include "package/chunk_pass.h"

#include "package/crc16.h"

namespace morvanta {
namespace {

// One piece of a chunk, read on the worker or on the caller's thread.
struct PieceRead {
    VolumeFile *volume;
    uint32_t offset;
    uint8_t *into;
    uint32_t count;
    bool ok;
};

void read_piece(void *context) {
    PieceRead *r = static_cast<PieceRead *>(context);
    r->ok = read_volume_bytes(r->volume, r->offset, r->into, r->count);
}

#ifndef _WIN32
uint32_t window_at(uint32_t done, uint32_t length) {
    const uint32_t rest = length - done;
    return rest < kViewWindow ? rest : kViewWindow;
}

// The worker's part of a window seen where it lies: mapping the next one.
struct WindowMap {
    const FileOps *files;
    FileHandle volume;
    uint64_t offset;
    uint32_t count;  // 0: nothing to map
    FileView view;
    bool mapped;
};

void run_map(void *context) {
    WindowMap *m = static_cast<WindowMap *>(context);
    m->mapped = m->count && m->files->map_view(m->volume, m->offset, m->count, &m->view);
}

// A plain chunk that is only checked: checksummed where it lies, in
// mappings of the volume, the next window mapped on the worker meanwhile.
// Returns how many bytes it checksummed; the rest (a window that cannot be
// mapped) is left to the reads.
uint32_t pass_viewed(VolumeFile *volume, uint32_t offset, uint32_t length, uint16_t *crc) {
    const FileOps &files = *volume->files;
    if (!files.map_view || !files.unmap_view) return 0;
    WindowMap now{&files, volume->handle, offset, window_at(0, length), FileView(), false};
    run_map(&now);
    for (uint32_t done = 0;;) {
        if (!now.mapped) return done;
        const uint32_t n = now.count;
        WindowMap next{&files, volume->handle, uint64_t(offset) + done + n, window_at(done + n, length), FileView(),
                       false};
        const bool on_worker = next.count && start_reading_ahead(volume);
        if (on_worker) begin_job(volume->worker, run_map, &next);
        *crc = crc16(*crc, now.view.bytes, n);
        if (on_worker) finish_job(volume->worker);
        else run_map(&next);
        files.unmap_view(&now.view);
        done += n;
        if (done == length) return done;
        now = next;
    }
}
#endif

}  // namespace

bool pass_chunk(VolumeFile *volume, uint32_t offset, uint32_t length, const Key *key, PieceSink sink,
                void *context, int *sink_code, uint16_t *crc) {
    *crc = 0;
    *sink_code = 0;
    if (length == 0) return true;
    uint32_t done = 0;
#ifndef _WIN32
    // Bytes that go nowhere need not be read: they are checksummed where they lie.
    if (!key && !sink) {
        done = pass_viewed(volume, offset, length, crc);
        if (done == length) return true;
    }
#endif
    // With a worker and a second buffer the next piece is read while this one
    // is unscrambled, checked and handed on; otherwise after it, into the same buffer.
    const bool ahead = length - done > kReadPiece && start_reading_ahead(volume);
    uint8_t previous = 0;  // the scrambled byte before the piece
    const uint32_t first = length - done;
    PieceRead now{volume, offset + done, volume->buffer, first < kReadPiece ? first : kReadPiece, false};
    read_piece(&now);
    for (;;) {
        if (!now.ok) return false;
        uint8_t *piece = now.into;
        const uint32_t n = now.count;
        const uint32_t rest = length - done - n;
        PieceRead next{volume, offset + done + n, ahead && piece == volume->buffer ? volume->other : volume->buffer,
                       rest < kReadPiece ? rest : kReadPiece, false};
        if (rest && ahead) begin_job(volume->worker, read_piece, &next);
        if (key) {
            const uint8_t scrambled_last = piece[n - 1];
            unscramble_part(*key, piece, n, done, previous);
            previous = scrambled_last;
        }
        *crc = crc16(*crc, piece, n);
        if (*sink_code == 0 && sink) *sink_code = sink(context, piece, n);
        done += n;
        if (!rest) return true;
        if (ahead) finish_job(volume->worker);
        else read_piece(&next);
        now = next;
    }
}

}  // namespace morvanta
