// What split, recover-create, repair and verify share about recovery files:
// the volumes of a package, making the recovery files over them, and the
// messages for the recovery library's results.
#pragma once

#include <string>
#include <vector>

#include "cli/terminal_host.h"
#include "recovery/recovery_set.h"
#include "splitter/split_engine.h"

namespace morvanta {

struct PackageVolumes {
    std::string folder;              // the first volume's folder
    std::vector<std::string> names;  // the volumes' file names, first to last
    std::string base_name;           // the recovery files' name: the first volume's
};

// The recovery files' name for the package whose first volume has this file
// name: that name itself ("report - 01.exe" gives "report - 01.exe.par2"),
// which no other package in the folder has, so that two packages in one
// folder never share a recovery file. Sets named otherwise (earlier
// versions, other programs) are still found by their contents.
std::string recovery_base_name(const std::string &first_volume_name);

// The names of the recovery files that split --recovery writes over volumes
// of these sizes, the first named first_volume_name.
std::vector<std::string> split_recovery_file_names(const SplitOptions &options, const std::string &first_volume_name,
                                                   const std::vector<uint64_t> &volume_sizes);

// Follows the chain from the first volume by its name records. False with a
// one-line reason (and the exit code) when a volume is missing or the chain
// cannot be followed.
bool find_package_volumes(const std::string &first_volume, PackageVolumes *out, std::string *error, int *exit_code);

// Every volume checked as verify checks it (checksum, chain) before recovery
// data is made from them: recovery data over damage would protect the damage.
// password: an encrypted package's, or null to take it from password_file or
// ask. kExitDone, or the exit code after every volume in fault was named.
int check_package_before_recovery(const std::string &first_volume, const std::string *password,
                                  const std::string &password_file, bool quiet, TerminalHost *terminal);

// Writes the recovery files over the volumes; prints what was written (not
// with quiet) or the error. Returns the exit code.
int make_recovery_files(const PackageVolumes &volumes, uint32_t percent, uint32_t files, bool overwrite, bool quiet,
                        TerminalHost *terminal);

// split --recovery: the recovery files over the volumes the split has just
// written (existing recovery files are replaced only with --force). When
// none can be written, an earlier set of the package's first volume, which
// describes the package replaced, is removed (with --force) rather than left
// beside the new one, and the message says the package itself is complete.
int write_split_recovery(const SplitOptions &options, const SplitOutcome &outcome, TerminalHost *terminal);

// The recovery files beside first_volume (by their contents, whatever their
// names) of sets that describe a volume of that name; a split that replaces
// the package removes them (remove_earlier_recovery_set) once the new
// package is whole, so that no set rolls it back.
std::vector<std::string> earlier_recovery_files(const std::string &first_volume);
// Removes them; prints each (not with quiet). False when one stays (said).
bool remove_earlier_recovery_set(const std::string &first_volume, bool quiet);

// The volumes checked against the recovery set beside the first volume, if
// there is one: each volume's size and MD5 against the set's description.
enum class RecoveryVerdict {
    NoSet,     // no recovery files describe the package
    AllMatch,  // every volume matches its description
    Differs,   // a volume is missing or differs; each that differs named on the standard error
    Unsure,    // no set matches, or sets disagree: said on the standard error
    Failed,    // the check could not be made (said), or was cancelled
};
// files: how the volumes and recovery files are read; null for tracked_file_ops().
RecoveryVerdict check_against_recovery(const std::string &first_volume, TerminalHost *terminal, RecoverySet *set,
                                       SetCheck *check, const FileOps *files = nullptr);

// weld and extract: the volumes checked against the recovery set before
// anything is written. kExitDone when there is no set or every volume there
// matches (a missing one is left to the weld), else the exit code after the
// volumes that differ were named.
int check_volumes_before_reading(const std::string &first_volume, TerminalHost *terminal);

// verify: the volumes checked against the recovery files beside the first
// volume, if any, with whether they would be enough to repair it (damaged:
// some volume failed the weld's checks). False when the recovery files find
// a volume that differs, or cannot tell.
bool report_recovery_files(const std::string &first_volume, bool damaged, bool quiet, TerminalHost *terminal,
                           const FileOps *files = nullptr);

// Files as tracked_file_ops() has them, but a small regular file (up to
// 256 KiB, 8 MiB in all) is read whole at its first open and kept: a later
// open of the same path reads it from memory. verify walks the chain with
// these and checks the recovery files after it, so that each small volume
// is opened and read once. forget_kept_files() frees what is kept.
const FileOps &keeping_file_ops();
void forget_kept_files();

// One line for a recovery library error; path is the file it concerns.
std::string recovery_error_text(RecoveryError error, const std::string &path);

// "1 block" or "N blocks".
std::string blocks(uint64_t count);

// The recovery watch over the terminal's progress line, with Ctrl-C as cancel.
struct RecoveryProgress {
    TerminalHost *terminal = nullptr;
    std::string label;
    std::atomic<int> cancel{0};
    RecoveryWatch watch();
};

}  // namespace morvanta
