/*
 * Makes recovery files for a package's volumes and compares volumes with the recovery files beside
 * them, printing the outcome and turning it into an exit code or a verdict. After a split, control
 * runs from finding the volumes, through verifying them, to creating the files. Comparisons share
 * one function, whose verdict its callers judge differently. The recovery work reaches files
 * through a table of functions: the tracked one, or a reading one that keeps small files in g_kept
 * until forget_kept_files(). Long work lends its cancel flag to the interrupt handling, and must
 * take it back before the flag goes away.
 */
#include "cli/recovery_steps.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "cli/exit_codes.h"
#include "cli/first_volume_reading.h"
#include "cli/interrupt.h"
#include "cli/printable_text.h"
#include "cli/reader_steps.h"
#include "cli/system_error.h"
#include "cli/weld_messages.h"
#include "cli/tracked_files.h"
#include "package/paths.h"
#include "platform/local_path.h"
#include "package/volume_format.h"
#include "platform/file.h"
#include "platform/path_join.h"
#include "package/volume_chain.h"

namespace morvanta {
namespace {

// The context is the RecoveryProgress that watch() stored. A new total restarts the bar, so one
// watch can serve passes of different length; without a terminal nothing is drawn.
void on_progress(void *context, uint64_t done, uint64_t total) {
    RecoveryProgress *p = static_cast<RecoveryProgress *>(context);
    if (!p->terminal) return;
    if (!p->terminal->started || p->terminal->total != total) progress_start(p->terminal, total);
    progress_update(p->terminal, done, p->label);
}

// The files keeping_file_ops() holds, by path; and its open handles.
constexpr uint64_t kKeptFileLimit = 256 * 1024, kKeptLimit = 8 * 1024 * 1024;
struct KeptFile {
    std::vector<uint8_t> bytes;
    FileInfo info;
};
// Open handles point at the values in here. A std::map does not move its values when others are
// added, so the pointers hold until the map is cleared; a container that relocates would break
// them.
std::map<std::string, KeptFile> g_kept;
// Sum of the sizes in g_kept, tested against kKeptLimit before a file is added: 32 files of 256
// KiB fill the 8 MiB exactly, and after that only empty files are still kept.
uint64_t g_kept_bytes = 0;
// Exactly one of real and kept is set. The kept_ functions that take a handle test real first and
// pass the call on, else they serve it from kept; at is the read position in the kept bytes.
struct KeptHandle {
    FileHandle real = nullptr;     // a file not kept: read as it is
    const KeptFile *kept = nullptr;
    uint64_t at = 0;
};

const FileOps &tracked() { return tracked_file_ops(); }
KeptHandle *handle_of(FileHandle file) { return static_cast<KeptHandle *>(file); }

// "./name" and "name" are the same file to the walk and the recovery check.
std::string kept_key(const char *path) {
    // One leading "./" is taken off: "./a.par2" gives "a.par2", "././a" gives "./a". The tests run
    // left to right, so an empty path is not read past its end.
    return path[0] == '.' && (path[1] == '/' || path[1] == '\\') ? std::string(path + 2) : std::string(path);
}

// A small regular file read whole, or null to read it as it is (*read: some
// of it was read already).
const KeptFile *keep(const std::string &key, FileHandle real, bool *read) {
    *read = false;
    FileInfo info;
    uint64_t size = 0;
    // size is filled before either limit is tested, and a file of exactly 256 KiB is still kept.
    // Nothing has been read on this exit, so the caller can use the handle where it stands.
    if (!tracked().inspect_open || !tracked().inspect_open(real, &info) || info.kind != FileKind::Regular ||
        !tracked().size(real, &size) || size > kKeptFileLimit || g_kept_bytes + size > kKeptLimit)
        return nullptr;
    KeptFile file;
    file.info = info;
    file.bytes.resize(size_t(size));
    *read = size != 0;
    // *read is already true here, since a failed read may still have moved the handle; the caller
    // then seeks back to the start. An empty file skips the read and is kept with no bytes.
    if (size && !tracked().read(real, file.bytes.data(), uint32_t(size))) return nullptr;
    g_kept_bytes += size;
    return &(g_kept[key] = std::move(file));
}

// Serves a path from memory if its content is kept, else opens it for real and tries to keep it.
// Opening a kept file again does not touch the disk, so a change made to it in between is not seen
// before forget_kept_files().
FileHandle kept_open_read(const char *path) {
    const std::string key = kept_key(path);
    auto found = g_kept.find(key);
    if (found != g_kept.end()) return new KeptHandle{nullptr, &found->second, 0};
    FileHandle real = tracked().open_read(path);
    if (!real) return nullptr;
    bool read = false;
    const KeptFile *kept = keep(key, real, &read);
    if (kept) {
        tracked().close(real);
        return new KeptHandle{nullptr, kept, 0};
    }
    // Read as it is (a pipe, a device, a large file), from its start.
    if (read && !tracked().seek(real, 0)) return tracked().close(real), nullptr;
    return new KeptHandle{real, nullptr, 0};
}

bool kept_size(FileHandle file, uint64_t *size) {
    KeptHandle *h = handle_of(file);
    if (h->real) return tracked().size(h->real, size);
    *size = h->kept->bytes.size();
    return true;
}

bool kept_read(FileHandle file, void *buffer, uint32_t count) {
    KeptHandle *h = handle_of(file);
    if (h->real) return tracked().read(h->real, buffer, count);
    // The first test keeps the subtraction from wrapping when a seek went past the end. With 10
    // bytes kept and the position at 8, asking for 3 fails as only 2 are left, and the position
    // stays at 8.
    if (h->at > h->kept->bytes.size() || h->kept->bytes.size() - h->at < count) return false;
    if (count) std::memcpy(buffer, h->kept->bytes.data() + h->at, count);
    h->at += count;
    return true;
}

bool kept_read_up_to(FileHandle file, void *buffer, uint32_t count, uint32_t *done) {
    KeptHandle *h = handle_of(file);
    if (h->real) return tracked().read_up_to && tracked().read_up_to(h->real, buffer, count, done);
    // Unlike in kept_read(), a short rest is no failure: with 10 bytes kept and the position at 8,
    // a request for 5 gives *done = 2, and the next one gives 0, both with true.
    uint64_t left = h->at < h->kept->bytes.size() ? h->kept->bytes.size() - h->at : 0;
    *done = uint32_t(std::min<uint64_t>(left, count));
    if (*done) std::memcpy(buffer, h->kept->bytes.data() + h->at, *done);
    h->at += *done;
    return true;
}

bool kept_seek(FileHandle file, uint64_t offset) {
    KeptHandle *h = handle_of(file);
    if (h->real) return tracked().seek(h->real, offset);
    // An offset past the end is accepted; the reading functions check the position when they use
    // it.
    h->at = offset;
    return true;
}

// Frees the handle but not the kept bytes, which belong to g_kept and serve the next open of the
// same path.
void kept_close(FileHandle file) {
    KeptHandle *h = handle_of(file);
    if (h->real) tracked().close(h->real);
    delete h;
}

bool kept_inspect_open(FileHandle file, FileInfo *info) {
    KeptHandle *h = handle_of(file);
    if (h->real) return tracked().inspect_open && tracked().inspect_open(h->real, info);
    *info = h->kept->info;
    return true;
}

// A kept file is seen in its bytes; another as the system maps it.
bool kept_map_view(FileHandle file, uint64_t offset, uint32_t count, FileView *view) {
    KeptHandle *h = handle_of(file);
    if (h->real) return tracked().map_view && tracked().map_view(h->real, offset, count, view);
    *view = FileView();
    // The offset is tested first so that the subtraction cannot wrap. The view borrows the bytes
    // in g_kept and copies nothing, so it must not be used after forget_kept_files().
    if (offset > h->kept->bytes.size() || h->kept->bytes.size() - offset < count) return false;
    view->bytes = h->kept->bytes.data() + offset;
    return true;
}

void kept_unmap_view(FileView *view) {
    // No handle is passed here, so base tells the cases apart: for a kept file kept_map_view()
    // sets only bytes, and the system has nothing to take back.
    if (view->base) tracked().unmap_view(view);
    *view = FileView();
}

// Starts from a copy of the tracked table; an entry not assigned here stays the tracked function.
// Handles from this open_read are KeptHandle objects, so a function that gets one must unwrap or
// ignore it: a tracked one would take the pointer for a handle of its own.
FileOps make_keeping_ops() {
    FileOps ops = tracked_file_ops();
    ops.open_read = kept_open_read;
    // Only reading goes through here: whatever would write fails.
    ops.open_stream = nullptr;
    ops.create_write = [](const char *) -> FileHandle { return nullptr; };
    ops.open_write = ops.create_write;
    ops.size = kept_size;
    ops.read = kept_read;
    ops.read_up_to = kept_read_up_to;
    ops.seek = kept_seek;
    ops.close = kept_close;
    ops.inspect_open = kept_inspect_open;
    ops.truncate = nullptr;
    ops.flush = nullptr;
    ops.write = [](FileHandle, const void *, uint32_t) { return false; };
    ops.map_view = kept_map_view;
    ops.unmap_view = kept_unmap_view;
    return ops;
}

}  // namespace

const FileOps &keeping_file_ops() {
    static const FileOps ops = make_keeping_ops();
    return ops;
}

// Drops the kept content so that later opens read the disk again. Handles and views on kept files
// point into the map, so they must be closed or given up before this call.
void forget_kept_files() {
    g_kept.clear();
    g_kept_bytes = 0;
}

// Hands out pointers to this object and its cancel flag. The object must stay where it is during
// the work, and the caller must call forward_interrupt_to(nullptr) before it goes out of scope, or
// a later interrupt would reach a flag that no longer exists.
RecoveryWatch RecoveryProgress::watch() {
    RecoveryWatch w;
    w.cancel = &cancel;
    w.progress = on_progress;
    w.context = this;
    forward_interrupt_to(&cancel);
    return w;
}

// split_recovery_file_names() and find_package_volumes() both take the base name from here, so
// names worked out ahead agree with those of the files written later. A name that cannot be used,
// an empty one included, becomes "package".
std::string recovery_base_name(const std::string &first_volume_name) {
    // Recovery files go with the package to any system: never a name that
    // Windows opens as a device (NUL.par2) or stores otherwise.
    bool usable = !first_volume_name.empty() && is_bare_file_name(first_volume_name.c_str()) &&
                  !is_windows_device_name(first_volume_name) && !has_windows_dropped_ending(first_volume_name);
    return usable ? first_volume_name : "package";
}

std::vector<std::string> split_recovery_file_names(const SplitOptions &options, const std::string &first_volume_name,
                                                   const std::vector<uint64_t> &volume_sizes) {
    return recovery_file_names(volume_sizes, options.recovery_percent, options.recovery_files,
                               recovery_base_name(first_volume_name));
}

std::vector<std::string> earlier_recovery_files(const std::string &first_volume) {
    const std::string folder = local_folder(first_volume);
    std::vector<std::string> paths;
    find_recovery_files_of(folder.empty() ? "." : folder, local_file_name(first_volume), &tracked_file_ops(), {},
                           &paths);
    return paths;
}

// Stops at the first file that cannot be removed; those after it stay, and false is returned. The
// list is made once, before the first removal, so removing does not disturb the search. Finding no
// files counts as success.
bool remove_earlier_recovery_set(const std::string &first_volume, bool quiet) {
    for (const std::string &path : earlier_recovery_files(first_volume)) {
        // Cleared before each attempt so that the message below cannot quote the error of an
        // earlier call.
        clear_system_error();
        if (!tracked_file_ops().remove(path.c_str())) {
            print_error("cannot remove '" + path + "' of the recovery set of the package replaced: " +
                        last_system_error() + "; it does not describe the new package: remove it");
            return false;
        }
        if (!quiet) std::printf("Removed '%s' of the recovery set of the package replaced\n", printable(path).c_str());
    }
    return true;
}

std::string blocks(uint64_t count) { return std::to_string(count) + (count == 1 ? " block" : " blocks"); }

// Reads the first volume's header, then follows the names stored in the volumes to fill *out.
// *exit_code is set ahead of the checks it belongs to: kExitFailure for reading and memory, then
// kExitDamaged. It has a meaning only when false is returned, and *out may then be partly filled.
bool find_package_volumes(const std::string &first_volume, PackageVolumes *out, std::string *error, int *exit_code) {
    FirstVolume first;
    ParseResult parsed = ParseResult::Ok;
    *exit_code = kExitFailure;
    if (!read_first_volume(first_volume, HeaderDetail::WeldOnly, &first, &parsed, error)) return false;
    if (parsed == ParseResult::OutOfMemory) {
        *error = "not enough memory to read '" + first_volume + "'";
        return false;
    }
    *exit_code = kExitDamaged;
    if (first.not_regular_file) {
        *error = "'" + first_volume + "' is broken: it is not a regular file";
        return false;
    }
    if (parsed != ParseResult::Ok) {
        *error = "'" + first_volume + "' is not the first volume of a package, or its header is damaged";
        return false;
    }
    const PackageHeader &header = first.header;
    const std::string parts_folder = local_folder(first_volume), parts_name = local_file_name(first_volume);
    out->folder = parts_folder.empty() ? "." : parts_folder;
    out->names.assign(1, parts_name);
    out->base_name = recovery_base_name(parts_name);
    uint32_t count = header.volume_count;
    if (count == 0) {
        *error = "the first volume counts 0 volumes: the split that made it did not finish";
        return false;
    }
    char record[kNameRecordSize] = {};
    // A package of one volume has no next name, so the record may stay all zero there.
    if (count > 1 && !read_name_record(first.tail, first.tail_count, record)) {
        *error = "the name of volume 2 cannot be read from the first volume";
        return false;
    }
    // The chain by the volumes' tails, never around a loop: each volume once.
    const FileOps &files = native_file_ops();
    VolumeTail tail;
    // An unreadable tail of the first volume does not end the search: a default one takes its
    // place, and the walk starts from the name record read above.
    if (read_volume_tail(files, first_volume.c_str(), &tail) != ChainVerdict::Ok) tail = VolumeTail();
    VolumeChain chain;
    if (chain.start(first_volume.c_str(), tail.info, count, tail.size) != ChainVerdict::Ok) {
        *error = "not enough memory to read '" + first_volume + "'";
        *exit_code = kExitFailure;
        return false;
    }
    // A volume cut or of another length is what the recovery files are for: it is listed.
    auto list = [](void *context, const VolumeChain &at, const VolumeTail &, ChainVerdict read) {
        if (read == ChainVerdict::Ok) static_cast<PackageVolumes *>(context)->names.push_back(local_file_name(at.path()));
        return true;
    };
    TailStop stop;
    ChainVerdict verdict = follow_volume_tails(files, &chain, record, list, out, &stop);
    const std::string name = stop.name;
    switch (verdict) {
    case ChainVerdict::Ok: return true;
    case ChainVerdict::NameNotPlain:
        *error = "volume " + std::to_string(stop.number + 1) + ": The next volume name \"" + name +
                 "\" stored in it is not a plain file name.";
        return false;
    case ChainVerdict::PathTooLong:
        *error = "volume " + std::to_string(stop.number + 1) + ": The path of its next volume \"" +
                 join_path(local_folder(first_volume), name) + "\" is longer than " +
                 std::to_string(kLongestVolumePath) + " characters.";
        return false;
    default: break;
    }
    const std::string volume = "volume " + std::to_string(stop.number);
    // Missing and NotRegularFile concern the volume the chain could not step to, so they print
    // next_path(); the others print path(). A verdict with no case of its own is taken as lack of
    // memory, which puts *exit_code back to kExitFailure.
    switch (verdict) {
    case ChainVerdict::Missing:
        *error = volume + " '" + chain.next_path() + "' is missing or cannot be read";
        break;
    case ChainVerdict::NotRegularFile:
        *error = volume + " '" + chain.next_path() + "' is broken: it is not a regular file";
        break;
    case ChainVerdict::ReachedTwice:
        *error = volume + " '" + chain.path() +
                 "': It is reached a second time: the names of the volumes lead back to it.";
        break;
    case ChainVerdict::NameWithoutEnd:
        *error = volume + " '" + chain.path() + "' does not name the next volume";
        break;
    default:
        *error = "not enough memory to read '" + std::string(chain.path()) + "'";
        *exit_code = kExitFailure;
        break;
    }
    return false;
}

// Call this before another tracked file operation, which could replace last_error. The reason is
// added only to texts about a failed file operation; when it is empty, the colon is left out too.
std::string recovery_error_text(RecoveryError error, const std::string &path) {
    // The recovery work goes through tracked_file_ops(): the system's reason
    // of the failed operation is at hand.
    const std::string &reason = file_activity().last_error;
    const std::string why = reason.empty() ? "" : ": " + reason;
    switch (error) {
    case RecoveryError::None: return "";
    case RecoveryError::CannotOpen: return "cannot open '" + path + "'" + why;
    case RecoveryError::CannotRead: return "cannot read '" + path + "'" + why;
    case RecoveryError::CannotCreate: return "cannot create '" + path + "'" + why;
    case RecoveryError::CannotWrite: return "cannot write '" + path + "'" + why;
    case RecoveryError::Exists: return "'" + path + "' already exists; --force overwrites it";
    case RecoveryError::TooManySlices: return "the package has too many volumes for recovery files (at most 32768 blocks)";
    case RecoveryError::OutOfMemory: return "not enough memory for the recovery data";
    case RecoveryError::Cancelled: return "cancelled";
    case RecoveryError::NoRecoverySet: return "no recovery files for this package were found beside it";
    case RecoveryError::NotEnough: return "not enough recovery data";
    case RecoveryError::Singular: return "the recovery blocks at hand do not solve for the missing ones";
    case RecoveryError::RebuiltWrong: return "the rebuilt '" + path + "' does not match its checksum; nothing was replaced";
    case RecoveryError::CannotReplace:
        return "cannot move '" + path + "' aside to put the rebuilt volume in its place" + why;
    case RecoveryError::NoSetMatches:
        return "the recovery files naming '" + path +
               "' match none of the volumes there (their sizes and first 16 KiB): the volumes are of another "
               "package, or changed";
    case RecoveryError::SetsDisagree:
        return "two recovery sets beside the package describe '" + path +
               "' differently, and it matches one of them: it cannot be told which set is this package's; move the "
               "other set's files away";
    case RecoveryError::NameTaken:
        return "a recovery file would take the name of the volume '" + path +
               "'; nothing was written: choose another naming rule or extension";
    case RecoveryError::CannotRemove:
        return "cannot remove '" + path + "' of the recovery set that was replaced" + why;
    }
    return "recovery failed";
}

// Fills a CreateRequest from the volumes, runs it and lists what was written and removed. volumes
// must come from a find_package_volumes() call that succeeded, as a failed one can leave the names
// incomplete.
int make_recovery_files(const PackageVolumes &volumes, uint32_t percent, uint32_t files, bool overwrite, bool quiet,
                        TerminalHost *terminal) {
    RecoveryProgress progress;
    progress.terminal = terminal;
    progress.label = "recovery files";
    CreateRequest request;
    request.folder = volumes.folder;
    request.names = volumes.names;
    request.base_name = volumes.base_name;
    request.percent = percent;
    request.recovery_files = files;
    request.overwrite = overwrite;
    request.creator = "Created by morvanta-cli";
    request.watch = progress.watch();
    request.files = &tracked_file_ops();
    CreateOutcome out = create_recovery_files(request);
    // Taken back before any return, because the cancel flag lives in progress, which ends with
    // this function. The progress line is cleared before messages are printed.
    forward_interrupt_to(nullptr);
    progress_clear(terminal);
    if (out.error != RecoveryError::None) {
        print_error(recovery_error_text(out.error, out.path));
        // A refusal to overwrite counts like a cancel, and a request these volumes or names do not
        // allow counts as wrong usage: NameTaken gives kExitUsage, while CannotWrite gives
        // kExitFailure.
        return out.error == RecoveryError::Exists || out.error == RecoveryError::Cancelled     ? kExitCancelled
               : out.error == RecoveryError::TooManySlices || out.error == RecoveryError::NameTaken ? kExitUsage
                                                                                                    : kExitFailure;
    }
    if (!quiet) {
        std::printf("Recovery files: %s of %llu bytes for %s (%u%%), in %zu file%s:\n", blocks(out.recovery_slices).c_str(),
                    static_cast<unsigned long long>(out.slice_size), blocks(out.input_slices).c_str(), unsigned(percent),
                    out.written.size(), out.written.size() == 1 ? "" : "s");
        for (const std::string &path : out.written) std::printf("  %s\n", printable(path).c_str());
        for (const std::string &path : out.removed)
            std::printf("Removed '%s' of the recovery set it replaces\n", printable(path).c_str());
    }
    return kExitDone;
}

// Loads the set beside the volume and compares the volumes with it, leaving the results in *set
// and *check for the caller. Errors and damaged volumes are printed here; missing ones are left to
// the callers. A null files means the tracked table.
RecoveryVerdict check_against_recovery(const std::string &first_volume, TerminalHost *terminal, RecoverySet *set,
                                       SetCheck *check, const FileOps *files) {
    const FileOps &ops = files ? *files : tracked_file_ops();
    const std::string parts_folder = local_folder(first_volume), parts_name = local_file_name(first_volume);
    std::string folder = parts_folder.empty() ? "." : parts_folder, path;
    RecoveryError loaded = load_recovery_set(folder, parts_name, &ops, set, &path);
    if (loaded == RecoveryError::NoRecoverySet) return RecoveryVerdict::NoSet;
    if (loaded != RecoveryError::None) {
        print_error(recovery_error_text(loaded, path));
        // Among load errors only CannotRead counts as Failed. Others, such as SetsDisagree or
        // NoSetMatches, give Unsure: whether the volumes are right stays open.
        return loaded == RecoveryError::CannotRead ? RecoveryVerdict::Failed : RecoveryVerdict::Unsure;
    }
    RecoveryProgress progress;
    progress.terminal = terminal;
    progress.label = "recovery check";
    RecoveryError error = check_files(*set, folder, &ops, progress.watch(), check, &path);
    forward_interrupt_to(nullptr);
    progress_clear(terminal);
    if (error != RecoveryError::None) {
        print_error(recovery_error_text(error, path));
        return RecoveryVerdict::Failed;
    }
    for (size_t i = 0; i < set->files.size(); ++i) {
        // check->files runs parallel to set->files: the same index means the same volume.
        const FileCheck &f = check->files[i];
        if (f.status == FileCheck::Damaged)
            print_error("'" + join_path(folder, set->files[i].name) +
                        "' differs from its description in the recovery files: of another package, or changed, or "
                        "the recovery files are of an earlier version of the package");
    }
    // A volume whose description the set lacks is not held against the
    // package: the set is damaged there, the volume's own checks stand.
    for (const FileCheck &f : check->files)
        if (f.status == FileCheck::Missing || f.status == FileCheck::Damaged) return RecoveryVerdict::Differs;
    return RecoveryVerdict::AllMatch;
}

static size_t undescribed_volumes(const SetCheck &check) {
    size_t count = 0;
    for (const FileCheck &f : check.files) count += f.status == FileCheck::Unusable;
    return count;
}

// What is wrong with a damaged set, or nothing.
static std::string damaged_set_note(const RecoverySet &set, const SetCheck &check) {
    // Two damaged packets and one lost description give "damaged (2 damaged packets; the
    // description of 1 volume is lost: it stands on its own checks)".
    const size_t undescribed = undescribed_volumes(check);
    if (!undescribed && !set.bad_packets) return "";
    std::string note = "damaged (";
    if (set.bad_packets)
        note += std::to_string(set.bad_packets) + " damaged packet" + (set.bad_packets == 1 ? "" : "s");
    if (set.bad_packets && undescribed) note += "; ";
    if (undescribed)
        note += undescribed == 1 ? std::string("the description of 1 volume is lost: it stands on its own checks")
                                 : "the descriptions of " + std::to_string(undescribed) +
                                       " volumes are lost: they stand on their own checks";
    return note + ")";
}

// Turns the verdict into an exit code, kExitDone meaning that reading may go on. Failed adds no
// message, as the comparison has printed its error; Unsure leaves the switch for the closing
// message and counts as damaged.
int check_volumes_before_reading(const std::string &first_volume, TerminalHost *terminal) {
    RecoverySet set;
    SetCheck check;
    switch (check_against_recovery(first_volume, terminal, &set, &check)) {
    case RecoveryVerdict::NoSet:
    case RecoveryVerdict::AllMatch: return kExitDone;
    case RecoveryVerdict::Failed: return kExitFailure;
    case RecoveryVerdict::Unsure: break;
    case RecoveryVerdict::Differs: {
        // A missing volume is the weld's to ask for and report, as without a set.
        bool differs = false;
        for (const FileCheck &f : check.files) differs = differs || f.status == FileCheck::Damaged;
        if (!differs) return kExitDone;
        print_error("nothing was written: 'morvanta-cli verify' tells more; --ignore-recovery goes by the volumes' "
                    "own checks alone; 'morvanta-cli repair' rebuilds what the recovery files cover");
        return kExitDamaged;
    }
    }
    print_error("nothing was written: 'morvanta-cli verify' tells more, 'morvanta-cli repair' rebuilds what the "
                "recovery files cover");
    return kExitDamaged;
}

// damaged says whether the volumes failed their own checks; with the verdict it picks the line to
// print. quiet drops the lines about a match or a damaged set, but a difference is printed
// regardless. True means that there are no recovery files or that the comparison found no
// difference.
bool report_recovery_files(const std::string &first_volume, bool damaged, bool quiet, TerminalHost *terminal,
                           const FileOps *files) {
    RecoverySet set;
    SetCheck check;
    RecoveryVerdict verdict = check_against_recovery(first_volume, terminal, &set, &check, files);
    if (verdict == RecoveryVerdict::NoSet) return true;
    if (verdict == RecoveryVerdict::Unsure || verdict == RecoveryVerdict::Failed) return false;
    uint64_t input = 0;
    for (const Par2FileEntry &f : set.files) input += slices_of(f.length, set.slice_size);
    const std::string damaged_set = damaged_set_note(set, check);
    if (!quiet && !damaged_set.empty()) std::printf("Recovery files: %s\n", damaged_set.c_str());
    if (verdict == RecoveryVerdict::AllMatch) {
        const char *matches = undescribed_volumes(check) ? "every volume they describe matches them"
                                                         : "every volume matches them";
        // When volumes fail their own checks yet match the recovery files, repair is not offered:
        // the set shows nothing to rebuild.
        if (!quiet && damaged) std::printf("Recovery files: %s\n", matches);
        else if (!quiet)
            std::printf("Recovery files: %s; %s of recovery data for %s, 'morvanta-cli repair' "
                        "rebuilds up to that many\n",
                        matches, blocks(set.recovery.size()).c_str(), blocks(input).c_str());
    } else if (!damaged) {
        // Every volume passed its own checks: which side is right the set cannot tell.
        std::printf("Recovery files: %s differ from them, though every volume passes its own checks\n",
                    blocks(check.missing_slices).c_str());
    } else if (check.repairable(set)) {
        std::printf("Recovery files: %s missing or damaged, %s of recovery data: enough; run 'morvanta-cli repair'\n",
                    blocks(check.missing_slices).c_str(), blocks(set.recovery.size()).c_str());
    } else {
        std::printf("Recovery files: %s missing or damaged, %s of recovery data: not enough\n",
                    blocks(check.missing_slices).c_str(), blocks(set.recovery.size()).c_str());
    }
    std::fflush(stdout);
    if (verdict == RecoveryVerdict::Differs) {
        // Missing volumes alone do not bring up the hint: it is about volumes that are there and
        // differ.
        bool differs = false;
        for (const FileCheck &f : check.files) differs = differs || f.status == FileCheck::Damaged;
        if (differs && !damaged)
            print_error("every volume passes its own checks: --ignore-recovery goes by them alone; "
                        "'morvanta-cli repair --force' rebuilds the volumes that differ from the recovery files");
    }
    return verdict == RecoveryVerdict::AllMatch;
}

// Verifies the package by its own checks before recovery data is made from it, and prints the
// volumes at fault one by one. A password that is not null is used as it is; null sends an
// encrypted package to get_package_password().
int check_package_before_recovery(const std::string &first_volume, const std::string *password,
                                  const std::string &password_file, bool quiet, TerminalHost *terminal) {
    ReaderOptions options;
    options.first_volume = first_volume;
    options.quiet = quiet;
    WeldState state;
    int step = open_first_volume(options, ExistingFiles::Ask, terminal, &state);
    if (step == kStepOk && state.encrypted == 1) {
        if (password) state.password = *password;
        else step = get_package_password(password_file, &state);
    }
    if (step != kStepOk) return forward_interrupt_to(nullptr), step;
    terminal->engine_progress = false;
    std::vector<VolumeReport> reports;
    WeldResult code = verify_package(&state, &terminal->host, &reports);
    forward_interrupt_to(nullptr);
    progress_clear(terminal);
    if (code == WeldResult::Cancelled) {
        print_error("cancelled");
        return kExitCancelled;
    }
    if (code == WeldResult::Fatal) {
        print_error(describe_weld_fatal(state));
        return kExitFailure;
    }
    if (code == WeldResult::Done) return kExitDone;
    for (const VolumeReport &r : reports) {
        std::string name = "volume " + std::to_string(r.number) + " '" + r.path + "'";
        switch (r.status) {
        case VolumeStatus::Ok: break;
        case VolumeStatus::Missing: print_error(name + " is missing or cannot be opened"); break;
        case VolumeStatus::NotAVolume: print_error(name + " is not a volume of a Morvanta package"); break;
        case VolumeStatus::NotFirstVolume: print_error(name + " is not the first volume of a package"); break;
        case VolumeStatus::Broken: print_error(name + " " + broken_volume_words(r.problem)); break;
        case VolumeStatus::CrcMismatch:
            print_error(name + (state.encrypted == 1 ? " fails its checksum: it is damaged, or the password is wrong"
                                                     : " fails its checksum: it is damaged"));
            break;
        }
    }
    // The last report's number tells how far the chain came, 0 without reports. With 5 volumes and
    // a last report for volume 3, the message reads "the chain ends after volume 3 of 5".
    uint32_t reached = reports.empty() ? 0 : reports.back().number;
    if (code == WeldResult::VolumeLoadFailed && reached < state.volume_count)
        print_error("the chain ends after volume " + std::to_string(reached) + " of " + std::to_string(state.volume_count));
    print_error("no recovery files were written: recovery data made from a damaged package would protect the damage;"
                " 'morvanta-cli repair' rebuilds it from the recovery files it has");
    return kExitDamaged;
}

// Makes the recovery files right after a split. Each step runs only while code is kExitDone, so
// the first failure becomes the result and skips the rest. The package stays in place then, and
// the closing message says so.
int write_split_recovery(const SplitOptions &options, const SplitOutcome &outcome, TerminalHost *terminal) {
    const std::string first = join_path(options.settings.outputFolder, outcome.first_volume_name);
    PackageVolumes volumes;
    std::string error;
    int code = kExitDone, failed = kExitDone;
    if (!find_package_volumes(first, &volumes, &error, &failed)) {
        print_error(error + "; no recovery files were written");
        code = failed;
    }
    // The address of the split's password is never null, so an encrypted package is checked
    // without asking for one, and no password file is needed.
    if (code == kExitDone)
        code = check_package_before_recovery(first, &options.settings.password, "", options.quiet, terminal);
    if (code == kExitDone)
        code = make_recovery_files(volumes, options.recovery_percent, options.recovery_files,
                                   options.existing == ExistingFiles::Overwrite, options.quiet, terminal);
    if (code == kExitDone) return code;
    // The volumes are in place: a set of the package they replaced would
    // describe them wrongly, and a repair with it would roll them back.
    if (options.existing == ExistingFiles::Overwrite) remove_earlier_recovery_set(first, options.quiet);
    print_error("the package itself is complete: its " + std::to_string(outcome.volumes_written) + " volume" +
                (outcome.volumes_written == 1 ? "" : "s") + ", the first '" + first +
                "', are in place; no recovery files were written ('morvanta-cli recover-create' makes them)");
    return code;
}

}  // namespace morvanta
