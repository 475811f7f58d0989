// The split engine: cuts the source file into the volumes of a package. It has
// no user interface; it reaches whoever runs it through a Host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "package/host.h"
#include "platform/file.h"
#include "splitter/package_settings.h"

namespace morvanta {

enum class SplitResult {
    Done = 0,
    StubUnreadable = 1,
    StubSizeUnknown = 2,
    OutOfMemory = 3,
    FirstVolumeStubHasMagic = 4,
    NextVolumeStubHasMagic = 5,
    SourceUnopenable = 6,
    SourceTooLarge = 7,
    VolumeSizeTooSmall = 8,
    VolumeWriteFailed = 9,
    SourceReadFailed = 10,
    Cancelled = 11,
    CountPatchFailed = 12,
    VolumeNameTooLong = 13,  // a naming rule gives a name over 260 characters
    VolumeNameNotPlain = 14,  // a name with a folder, a drive, "." or ".."; on Windows also one it cannot make
    SourceNameTooLong = 15,   // the source's file name is over 260 characters
    VolumeIsSource = 16,      // a volume's path names the source file itself
    VolumeNameRepeated = 17,  // the naming rules give two files of the split one name
    VolumePathTooLong = 18,   // a path of the run over 260 characters (Windows), or a name over the folder's limit
    VolumeNameIsFolder = 19,  // a folder is at a volume's name
    NoRoomForBoth = 20,       // the folder cannot hold the new package beside the files it replaces
    VolumeTaken = 21,         // a file appeared at a volume's name while the split ran; nothing was replaced
    Refused = 22,             // the front end's check before writing (before_writing) refused the split
};

struct SplitInput {
    const PackageSettings *settings = nullptr;
    const uint8_t *header = nullptr;  // from build_package_header; used when the first volume has a stub
    uint32_t header_size = 0;
    const FileOps *files = nullptr;   // null: the operating system's files
    // A source open already (the standard input), read to its end and left
    // open; null: settings->sourceFile is opened. Its file name is the
    // settings' sourceName.
    FileHandle source = nullptr;
    const Host *host = nullptr;
    // Takes the stub and chunk memory; null: malloc. Whatever it returns is
    // released with free. Tests hand in one that fails.
    void *(*allocate)(size_t size) = nullptr;
    // The names of other files that the same run writes beside the volumes
    // (the tool's recovery files), given the first volume's name and the
    // volumes' planned sizes; no volume may take one of them. Null: none.
    std::vector<std::string> (*other_files)(void *context, const std::string &first_volume_name,
                                            const std::vector<uint64_t> &volume_sizes) = nullptr;
    void *other_files_context = nullptr;
    // Called once every name is settled and before anything is written, with
    // the first volume's name: false refuses the split (Refused), the front
    // end having said why. Null: nothing to check.
    bool (*before_writing)(void *context, const std::string &first_volume_name) = nullptr;
};

struct SplitOutcome {
    SplitResult result = SplitResult::Done;
    uint32_t min_first_volume_size = 0;  // set with VolumeSizeTooSmall
    uint32_t min_next_volume_size = 0;
    // Volumes written so far (their temporary files); with Done, the package's.
    uint32_t volumes_written = 0;
    // Every volume is written into a temporary file of the output folder and
    // given its name only once the whole package is written: a run that ends
    // otherwise removes them all, counted here, and puts nothing in place.
    uint32_t volumes_removed = 0;
    // Files at volume names that the user agreed to replace; they stay as
    // they were unless the run ends with Done.
    uint32_t files_to_replace = 0;
    // NoRoomForBoth: the bytes the new package needs and those the folder has free.
    uint64_t bytes_needed = 0, bytes_free = 0;
    std::string first_volume_name;  // name the first volume was finally written under
    // The offending name, with VolumeNameTooLong, VolumeNameNotPlain,
    // VolumeIsSource, VolumeNameRepeated, VolumePathTooLong (a path, or a
    // name over name_limit characters), VolumeNameIsFolder and VolumeTaken;
    // the volume being made with VolumeWriteFailed and SourceReadFailed.
    std::string long_name;
    uint32_t name_limit = 0;  // VolumePathTooLong for a name: the folder's longest name
    // VolumePathTooLong for the output folder itself: too long for the
    // temporary files the volumes are written into first (long_name is the folder).
    bool folder_too_long = false;
    // VolumeNameRepeated: a volume takes one of other_files' names; VolumeIsSource:
    // one of other_files is the source.
    bool repeats_other_file = false;
};

SplitOutcome split_package(const SplitInput &input);

// Whether a stub holds the magic, or ends so that the magic written after it
// forms one that starts inside it: either way readers would stop there.
bool stub_holds_magic(const uint8_t *stub, uint32_t length);
// The smallest source the split refuses (4294967295 bytes).
constexpr uint64_t kSplitSourceLimit = 0xFFFFFFFFu;


}  // namespace morvanta
