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

}  // namespace

bool pass_chunk(VolumeFile *volume, uint32_t offset, uint32_t length, const Key *key, PieceSink sink,
                void *context, int *sink_code, uint16_t *crc) {
    *crc = 0;
    *sink_code = 0;
    if (length == 0) return true;
    // With a worker and a second buffer the next piece is read while this one
    // is unscrambled, checked and handed on; otherwise after it, into the same buffer.
    const bool ahead = volume->worker && volume->other;
    uint8_t previous = 0;  // the scrambled byte before the piece
    PieceRead now{volume, offset, volume->buffer, length < kReadPiece ? length : kReadPiece, false};
    read_piece(&now);
    for (uint32_t done = 0;;) {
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
