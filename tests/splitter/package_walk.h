// Reads a package back through the package library the way the readers do:
// the first volume's header, then volume after volume along the name records,
// each chunk unscrambled and checked against its trailer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/package/volume_builder.h"

namespace morvanta {
namespace test {

struct WalkedVolume {
    std::string name;
    Bytes bytes;  // the whole file
    uint32_t chunk_length = 0;
};

struct WalkedPackage {
    std::string error;  // empty when the whole chain was read and every checksum matched
    uint32_t volume_count = 0;
    bool encrypted = false;
    bool full_form = false;
    std::string source_file_name;
    Bytes data;  // the chunks, unscrambled, in order
    std::vector<WalkedVolume> volumes;
};

WalkedPackage walk_package(const std::string &folder, const std::string &first_name, const char *password = "");

}  // namespace test
}  // namespace morvanta
