// The volumes a walk along the chain has reached, so that a chain whose
// names lead back to an earlier volume stops there instead of writing until
// the disk is full. Files are told apart by identity (device and index), by
// name where the file system cannot tell: every volume lies in one folder.
// Kept in malloc'd arrays: the extractor keeps no library containers.
#pragma once

#include <cstdint>

#include "package/constants.h"
#include "platform/file.h"

namespace morvanta {

// The reason a repeated volume is broken.
extern const char kRepeatedVolumeReason[];

class VisitedVolumes {
public:
    VisitedVolumes() = default;
    VisitedVolumes(const VisitedVolumes &) = delete;
    VisitedVolumes &operator=(const VisitedVolumes &) = delete;
    ~VisitedVolumes();

    enum Visit { First, Again, NoMemory };
    // Records the volume `name` whose file is `info`, unless it was reached before.
    Visit visit(const FileInfo &info, const char *name);

private:
    struct Identity {
        uint64_t device, index;
    };
    Identity *files_ = nullptr;
    uint32_t file_count_ = 0, file_capacity_ = 0;
    char (*names_)[kNameRecordSize] = nullptr;
    uint32_t name_count_ = 0, name_capacity_ = 0;
};

}  // namespace morvanta
