#include "package/chunk_pass.h"

#include "package/crc16.h"

namespace morvanta {

// The piece a chunk is unscrambled, checked and handed on in, so that each
// piece is still in the cache for the next pass over it.
constexpr uint32_t kPiece = 256 * 1024;

uint16_t pass_chunk(uint8_t *chunk, uint32_t length, const Key *key, PieceSink sink, void *context,
                    int *sink_code) {
    uint16_t crc = 0;
    uint8_t previous = 0;  // the scrambled byte before the piece
    *sink_code = 0;
    for (uint32_t done = 0; done < length;) {
        const uint32_t n = length - done < kPiece ? length - done : kPiece;
        uint8_t *piece = chunk + done;
        if (key) {
            const uint8_t scrambled_last = piece[n - 1];
            unscramble_part(*key, piece, n, done, previous);
            previous = scrambled_last;
        }
        crc = crc16(crc, piece, n);
        if (*sink_code == 0 && sink) *sink_code = sink(context, piece, n);
        done += n;
    }
    return crc;
}

}  // namespace morvanta
