// The extraction engine of Headpiece: welds the package whose first volume is
// the extractor's own file, into the output file (plain mode) or into a
// temporary file that is then unpacked as a ZIP archive (ZIP mode). It has no
// user interface and no words: questions and progress go through a Host by
// code, results and fatal conditions come back as codes with the file
// concerned in the state. It keeps no std::string or other library
// containers, so that the stub stays small.
#pragma once

#include <atomic>
#include <cstdint>

#include "package/constants.h"
#include "package/host.h"
#include "package/volume_chain.h"
#include "package/volume_reader.h"
#include "platform/file.h"
#include "platform/pending_output.h"

namespace morvanta {

// Why an archive entry is not unpacked under its name.
// SameAsEarlier: an earlier file entry's name differs from it only in letter
// case, and Windows would take both for one file.
enum class EntryRefusal { None, LeadsOutside, DotsOnly, DeviceName, DroppedEnding, NotInCodePage, TooLong, SameAsEarlier };

// A fatal condition (ExtractResult::Fatal, or a load that failed with it):
// the temporary files are gone, and the front end ends the process.
enum class ExtractFatal {
    None,
    VolumeRefused,  // a volume that cannot be opened, and the user cancelled the floppy-disk question
    ImproperSize,   // a volume whose size cannot be told, or the own file changed since it was loaded
    NoMemory,       // no memory for a volume's buffer
    CannotRead,     // a volume that opened but cannot be read
};

struct ExtractorState {
    char own_folder[kMaxPath + 2] = {};  // ends with a separator; further volumes are here
    char own_file_name[kMaxPath + 1] = {};
    // What load_own_file keeps of the own file: its size, where its magic lies,
    // the header after it and the tail; the chunk is read as it is extracted.
    uint32_t own_size = 0;
    FirstVolumeParts own = {};
    uint32_t data_offset = 0;
    uint32_t volume_count = 0;
    uint32_t encrypted = 0;
    uint32_t auto_extract = 0;  // 0: plain mode, else ZIP mode
    char *password = nullptr;   // malloc'd; null counts as empty
    char extract_folder[kMaxPath + 1] = {};
    char output_file_name[kMaxPath + 1] = {};
    char temporary_folder[kMaxPath + 2] = {};
    std::atomic<int> cancel{0};
    const FileOps *files = nullptr;  // null: the operating system's files

    // The temporary file of a ZIP extraction while it exists: a fatal end
    // removes it too.
    char temporary_path[kTempPathSize] = {};
    FileHandle temporary_file = nullptr;
    // Plain mode's output while it is written: a temporary file beside it.
    PendingOutput output_pending;
    // The temporary file a ZIP entry is unpacked into beside its target.
    // Both are removed by a fatal end (end_extractor) and by the tool's
    // signal handling.
    PendingOutput entry_pending;

    // The file or folder a failure concerns: with ExtractResult::CannotCreateFolder
    // the folder that could not be made (or the file or link in its place),
    // with ExtractResult::CannotCreateOutput in ZIP mode the entry's file.
    char failed_path[kMaxPath + 1] = {};

    // With ExtractResult::CannotUnpack: the entry refused for its name (as
    // stored in the archive) and why; EntryRefusal::None for a broken archive.
    EntryRefusal entry_refusal = EntryRefusal::None;
    char refused_entry[kNameRecordSize] = {};

    // With ExtractResult::OutputIsVolume: the name of the volume the output file is.
    char output_volume[kNameRecordSize] = {};

    // With ExtractResult::BrokenVolume: what is wrong, the name of the volume it
    // concerns and, for a name record naming no plain file, that name.
    ChainVerdict volume_verdict = ChainVerdict::Ok;
    char problem_volume[kNameRecordSize] = {};
    char problem_detail[kNameRecordSize] = {};

    // Set when a fatal condition ended the work; None otherwise.
    ExtractFatal fatal = ExtractFatal::None;
};

void release_own_file(ExtractorState *state);
// Replaces the password; false when memory cannot be had (the old one is kept).
bool set_password(ExtractorState *state, const char *text);
void free_extractor_state(ExtractorState *state);

const FileOps &files_of(const ExtractorState *state);
bool cancel_seen(const ExtractorState *state, const Host *host);

// A fatal condition: removes the temporary files that exist and records it
// in state->fatal, for the front end to end the process.
void end_extractor(ExtractorState *state, ExtractFatal fatal);

// Opens the file `name` of the own folder, to be read in pieces. A file that
// cannot be opened brings up the floppy-disk question (host->retry,
// Question::InsertNextVolume) until it opens; Cancel, an unknown size and no
// memory for the buffer are fatal (Fatal, state->fatal). Not opened when the
// joined path is over 260 characters, or the file is no regular file (a
// pipe, a device), which would never end or never come. With info, tells
// which file was opened (unidentified where that is unknown).
enum class OwnFolderOpen { Opened, PathTooLong, NotRegularFile, Fatal };
OwnFolderOpen open_volume(ExtractorState *state, const Host *host, const char *name, VolumeFile *volume,
                          FileInfo *info = nullptr);

// Reads what the extractor keeps of its own file (the magic searched a window
// at a time, the header after it, the tail) into the state; open_volume's
// rules apply, and a failed read is fatal. False when the path is over 260
// characters or the file is no regular file, or with a fatal condition in
// state->fatal.
bool load_own_file(ExtractorState *state, const Host *host);

// What extract_package comes to; the file concerned is in the state beside
// it (failed_path, output_volume, problem_volume).
enum class ExtractResult {
    Done,
    Cancelled,
    CannotCreateOutput,
    WriteFailed,
    CannotCreateTemporary,
    TemporaryWriteFailed,
    CannotCreateFolder,
    CannotUnpack,
    NoMemory,
    CrcFailed,
    // A volume the format does not allow (no magic, too short, a name record
    // without end or naming no plain file, a path over 260 characters, a
    // volume reached a second time, a length of another package's): which
    // and why in volume_verdict, problem_volume and problem_detail.
    BrokenVolume,
    // The output file of plain mode is a volume of the package (named in
    // output_volume): nothing was asked, created or written.
    OutputIsVolume,
    // No file was at plain mode's output when the extraction began, one is
    // there now: it stays, and the extracted file is removed.
    OutputAppeared,
    // A fatal condition (state->fatal): the front end ends the process.
    Fatal,
};

// The worker's body: walks the chain and writes the output, or the temporary
// file and then its entries. The output and each entry are written into a
// temporary file beside their target and given its name only once whole and
// checked: whatever else happens, nothing is left under the target's name
// and a file that was there stays as it was. Every
// volume, the own file too, is read a piece at a time as its chunk is
// extracted; a piece that cannot be read is fatal (ExtractResult::Fatal).
ExtractResult extract_package(ExtractorState *state, const Host *host);

}  // namespace morvanta
