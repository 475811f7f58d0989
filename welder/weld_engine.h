// The weld engine: rebuilds the split file from the chain of volumes that
// starts at a first volume. It has no user interface; messages, questions and
// the fatal end go through a Host.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "package/constants.h"
#include "package/host.h"
#include "platform/file.h"

namespace morvanta {

struct WeldState {
    std::string first_volume_path;  // also the folder where the further volumes are looked for
    std::string output_path;
    std::vector<uint8_t> first_image;  // the whole first volume
    bool first_loaded = false;
    uint32_t data_offset = 0;
    uint32_t volume_count = 0;
    int32_t encrypted = 0;
    char source_file_name[kMaxPath + 1] = {};
    std::string password;
    std::vector<uint8_t> next_image;
    uint32_t next_data_offset = 0;
    std::atomic<int> cancel{0};
    const FileOps *files = nullptr;  // null: the operating system's files
};

// Reads the first volume at state->first_volume_path. 0 when it is a usable
// first volume, 1 otherwise (the host has been shown why).
int load_first_volume(WeldState *state, const Host *host);
// Reads a further volume. 0 or 1 as above.
int load_next_volume(WeldState *state, const Host *host, const std::string &path);

// Result codes of weld_package.
enum WeldResult {
    kWeldDone = 0,
    kWeldCancelled = 1,
    kWeldCannotCreateOutput = 2,
    kWeldWriteFailed = 3,
    kWeldVolumeLoadFailed = 4,
    kWeldCannotCreateFolder = 6,
    kWeldCrcFailed = 9,
};

// Welds the chain into state->output_path and returns a WeldResult.
int weld_package(WeldState *state, const Host *host);

}  // namespace morvanta
