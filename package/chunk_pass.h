// One data chunk's pass, shared by the weld and the extraction engines: the
// chunk is read from its volume a piece at a time into the volume's buffers,
// unscrambled there (in an encrypted package), checksummed, and each plain
// piece handed on while it is still in the cache. On POSIX the chunk is not
// read but seen where it lies, in mappings of the volume a window at a time:
// a plain window is handed on from its mapping, a keyed one unscrambled from
// it into a buffer; a worker thread maps, unscrambles and checksums the next
// window meanwhile, and the reads take over where a window cannot be mapped.
#pragma once

#include <cstdint>

#include "package/scramble.h"
#include "package/volume_reader.h"

namespace morvanta {

// A chunk's window (a keyed one handed on is one piece): one is mapped on
// each thread, so that at most two are mapped at a time.
constexpr uint32_t kViewWindow = 4 * 1024 * 1024;

// Takes the next plain piece of a chunk; a code other than 0 stops the
// hand-over (the pass still reads, unscrambles and checksums the rest).
using PieceSink = int (*)(void *context, const uint8_t *piece, uint32_t length);

// Passes the length bytes at offset of the open volume (its buffer ready).
// *crc gets the chunk's CRC-16 (from 0) over its plain bytes; *sink_code the
// first code other than 0 that the sink returned, or 0. key null: the chunk
// is plain. False when a piece cannot be read: the pass stops there, the
// pieces before it handed on. The sink runs on the caller's thread; null:
// the chunk is only checked.
bool pass_chunk(VolumeFile *volume, uint32_t offset, uint32_t length, const Key *key, PieceSink sink,
                void *context, int *sink_code, uint16_t *crc);

}  // namespace morvanta
