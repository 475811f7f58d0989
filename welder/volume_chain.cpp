/*
 * Follows a package from volume to volume by the name stored at the end of each, to tell whether
 * an output file is one of them. output_is_volume drives the walk: a tail gives a name,
 * volume_path_beside makes it a path, and the next tail is read there. The guard comes after that
 * read because it needs the identity the read fills in.
 */
#include "welder/volume_chain.h"

#include "package/constants.h"
#include "package/volume_format.h"
#include "platform/local_path.h"

namespace morvanta {

bool volume_path_beside(const std::string &first_volume_path, const char *name, std::string *path,
                        std::string *reason) {
    // The name is outside input: anything but a bare file name is refused rather than followed.
    if (!is_bare_file_name(name)) {
        *reason = std::string("The next volume name \"") + name + "\" stored in it is not a plain file name.";
        return false;
    }
    *path = join_path(local_folder(first_volume_path), name);
    // The length is known only after joining, so *path is already set when this fails. A path of
    // exactly kMaxPath characters passes.
    if (kLocalPathsLimitedTo260 && path->size() > kMaxPath) {
        *reason = "The path of its next volume \"" + *path + "\" is longer than 260 characters.";
        return false;
    }
    return true;
}

const char VolumeChainGuard::kLoopReason[] =
    "It is reached a second time: the names of the volumes lead back to it.";

bool VolumeChainGuard::first_visit(const FileInfo &info, const std::string &path) {
    // Device and index make two paths to one file count as one visit. insert().second is false
    // when the entry was already there.
    if (info.identified) return files_.insert({info.device, info.index}).second;
    return paths_.insert(path).second;
}

bool read_volume_tail(const FileOps &files, const std::string &path, VolumeTail *tail) {
    *tail = VolumeTail();
    FileHandle file = files.open_read(path.c_str());
    if (!file) return false;
    // The identity is kept and the result is still true, so a caller can compare a pipe or device
    // without reading from it.
    if (files.inspect_open && files.inspect_open(file, &tail->info) && tail->info.kind != FileKind::Regular) {
        tail->regular_file = false;
        files.close(file);
        return true;
    }
    uint64_t size = 0;
    uint8_t bytes[kNameRecordSize + kTrailerSize];
    char name[kNameRecordSize];
    // The size test comes first because the unsigned subtraction would wrap on a shorter file.
    // With 263 bytes wanted, a 1000-byte file is read from offset 737, and a 200-byte one stays
    // unnamed.
    if (files.size(file, &size) && size >= sizeof bytes && files.seek(file, size - sizeof bytes) &&
        files.read(file, bytes, sizeof bytes) && read_name_record(bytes, sizeof bytes, name)) {
        tail->named = true;
        tail->next_name = name;
    }
    files.close(file);
    return true;
}

bool output_is_volume(const FileOps &files, const std::string &first_volume_path, const FileInfo &first_info,
                      uint32_t count, const FileInfo &output, std::string *volume_path) {
    *volume_path = first_volume_path;
    if (same_file(first_info, output)) return true;
    VolumeChainGuard guard;
    guard.first_visit(first_info, first_volume_path);
    VolumeTail first;
    if (is_last_volume(1, count) || !read_volume_tail(files, first_volume_path, &first) || !first.named) return false;
    std::string name = first.next_name, reason;
    for (uint32_t number = 2;; ++number) {
        VolumeTail tail;
        if (!volume_path_beside(first_volume_path, name.c_str(), volume_path, &reason) ||
            !read_volume_tail(files, *volume_path, &tail) || !guard.first_visit(tail.info, *volume_path))
            return false;
        // Compared before the stop conditions below, so the last volume, or one without a readable
        // name, is still recognised.
        if (same_file(tail.info, output)) return true;
        if (is_last_volume(number, count) || !tail.named || !tail.regular_file) return false;
        name = tail.next_name;
    }
}

}  // namespace morvanta
