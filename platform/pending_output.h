// An output file that appears whole or not at all: it is written into a
// temporary file beside its target, flushed to the disk and only then given
// the target's name, which replaces whatever is there (a file, or a link,
// which is never written through). Until then a file already at the target
// stays as it is; a failed, cancelled or ended run takes the temporary file
// away again. Fixed buffers only, so that the extractor stub can link it.
#pragma once

#include <atomic>

#include "platform/file.h"

namespace morvanta {

struct PendingOutput {
    FileHandle file = nullptr;      // open for writing while the output is pending
    char path[kTempPathSize] = {};  // the temporary file; empty when there is none
    // Set while path names the temporary file this run created, for a signal
    // handler that removes it on the way out (remove_pending_at_exit).
    std::atomic<int> live{0};
};

// Whether begin_output can make the temporary file for target: its folder
// leaves room for the temporary file's name (kTempFolderLimit). A front end
// asks before the work, so that a path too long is refused up front.
bool output_folder_fits(const char *target);

// Creates the temporary file in target's folder and opens it for writing.
// False when it cannot be made (nothing is left behind).
bool begin_output(const FileOps &files, PendingOutput *out, const char *target);

enum class CommitResult {
    Done,
    FlushFailed,   // its bytes could not be brought to the disk
    Taken,         // without replace, a file has appeared at target meanwhile; it stays
    RenameFailed,  // it cannot be given target's name
};

// Flushes and closes the temporary file and gives it target's name. With
// replace, a file or link at target is replaced; without, anything there
// makes it fail and stays. Anything but Done abandons the output.
CommitResult commit_output(const FileOps &files, PendingOutput *out, const char *target, bool replace);

// Closes and removes the temporary file, if there is one.
void abandon_output(const FileOps &files, PendingOutput *out);

// What an abrupt end may do from a signal handler: removes the temporary file
// of a pending output that is live (async-signal-safe on POSIX).
void remove_pending_in_signal(const PendingOutput *out);

}  // namespace morvanta
