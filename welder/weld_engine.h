// The weld engine: rebuilds the split file from the chain of volumes that
// starts at a first volume. It has no user interface and no words: it
// reports codes with the file concerned, asks its questions through a Host by
// code, and hands a fatal condition back as a result (WeldResult::Fatal).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "package/constants.h"
#include "package/host.h"
#include "package/volume_chain.h"
#include "platform/file.h"
#include "platform/pending_output.h"

namespace morvanta {

// A volume that cannot be used: the verdict, the volume it concerns and, for a
// name record naming no plain file or a path too long, that name or path.
struct VolumeProblem {
    ChainVerdict verdict = ChainVerdict::Ok;
    std::string path;
    bool first = false;  // the volume is the first volume
    std::string detail;
};

// The fatal condition behind WeldResult::Fatal (or a load that failed with
// it): each front end ends the process, or the command, for it.
enum class WeldFatal { None, NoMemory, CannotRead };

struct WeldState {
    std::string first_volume_path;  // also the folder where the further volumes are looked for
    std::string output_path;
    // The user named output_path itself (typed it, chose it in a save
    // dialog): a link there is followed once, up front. Otherwise (a name
    // proposed beside the volumes or in a folder) a link there is replaced.
    bool output_named = false;
    // When set, the weld writes here (the standard output) instead of
    // output_path: no question, nothing created, nothing removed.
    FileHandle output_stream = nullptr;
    FileInfo first_volume_info;
    uint32_t first_volume_size = 0;
    bool first_loaded = false;
    uint32_t data_offset = 0;
    uint32_t volume_count = 0;
    int32_t encrypted = 0;
    char source_file_name[kMaxPath + 1] = {};
    std::string password;
    std::atomic<int> cancel{0};
    const FileOps *files = nullptr;  // null: the operating system's files

    // The output while it is written: a temporary file beside it, which a
    // fatal end or a signal handler removes.
    PendingOutput output_pending;

    // Set by weld_package, for the messages after it.
    std::string output_written;   // the file written: output_path, or where its link led
    uint64_t output_verified = 0;  // bytes of chunks that passed their check, written
    std::string output_volume;    // with WeldResult::OutputIsVolume: the volume output_path is
    // Set by the loaders, weld_package and verify_package: the volume that
    // could not be used (verdict Ok when none).
    VolumeProblem problem;
    // Set by the loaders, weld_package and verify_package when a fatal
    // condition ended them (no memory, a volume that opened but cannot be
    // read); None otherwise. The pending output is gone by then.
    WeldFatal fatal = WeldFatal::None;
};

// Reads the first volume's header at state->first_volume_path (the magic
// searched a window at a time, the header, the tail; never the chunk). True
// when it is a usable first volume; otherwise state->problem tells why, or
// state->fatal names the fatal condition that stopped the read.
bool load_first_volume(WeldState *state);

// What weld_package and verify_package come to; the file concerned is in the
// state beside it (problem, output_volume, output_written).
enum class WeldResult {
    Done = 0,
    Cancelled,
    CannotCreateOutput,
    WriteFailed,
    VolumeLoadFailed,  // state->problem names the volume and the verdict
    CannotCreateFolder,
    CrcFailed,
    OutputIsVolume,  // the output path is a volume of the package: nothing written
    // No file was at the output when the weld began, one is there now: it
    // stays, and the welded file is removed.
    OutputAppeared,
    // No memory, or a volume that opened but cannot be read (state->fatal):
    // the output is removed, and the front end ends the process.
    Fatal,
};

// Welds the chain into state->output_path and says how it ended. A link
// the user named (output_named) is followed once, up front; an output that is
// one of the package's volumes is refused before anything is opened for
// writing. The existing-file question goes to host->confirm
// (Question::ReplaceFile); the bytes written so far go to host->set_progress
// after every chunk. The output is written into a temporary file beside it
// (state->output_pending) and given its name only when the last chunk has
// passed its check: whatever else happens, nothing is left under the
// output's name and a file that was there stays as it was. Every volume, the
// first too, is read a piece at a time as its chunk is welded; a piece that
// cannot be read removes the temporary file and ends the weld with
// WeldResult::Fatal.
WeldResult weld_package(WeldState *state, const Host *host);

// What verify_package found for one volume.
enum class VolumeStatus {
    Ok,
    Missing,         // cannot be opened
    NotAVolume,      // no data-block magic
    NotFirstVolume,  // (the first volume only) a header that does not read
    Broken,          // a size, header, name record or path the format does not allow
    CrcMismatch,     // damaged, or the password is wrong
};

struct VolumeReport {
    uint32_t number = 0;  // 1 for the first volume
    std::string path;
    VolumeStatus status = VolumeStatus::Ok;
    VolumeProblem problem;  // with Missing, NotAVolume, NotFirstVolume and Broken
};

// The report's status for a verdict.
VolumeStatus volume_status(ChainVerdict verdict);

// Walks the chain from the loaded first volume exactly as weld_package does,
// writing nothing, and reports every volume it reaches in *reports. A CRC
// mismatch is reported and the walk goes on; a volume that cannot be used
// ends it. Returns WeldResult::Done when every volume is ok,
// WeldResult::VolumeLoadFailed when the walk could not reach the end, else
// WeldResult::CrcFailed when a chunk failed its check (or WeldResult::Cancelled,
// or WeldResult::Fatal with state->fatal).
WeldResult verify_package(WeldState *state, const Host *host, std::vector<VolumeReport> *reports);

}  // namespace morvanta
