#include "package/chunk_pass.h"

#include "package/crc16.h"

namespace morvanta {

bool pass_chunk(VolumeFile *volume, uint32_t offset, uint32_t length, const Key *key, PieceSink sink,
                void *context, int *sink_code, uint16_t *crc) {
    *crc = 0;
    *sink_code = 0;
    uint8_t previous = 0;  // the scrambled byte before the piece
    uint8_t *piece = volume->buffer;
    for (uint32_t done = 0; done < length;) {
        const uint32_t n = length - done < kReadPiece ? length - done : kReadPiece;
        if (!read_volume_bytes(volume, offset + done, piece, n)) return false;
        if (key) {
            const uint8_t scrambled_last = piece[n - 1];
            unscramble_part(*key, piece, n, done, previous);
            previous = scrambled_last;
        }
        *crc = crc16(*crc, piece, n);
        if (*sink_code == 0 && sink) *sink_code = sink(context, piece, n);
        done += n;
    }
    return true;
}

}  // namespace morvanta
