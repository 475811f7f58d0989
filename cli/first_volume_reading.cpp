/*
 * Opens a volume, has its parts read and parses its header into a FirstVolume. Two outcomes are
 * kept apart: false with *error means the file could not be read, while true means *result holds a
 * verdict, which need not be Ok. Only an Ok verdict fills in the first bytes and the tail.
 */
#include "cli/first_volume_reading.h"

#include <cstring>

#include "cli/system_error.h"
#include "package/volume_chain.h"
#include "platform/file.h"

namespace morvanta {

bool read_first_volume(const std::string &path, HeaderDetail detail, FirstVolume *first, ParseResult *result,
                       std::string *error) {
    VolumeFile volume;
    // Frees the volume on each of the many returns below.
    struct Closer {
        VolumeFile *volume;
        ~Closer() { free_volume_file(volume); }
    } closer{&volume};
    const FileOps &files = native_file_ops();
    clear_system_error();
    VolumeOpen opened = open_volume_file(&volume, files, path.c_str(), nullptr);
    // A pipe or device counts as a verdict on the volume, not as a read error, so the caller gets
    // true.
    if (opened == VolumeOpen::NotRegularFile) {
        first->not_regular_file = true;
        return *result = ParseResult::Malformed, true;
    }
    if (opened != VolumeOpen::Opened) {
        *error = "cannot open '" + path + "': " +
                 (files.folder_exists(path.c_str()) ? std::string("it is a folder") : last_system_error());
        return false;
    }
    uint64_t size = 0;
    if (!files.size(volume.handle, &size)) {
        *error = "cannot read the size of '" + path + "': " + last_system_error();
        return false;
    }
    if (!measure_volume(&volume)) {
        *error = "'" + path + "' is too large (4 GiB or more)";
        return false;
    }
    if (!ready_volume_buffer(&volume)) {
        *error = "not enough memory to read '" + path + "'";
        return false;
    }
    // Declared after closer and therefore destroyed before it: the parts go first, then the
    // volume.
    struct Parts : FirstVolumeParts {
        Parts() : FirstVolumeParts() {}
        ~Parts() { free_first_volume_parts(this); }
    } parts;
    FirstVolumeRead read = read_first_volume_parts(&volume, false, &parts);
    if (read == FirstVolumeRead::ReadFailed) {
        *error = "cannot read '" + path + "': " + last_system_error();
        return false;
    }
    if (read == FirstVolumeRead::NoMemory) return *result = ParseResult::OutOfMemory, true;
    if (!parts.has_magic) return *result = ParseResult::NoMagic, true;
    // A magic at offset 0 has nothing in front of it and takes the short header; at any other
    // offset the full header is parsed, and only there does detail count.
    first->magic = parts.magic;
    *result = first->magic == 0 ? parse_short_header(parts.header, parts.header_size, &first->header)
                                : parse_full_header(parts.header, parts.header_size, detail, &first->header);
    if (*result != ParseResult::Ok) return true;
    first->header.data_offset = first->magic + kMagicLength + first->header.header_length;
    if (volume.size - first->header.data_offset < kTrailerSize) {
        free_package_header(&first->header);
        return *result = ParseResult::Malformed, true;
    }
    // With fewer than two bytes before the magic, start keeps its zeros.
    if (first->magic >= 2 && !read_volume_bytes(&volume, 0, first->start, 2)) {
        *error = "cannot read '" + path + "': " + last_system_error();
        return false;
    }
    std::memcpy(first->tail, parts.tail, sizeof first->tail);
    first->tail_count = parts.tail_count;
    return true;
}

}  // namespace morvanta
