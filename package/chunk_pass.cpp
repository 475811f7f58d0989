#include "package/chunk_pass.h"

#include "package/crc16.h"
#ifndef _WIN32
#include "platform/bus_error_guard.h"
#endif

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
// A window of a chunk seen where it lies: mapped and checksummed on its own
// (from 0), on the worker or on the caller's thread. With a key it is
// unscrambled on the way into a buffer and let go; a plain window that is
// handed on stays mapped until it has been, and is handed on from there.
struct Window {
    VolumeFile *volume;
    uint32_t chunk;     // the chunk's offset in the volume
    uint32_t position;  // the window's offset in the chunk
    uint32_t count;     // 0: nothing to do
    const Key *key;
    uint8_t *into;  // keyed: where its plain bytes go
    FileView view;
    bool handed_on;
    bool seen;  // mapped, unscrambled and checksummed
    const uint8_t *plain;  // a window handed on: its plain bytes once seen
    uint16_t crc;
};

// A keyed window handed on is unscrambled whole into a buffer; one that is
// only checked a piece at a time, into the same buffer.
Window window_of(VolumeFile *volume, uint32_t chunk, uint32_t position, uint32_t length, const Key *key,
                 bool handed_on) {
    const uint32_t most = key && handed_on ? kReadPiece : kViewWindow;
    const uint32_t count = length - position < most ? length - position : most;
    return Window{volume, chunk, position, count, key, nullptr, FileView(), handed_on, false, nullptr, 0};
}

// A keyed window after the first is mapped from the scrambled byte before it.
uint32_t bytes_before(const Window &w) { return w.key && w.position ? 1 : 0; }

// Unscrambles and checksums the mapped window.
void look_at_window(void *context) {
    Window *w = static_cast<Window *>(context);
    const uint32_t before = bytes_before(*w);
    const uint8_t *bytes = w->view.bytes + before;
    if (!w->key) {
        w->crc = crc16(0, bytes, w->count);
        w->plain = bytes;
    } else {
        const uint32_t piece = w->handed_on ? w->count : kReadPiece;
        uint16_t crc = 0;
        for (uint32_t at = 0; at < w->count; at += piece) {
            const uint32_t n = w->count - at < piece ? w->count - at : piece;
            const uint8_t *from = bytes + at;  // the byte before it is mapped too, past the first
            unscramble_part_to(*w->key, from, w->into, n, w->position + at, at || before ? from[-1] : 0);
            crc = crc16(crc, w->into, n);
        }
        w->crc = crc;
        w->plain = w->into;
    }
    w->seen = true;
}

void run_window(void *context) {
    Window *w = static_cast<Window *>(context);
    const FileOps &files = *w->volume->files;
    const uint32_t before = bytes_before(*w);
    if (!w->count || !files.map_view(w->volume->handle, uint64_t(w->chunk) + w->position - before,
                                     w->count + before, &w->view))
        return;
    // A volume cut short meanwhile ends the look; the reads then tell the failure.
    if (!run_guarded(look_at_window, w)) {
        files.unmap_view(&w->view);
        return;
    }
    // A plain window handed on stays mapped until the sink has taken it.
    if (w->key || !w->handed_on) files.unmap_view(&w->view);
}

// A chunk that is only checked: two windows at a time, one on the worker and
// the one before it on the caller's thread, their checksums joined in order.
// Returns how many bytes it checked.
uint32_t check_viewed(VolumeFile *volume, uint32_t offset, uint32_t length, const Key *key, uint16_t *crc) {
    for (uint32_t done = 0; done < length;) {
        Window now = window_of(volume, offset, done, length, key, false);
        Window next = window_of(volume, offset, done + now.count, length, key, false);
        const bool on_worker = next.count && start_reading_ahead(volume);
        now.into = volume->buffer;
        // Without the worker the windows take turns in the one buffer.
        next.into = on_worker ? volume->other : volume->buffer;
        if (on_worker) begin_job(volume->worker, run_window, &next);
        run_window(&now);
        if (on_worker) finish_job(volume->worker);
        else if (now.seen) run_window(&next);
        if (!now.seen) return done;
        *crc = crc16_combine(*crc, now.crc, now.count);
        done += now.count;
        if (next.count && !next.seen) return done;
        *crc = crc16_combine(*crc, next.crc, next.count);
        done += next.count;
    }
    return length;
}

// A chunk handed on: each window handed to the sink while the next is
// mapped, unscrambled and checksummed on the worker, so that the checksum
// runs beside the sink's writes. Returns how many bytes it passed.
uint32_t hand_on_viewed(VolumeFile *volume, uint32_t offset, uint32_t length, const Key *key, PieceSink sink,
                        void *context, int *sink_code, uint16_t *crc) {
    Window now = window_of(volume, offset, 0, length, key, true);
    now.into = volume->buffer;
    run_window(&now);
    for (uint32_t done = 0;;) {
        if (!now.seen) return done;
        Window next = window_of(volume, offset, done + now.count, length, key, true);
        const bool on_worker = next.count && start_reading_ahead(volume);
        // Without the worker the next window comes after this one is handed on.
        next.into = on_worker && now.into == volume->buffer ? volume->other : volume->buffer;
        if (on_worker) begin_job(volume->worker, run_window, &next);
        if (*sink_code == 0) *sink_code = sink(context, now.plain, now.count);
        if (on_worker) finish_job(volume->worker);
        else run_window(&next);
        volume->files->unmap_view(&now.view);  // a plain window's mapping, kept for the sink
        *crc = crc16_combine(*crc, now.crc, now.count);
        done += now.count;
        if (done == length) return done;
        now = next;
    }
}

// The chunk where it lies, as far as the volume can be mapped: how many bytes it passed.
uint32_t pass_viewed(VolumeFile *volume, uint32_t offset, uint32_t length, const Key *key, PieceSink sink,
                     void *context, int *sink_code, uint16_t *crc) {
    if (!volume->files->map_view || !volume->files->unmap_view) return 0;
    return sink ? hand_on_viewed(volume, offset, length, key, sink, context, sink_code, crc)
                : check_viewed(volume, offset, length, key, crc);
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
    // The bytes need not be read: they are unscrambled, checksummed and handed on where they lie.
    done = pass_viewed(volume, offset, length, key, sink, context, sink_code, crc);
    if (done == length) return true;
#endif
    // With a worker and a second buffer the next piece is read while this one
    // is unscrambled, checked and handed on; otherwise after it, into the same buffer.
    const bool ahead = length - done > kReadPiece && start_reading_ahead(volume);
    uint8_t previous = 0;  // the scrambled byte before the piece
    if (key && done && !read_volume_bytes(volume, offset + done - 1, &previous, 1)) return false;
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
