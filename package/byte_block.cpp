/*
 * Appends to a heap buffer the block owns, doubling its capacity so that many small appends seldom
 * reallocate.
 */
#include "package/byte_block.h"

#include <cstdlib>
#include <cstring>

namespace morvanta {

bool block_append(ByteBlock *block, const void *bytes, uint32_t count) {
    uint64_t needed = uint64_t(block->size) + count;
    if (needed > UINT32_MAX) return false;
    if (needed > block->capacity) {
        uint64_t grown = block->capacity ? uint64_t(block->capacity) * 2 : 256;
        // Doubling may not suffice: a full block of 256 bytes taking 300 more needs 556, not 512.
        if (grown < needed) grown = needed;
        if (grown > UINT32_MAX) grown = UINT32_MAX;
        void *larger = std::realloc(block->data, size_t(grown));
        // After a failed realloc the old buffer is still valid and still the block's.
        if (!larger) return false;
        block->data = static_cast<uint8_t *>(larger);
        block->capacity = uint32_t(grown);
    }
    if (count) std::memcpy(block->data + block->size, bytes, count);
    block->size = uint32_t(needed);
    return true;
}

bool block_append_u32(ByteBlock *block, uint32_t value) {
    uint8_t bytes[4];
    write_u32(bytes, value);
    return block_append(block, bytes, 4);
}

void block_free(ByteBlock *block) {
    std::free(block->data);
    *block = ByteBlock();
}

}  // namespace morvanta
