// CRC-32 (zlib's) of a block, folded with carry-less multiplication where the
// processor has it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvanta {

// The CRC-32 of size bytes, as zlib's crc32(0, data, size).
uint32_t crc32_of(const uint8_t *data, size_t size);

}  // namespace morvanta
