// Reads a whole file into memory, for the pictures that go into the header
// and for the first volume that info shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvanta {

// False with a one-line reason naming the file when it cannot be opened, is
// larger than 4294967295 bytes, or cannot be read.
bool read_whole_file(const std::string &path, std::vector<uint8_t> *bytes, std::string *error);

}  // namespace morvanta
