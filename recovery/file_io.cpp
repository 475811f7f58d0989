/*
 * Loops over bounded pieces, stopping at the first call that fails; a size of zero succeeds
 * without touching the file.
 */
#include "recovery/file_io.h"

namespace morvanta {
namespace {
// 1 GiB fits the uint32_t casts below: 2.5 GiB goes as 1, 1 and 0.5.
constexpr size_t kMaxCall = size_t(1) << 30;
}

bool read_exactly(const FileOps &ops, FileHandle file, void *buffer, size_t size) {
    uint8_t *p = static_cast<uint8_t *>(buffer);
    while (size) {
        size_t n = size < kMaxCall ? size : kMaxCall;
        if (!ops.read(file, p, uint32_t(n))) return false;
        // Advances by the full n, so a true result must mean that all n bytes arrived.
        p += n;
        size -= n;
    }
    return true;
}

bool read_at(const FileOps &ops, FileHandle file, uint64_t offset, void *buffer, size_t size) {
    return ops.seek(file, offset) && read_exactly(ops, file, buffer, size);
}

bool write_exactly(const FileOps &ops, FileHandle file, const void *buffer, size_t size) {
    const uint8_t *p = static_cast<const uint8_t *>(buffer);
    while (size) {
        size_t n = size < kMaxCall ? size : kMaxCall;
        // On failure, pieces already written stay in the file.
        if (!ops.write(file, p, uint32_t(n))) return false;
        p += n;
        size -= n;
    }
    return true;
}

}  // namespace morvanta
