// The volumes of a package checked against a recovery set beside its first
// volume before a weld, as the tool does: a volume that differs from its
// description (of another package, or changed) is caught even where its own
// checksum holds. Portable.
#pragma once

#include <atomic>
#include <string>

#include "platform/file.h"

namespace morvanta {

enum class RecoveryCheck {
    NoSet,      // no recovery file beside the first volume describes it, or none could be used
    AllMatch,   // every volume there is as the set describes it (missing ones are the weld's to report)
    Differs,    // a volume differs: *volume names it
    Cancelled,
};

RecoveryCheck check_against_recovery_set(const std::string &first_volume_path, const FileOps *files,
                                         const std::atomic<int> *cancel, std::string *volume);

// The box for a volume that differs.
std::string recovery_differs_message(const std::string &volume);

}  // namespace morvanta
