// One data chunk's pass, shared by the weld and the extraction engines: the
// chunk is unscrambled in place a piece at a time (in an encrypted package),
// checksummed, and each plain piece handed on while it is still in the cache.
#pragma once

#include <cstdint>

#include "package/scramble.h"

namespace morvanta {

// Takes the next plain piece of a chunk; a code other than 0 stops the
// hand-over (the pass still unscrambles and checksums the rest).
using PieceSink = int (*)(void *context, const uint8_t *piece, uint32_t length);

// Returns the chunk's CRC-16 (from 0) over its plain bytes; *sink_code gets
// the first code other than 0 that the sink returned, or 0. key null: the
// chunk is plain.
uint16_t pass_chunk(uint8_t *chunk, uint32_t length, const Key *key, PieceSink sink, void *context,
                    int *sink_code);

}  // namespace morvanta
