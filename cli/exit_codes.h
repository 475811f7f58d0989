// The tool's exit codes, documented in its --help and in README.md.
#pragma once

namespace morvanta {

enum ExitCode {
    kExitDone = 0,       // the work is done
    kExitFailure = 1,    // the work failed: a file that cannot be read or written, no memory
    kExitUsage = 2,      // the command line is wrong
    kExitCancelled = 3,  // cancelled by the user, or an existing file was not overwritten
    kExitDamaged = 4,    // not a package, a damaged or incomplete package, or a wrong password
};

}  // namespace morvanta
