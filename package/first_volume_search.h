// Which first volume a package given by any of its volumes starts at: the
// files beside the given volume are known by their tails only (those whose
// size fits), the chain of their name records is followed backwards to where
// it starts, and only a start is read as a first volume. The tool takes any
// volume with it; the windows take first volumes only. Results are codes with
// the paths concerned; the front end words them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"

namespace morvanta {

enum class FirstVolumeSearch {
    Given,        // the given file reads as a first volume, or as no volume at all: it is taken as it is
    Found,        // first: the first volume of the package the given volume belongs to
    NotFound,     // a volume, but no first volume beside it leads to it
    TwoPackages,  // first and other: first volumes of two packages whose chains both lead to it
    NoMemory,
};

struct FirstVolumeFinding {
    FirstVolumeSearch result = FirstVolumeSearch::Given;
    std::string first;    // Found, TwoPackages: a first volume's path
    std::string other;    // TwoPackages: the other first volume's path
    uint32_t number = 0;  // Found: the given volume's number in its package (the first is 1)
};

// Whether the file at path reads as a first volume (magic, header in the
// form its place tells, room for the trailer); its volume count (0 counts as
// 1) to *count. Nothing but the header window and the tail is read.
enum class FirstVolumeCheck { IsFirst, NotFirst, NotAVolume, Unreadable, NoMemory };
FirstVolumeCheck check_first_volume(const FileOps &files, const char *path, uint32_t *count);

// given: the path the user named; names_beside: the names of the files in
// its folder (as the folder lists them, the given one among them or not).
FirstVolumeFinding find_first_volume(const FileOps &files, const std::string &given,
                                     const std::vector<std::string> &names_beside);

}  // namespace morvanta
