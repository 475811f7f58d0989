// Reads and writes of any size through FileOps, whose calls take 32-bit counts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/file.h"

namespace morvanta {

bool read_exactly(const FileOps &ops, FileHandle file, void *buffer, size_t size);
bool read_at(const FileOps &ops, FileHandle file, uint64_t offset, void *buffer, size_t size);
bool write_exactly(const FileOps &ops, FileHandle file, const void *buffer, size_t size);

}  // namespace morvanta
