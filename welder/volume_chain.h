// What every walk along a package's chain of volumes needs besides reading
// chunks: where a named volume lies, a guard against chains that loop, and
// the check that a path to be written is none of the package's volumes. The
// weld engine, verify and info use them; so can any other reader of chains.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "platform/file.h"

namespace morvanta {

// The path of the volume a name record names: beside the first volume, and
// only there. False with a one-sentence reason when the name is no bare file
// name, or the path is longer than Windows allows.
bool volume_path_beside(const std::string &first_volume_path, const char *name, std::string *path,
                        std::string *reason);

// Remembers the volumes a walk has reached, by file identity (by path where
// the file system cannot tell files apart).
class VolumeChainGuard {
public:
    // False when this volume was reached before: the chain loops back to it.
    bool first_visit(const FileInfo &info, const std::string &path);
    static const char kLoopReason[];  // the reason to name the repeated volume with

private:
    std::set<std::pair<uint64_t, uint64_t>> files_;
    std::set<std::string> paths_;
};

// A volume known by its last 263 bytes: its identity and the name its record
// holds. Reads nothing else. False when the file cannot be opened.
struct VolumeTail {
    FileInfo info;
    bool regular_file = true;  // false: a pipe or a device, a broken volume (nothing is read)
    bool named = false;  // next_name holds the record's name
    std::string next_name;
};
bool read_volume_tail(const FileOps &files, const std::string &path, VolumeTail *tail);

// Whether `output` is a volume of the package whose first volume is given:
// the chain is walked by the volumes' tails, the first volume's too, as far
// as it can be followed (at most `count` volumes, never around a loop).
// *volume_path names the volume it is.
bool output_is_volume(const FileOps &files, const std::string &first_volume_path, const FileInfo &first_info,
                      uint32_t count, const FileInfo &output, std::string *volume_path);

}  // namespace morvanta
