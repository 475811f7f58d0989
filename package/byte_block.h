// A heap block of bytes with its length, grown with realloc so that running
// out of memory is a result the caller sees, never an exception.
#pragma once

#include <cstdint>

namespace morvanta {

struct ByteBlock {
    uint8_t *data = nullptr;
    uint32_t size = 0;
    uint32_t capacity = 0;
};

// Appends count bytes; false (block unchanged) when memory cannot be had or
// the block would pass 4 GiB.
bool block_append(ByteBlock *block, const void *bytes, uint32_t count);
bool block_append_u32(ByteBlock *block, uint32_t value);
void block_free(ByteBlock *block);

// Little-endian numbers of the volume format.
inline uint32_t read_u32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void write_u32(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}
inline uint16_t read_u16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }
inline void write_u16(uint8_t *p, uint16_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }

}  // namespace morvanta
