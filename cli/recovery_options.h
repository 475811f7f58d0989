// The command lines of repair and recover-create, and the recovery options
// split shares with recover-create.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/argument_parser.h"

namespace morvanta {

struct RecoveryOptions {
    bool help = false;
    bool quiet = false;
    bool force = false;             // recover-create: replace existing recovery files; repair: rebuild
                                    // volumes that pass their own checks but differ from the recovery files
    std::string first_volume;
    uint32_t percent = 0;           // recover-create: --recovery
    uint32_t files = 0;             // recover-create: --recovery-files; 0: chosen from the volume size
    std::string password_file;      // an encrypted package's password, to check the volumes
};

enum class RecoveryCommand { Repair, Create };

bool parse_recovery_options(RecoveryCommand command, const std::vector<std::string> &args, RecoveryOptions *out,
                            std::string *error);

// --recovery PERCENT: 1 to 100 (a whole number, a trailing % allowed).
bool parse_recovery_percent(const ParsedOption &option, uint32_t *percent, std::string *error);
// --recovery-files N: 1 to 1000.
bool parse_recovery_file_count(const ParsedOption &option, uint32_t *count, std::string *error);

}  // namespace morvanta
