// PAR 2.0 recovery sets over the files of one folder: making one, reading one
// back from whatever recovery files are found (damaged ones too: every packet
// whose hash holds is used), checking the files against it, and rebuilding
// missing or damaged files.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"
#include "recovery/par2_packets.h"

namespace morvanta {

// Progress and cancel for the long operations; every member may be null.
struct RecoveryWatch {
    const std::atomic<int> *cancel = nullptr;
    void (*progress)(void *context, uint64_t done, uint64_t total) = nullptr;
    void *context = nullptr;
};

enum class RecoveryError {
    None,
    CannotOpen,      // path: a file to read
    CannotRead,      // path
    CannotCreate,    // path: a recovery or rebuilt file
    CannotWrite,     // path
    Exists,          // path: a recovery file that is there already
    TooManySlices,   // more input slices than the code allows
    OutOfMemory,
    Cancelled,
    NoRecoverySet,   // no recovery file describes the file asked about
    NotEnough,       // fewer recovery slices than missing slices
    Singular,        // the recovery slices at hand do not solve (very rare)
    RebuiltWrong,    // a rebuilt file does not have the hash of its description
    CannotReplace,   // path: a damaged file could not be moved aside
    NoSetMatches,    // path: the wanted file; no set that describes it matches the files on disk
    SetsDisagree,    // path: a file two sets describe otherwise, each matching files on disk
    NameTaken,       // path: a file to protect that has a recovery file's name
    CannotRemove,    // path: a file of the replaced set that stays
};

// The slice size for files of these sizes: a few slices per file when there
// are few files, one slice per file when there are many, so that the slice
// count stays near a thousand (the work grows with it) and a lost file costs
// whole slices. A multiple of 4, at least 4 and at most 64 MiB.
uint64_t choose_slice_size(const std::vector<uint64_t> &file_sizes);
// Input slices of files of these sizes.
uint64_t count_input_slices(const std::vector<uint64_t> &file_sizes, uint64_t slice_size);
// Recovery slices for percent of the input slices (at least 1).
uint32_t recovery_slices_for_percent(uint64_t input_slices, uint32_t percent);

struct CreateRequest {
    std::string folder;                // the files, and where the recovery files go
    std::vector<std::string> names;    // the files to protect (plain names in folder); the set is found by the first
                                       // (it replaces, with overwrite, the files of other sets that describe it)
    std::string base_name;             // BASE.par2, BASE.vol00+05.par2, ...
    uint64_t slice_size = 0;           // 0: choose_slice_size
    uint32_t percent = 10;             // recovery slices, in percent of the input slices
    uint32_t recovery_files = 0;       // files to spread them over; 0: each no larger than the largest file
    bool overwrite = false;            // replace recovery files that exist, and another set over names[0]
    std::string creator = "Morvanta";  // the creator packet's text
    uint64_t memory_budget = 0;        // recovery bytes held at once; 0: 1 GiB (256 MiB in 32-bit builds)
    const FileOps *files = nullptr;    // null: the operating system's files
    RecoveryWatch watch;
};

struct CreateOutcome {
    RecoveryError error = RecoveryError::None;
    std::string path;                 // the file an error concerns
    std::vector<std::string> written; // the recovery files, as paths
    std::vector<std::string> removed; // the files of the set this one replaced
    uint64_t slice_size = 0;
    uint64_t input_slices = 0;
    uint32_t recovery_slices = 0;
};

CreateOutcome create_recovery_files(const CreateRequest &request);

// The names (without folder) of the recovery files that create_recovery_files
// writes for files of these sizes, with the slice size it chooses, the index
// file first; none when the files are too many slices.
std::vector<std::string> recovery_file_names(const std::vector<uint64_t> &file_sizes, uint32_t percent,
                                             uint32_t recovery_files, const std::string &base_name);

// A recovery set as read from recovery files.
struct RecoverySet {
    Md5Digest set_id{};
    uint64_t slice_size = 0;
    std::vector<Par2FileEntry> files;                  // in the main packet's order
    std::vector<bool> described;                       // a description packet was found
    std::vector<std::vector<Par2SliceCheck>> checks;  // empty when no checksum packet was found
    struct Slice {
        std::string path;     // the recovery file that holds it
        uint64_t offset = 0;  // of its data
        uint32_t exponent = 0;
    };
    std::vector<Slice> recovery;  // one per exponent
    std::vector<std::string> sources;  // the recovery files that gave packets of this set
    uint32_t bad_packets = 0;          // packets found whose hash did not hold
    // Small files the load read whole to match them (the open costs more
    // than their bytes), in the files' order: check_files takes their size
    // and MD5 from here instead of opening them again. May be empty.
    struct ReadWhole {
        bool done = false;
        uint64_t size = 0;
        Md5Digest md5{};
    };
    std::vector<ReadWhole> read_whole;
};

// Reads every recovery file (*.par2, any case) in folder and keeps, of the
// sets that describe the file wanted_name, the one whose file descriptions
// match the files on disk (size and MD5 of the first 16 KiB) the most.
// NoRecoverySet when no set describes it; NoSetMatches when no described
// file matches; SetsDisagree (the file in error_path) when another set
// describes a file otherwise and the file on disk is as that set says.
RecoveryError load_recovery_set(const std::string &folder, const std::string &wanted_name, const FileOps *files,
                                RecoverySet *set, std::string *error_path);

// The recovery files of folder made only of packets (their hashes holding)
// of sets that describe the file name: the files of a set that a new set
// over the same files replaces. The paths in keep are neither read nor listed.
bool find_recovery_files_of(const std::string &folder, const std::string &name, const FileOps *files,
                            const std::vector<std::string> &keep, std::vector<std::string> *paths);

// How a file of the set is found on disk.
struct FileCheck {
    enum Status { Good, Missing, Damaged, Unusable };  // Unusable: its description or checksums were not found
    Status status = Good;
    uint64_t size_on_disk = 0;
    std::vector<bool> good_slices;  // Damaged: the slices whose checksums hold, at their places
    uint32_t missing_slices = 0;
};

struct SetCheck {
    std::vector<FileCheck> files;  // in the set's order
    uint64_t missing_slices = 0;
    bool all_good() const;
    bool repairable(const RecoverySet &set) const;
};

RecoveryError check_files(const RecoverySet &set, const std::string &folder, const FileOps *files,
                          const RecoveryWatch &watch, SetCheck *check, std::string *error_path);

struct RepairOutcome {
    RecoveryError error = RecoveryError::None;
    std::string path;
    std::vector<std::string> rebuilt;  // names of the files written anew
    std::vector<std::string> kept;     // damaged files moved aside, as their new names
};

// Rebuilds every missing or damaged file of check. A damaged file is moved
// aside (NAME.damaged, NAME.damaged2, ...) only after its rebuilt form has
// been written whole and found right; nothing is changed when the recovery
// data is not enough. The rebuilt slices are made in bands of their bytes,
// each a pass over the data, so that they hold no more than memory_budget
// bytes at once (0: 64 MiB).
RepairOutcome repair_files(const RecoverySet &set, const SetCheck &check, const std::string &folder,
                           const FileOps *files, const RecoveryWatch &watch, uint64_t memory_budget = 0);

// The same in two steps, so that a caller can look at the rebuilt files
// before any is put in place: stage_repair writes every file to rebuild into
// its temporary file beside it (rebuilding_name) and checks it whole against
// its description, changing nothing else (on an error it leaves nothing);
// commit_repair then moves the damaged files aside and puts the rebuilt ones
// in place, and discard_repair removes them instead.
struct StagedRepair {
    struct File {
        size_t file = 0;        // in the set's order
        std::string temporary;  // its path
        FileInfo written;       // which file it is, so that only it is removed
    };
    std::vector<File> files;
};
RepairOutcome stage_repair(const RecoverySet &set, const SetCheck &check, const std::string &folder,
                           const FileOps *files, const RecoveryWatch &watch, uint64_t memory_budget,
                           StagedRepair *staged);
RepairOutcome commit_repair(const RecoverySet &set, const std::string &folder, const FileOps *files,
                            StagedRepair *staged);
void discard_repair(const FileOps *files, StagedRepair *staged);

// The temporary name of a file of the set while it is rebuilt: its name, the
// set's ID in short and ".rebuilding" ("x.mrv.1a2b3c4d.rebuilding"; a number
// follows when that name is taken), so that a later repair with the same set
// knows what a repair that was killed left.
std::string rebuilding_name(const RecoverySet &set, const std::string &name);
// Removes such leftovers from folder: regular files of a rebuilding name of a
// file of this set, no longer than that file (never a link, a folder, or a
// file that a rebuild of it cannot have written). The paths removed.
std::vector<std::string> remove_repair_leftovers(const RecoverySet &set, const std::string &folder,
                                                 const FileOps *files);

// The number of slices of a file of length bytes.
inline uint64_t slices_of(uint64_t length, uint64_t slice_size) { return (length + slice_size - 1) / slice_size; }

}  // namespace morvanta
