// Where a window is about to write, looked at when the user starts the work,
// so that a plain mistake (a folder where a file is wanted, a name Windows
// keeps for a device, a folder that cannot be written) is told while the
// window stays, before anything is read or written. The work keeps its own
// checks for what changes meanwhile. Fixed buffers only, for the stub.
#pragma once

#include <cstddef>

#include "package/constants.h"
#include "platform/file.h"

namespace morvanta {

enum class PlaceProblem {
    None,
    TooLong,         // over 260 characters, or its folder leaves no room for the temporary file beside it
    NoFileName,      // a file is wanted and the path ends in a separator (or names "." or "..")
    IsFolder,        // a file is wanted and a folder is there
    IsFile,          // a folder is wanted and something else is there
    DeviceName,      // its name is one Windows opens as a device (NUL, COM1.log)
    DroppedEnding,   // its name ends in a dot or a space, which Windows drops
    FolderMissing,   // its folder and the folder above that are both missing
    NotWritable,     // nothing can be created in its folder; the system's error tells why
    NotReplaceable,  // the file there cannot be opened for writing; the system's error tells why
};

// The longest folder a file is written into: the temporary file the work
// writes first beside its target ("abc1234.TMP") must fit 260 characters too.
constexpr size_t kLongestOutputFolder = kMaxPath - 14;

// Reads the system's error code of the call that just failed (GetLastError,
// errno); the checks take it straight after that call.
using SystemErrorReader = unsigned long (*)();

// A file to be written at path. The file or folder the problem concerns goes
// to concerned[kMaxPath + 1]; with NotWritable and NotReplaceable the
// system's error code goes to *error when read_error is given. Nothing is
// left behind: a probe file made in the folder is removed again.
PlaceProblem check_output_file(const FileOps &files, const char *path, char concerned[kMaxPath + 1],
                               SystemErrorReader read_error = nullptr, unsigned long *error = nullptr);

// A folder to unpack into (it may be missing; one missing level is made by the work).
PlaceProblem check_output_folder(const FileOps &files, const char *folder, char concerned[kMaxPath + 1],
                                 SystemErrorReader read_error = nullptr, unsigned long *error = nullptr);

// The warning for a problem: the path concerned (shortened in the middle when
// long) and, for NotWritable and NotReplaceable, the system's reason.
constexpr size_t kPlaceTextSize = 2 * kMaxPath + 300;
void place_problem_text(PlaceProblem problem, const char *concerned, const char *system_reason,
                        char text[kPlaceTextSize]);

}  // namespace morvanta
