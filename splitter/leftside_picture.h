// Loading the leftside picture: the two BMP files of the extractor window's
// 64x64 picture, read whole at every split so that the package header can
// carry them.
#pragma once

#include <cstdint>
#include <vector>

#include "package/host.h"
#include "platform/file.h"

namespace morvanta {

// Both files are exactly this long: headers, a 256-entry palette, 64x64 indices.
constexpr uint32_t kLeftsideFileSize = 5174;

struct LeftsideFiles {
    std::vector<uint8_t> image;
    std::vector<uint8_t> mask;
};

// Releases the previous load, then reads the image and the mask. 0 when both
// are loaded; 1 when the split must not start: a file cannot be opened or is
// not 5174 bytes long, and host has shown why (caption "Morvanta"). A file
// that opens but cannot be read, or no memory, ends the program through the
// host's fatal operation.
int load_leftside_picture(const char *image_path, const char *mask_path, LeftsideFiles *picture,
                          const FileOps &files, const Host *host);

}  // namespace morvanta
