// A first volume read as the engines read it (read_first_volume_parts), for
// the tool's commands that only look at it: the magic searched a window at a
// time, the header, the first bytes and the tail; never the chunk.
#pragma once

#include <cstdint>
#include <string>

#include "package/volume_format.h"
#include "package/volume_reader.h"

namespace morvanta {

struct FirstVolume {
    PackageHeader header;
    uint32_t magic = 0;          // where the data block starts
    uint8_t start[2] = {};       // the stub's first bytes, when it has two
    uint8_t tail[kTailSize] = {};  // the name record and the trailer
    uint32_t tail_count = 0;
    bool not_regular_file = false;  // a pipe or a device: a broken volume (ParseResult::Malformed)
    FirstVolume() = default;
    FirstVolume(const FirstVolume &) = delete;
    FirstVolume &operator=(const FirstVolume &) = delete;
    ~FirstVolume() { free_package_header(&header); }
};

// ParseResult::Ok, a verdict on the volume, or false with *error when it
// cannot be read. detail: the whole header, or what a weld needs.
bool read_first_volume(const std::string &path, HeaderDetail detail, FirstVolume *first, ParseResult *result,
                       std::string *error);

}  // namespace morvanta
