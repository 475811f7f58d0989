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
// The worker's part of a window: copying it into the output, or, where
// nothing is copied, mapping the next one.
struct WindowJob {
    const FileOps *files;
    FileHandle volume;
    uint64_t offset;  // the window's
    uint32_t count;
    FileHandle copy_to;  // null: nothing to copy
    uint32_t copied;
    uint64_t next_offset;
    uint32_t next_count;  // 0: nothing to map
    FileView next;
    bool next_mapped;
};

void map_window(const FileOps &files, FileHandle volume, uint64_t offset, uint32_t count, FileView *view,
                bool *mapped) {
    *mapped = files.map_view(volume, offset, count, view);
}

void run_window_job(void *context) {
    WindowJob *job = static_cast<WindowJob *>(context);
    if (job->copy_to) job->copied = job->files->copy_range(job->volume, job->offset, job->copy_to, job->count);
    if (job->next_count) map_window(*job->files, job->volume, job->next_offset, job->next_count, &job->next, &job->next_mapped);
}

uint32_t window_at(uint32_t done, uint32_t length) {
    const uint32_t rest = length - done;
    return rest < kViewWindow ? rest : kViewWindow;
}

// The plain chunk through mappings of the volume: each window is checksummed
// and handed on where it lies, and copied into copy_to inside the system
// where that works (the worker copies while the caller checksums). Returns
// how many bytes it passed; the rest (a window that cannot be mapped) is left
// to the reads. Once a copy falls short, the sink writes the rest.
uint32_t pass_mapped(VolumeFile *volume, uint32_t offset, uint32_t length, PieceSink sink, void *context,
                     int *sink_code, uint16_t *crc, FileHandle copy_to) {
    const FileOps &files = *volume->files;
    if (!files.map_view || !files.unmap_view) return 0;
    bool copying = copy_to && sink && files.copy_range;
    FileView view;
    bool mapped = false;
    map_window(files, volume->handle, offset, window_at(0, length), &view, &mapped);
    if (!mapped) return 0;
    for (uint32_t done = 0;;) {
        const uint32_t n = window_at(done, length);
        const uint32_t rest = length - done - n;
        const bool copy = copying && *sink_code == 0;
        WindowJob job{&files, volume->handle, uint64_t(offset) + done, n, copy ? copy_to : nullptr, 0,
                      uint64_t(offset) + done + n, 0, FileView(), false};
        // Without a copy the worker maps the next window; with one the
        // caller does, once the checksum is done.
        if (!copy) job.next_count = rest < kViewWindow ? rest : kViewWindow;
        const bool on_worker = (copy || job.next_count) && start_reading_ahead(volume);
        if (on_worker) begin_job(volume->worker, run_window_job, &job);
        *crc = crc16(*crc, view.bytes, n);
        if (copy && rest) map_window(files, volume->handle, job.next_offset, rest < kViewWindow ? rest : kViewWindow,
                                     &job.next, &job.next_mapped);
        if (on_worker) finish_job(volume->worker);
        else run_window_job(&job);
        if (*sink_code == 0 && sink) {
            if (job.copied) *sink_code = sink(context, nullptr, job.copied);
            if (*sink_code == 0 && job.copied < n) *sink_code = sink(context, view.bytes + job.copied, n - job.copied);
            if (copy && job.copied < n) copying = false;  // the sink writes from here on
        }
        files.unmap_view(&view);
        done += n;
        if (!rest) return done;
        if (!job.next_mapped) return done;
        view = job.next;
    }
}
#endif

}  // namespace

bool pass_chunk(VolumeFile *volume, uint32_t offset, uint32_t length, const Key *key, PieceSink sink,
                void *context, int *sink_code, uint16_t *crc, FileHandle copy_to) {
    *crc = 0;
    *sink_code = 0;
    if (length == 0) return true;
    uint32_t done = 0;
#ifndef _WIN32
    if (!key) {
        done = pass_mapped(volume, offset, length, sink, context, sink_code, crc, copy_to);
        if (done == length) return true;
    }
#else
    (void)copy_to;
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
