#include "cli/first_volume_reading.h"

#include <cstdlib>

#include "cli/system_error.h"
#include "platform/file.h"

namespace morvanta {

bool read_first_volume(const std::string &path, HeaderDetail detail, FirstVolume *first, ParseResult *result,
                       std::string *error) {
    VolumeFile volume;
    struct Closer {
        VolumeFile *volume;
        ~Closer() { free_volume_file(volume); }
    } closer{&volume};
    const FileOps &files = native_file_ops();
    clear_system_error();
    VolumeOpen opened = open_volume_file(&volume, files, path.c_str(), nullptr);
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
    auto read_failed = [&] {
        *error = "cannot read '" + path + "': " + last_system_error();
        return false;
    };
    VolumeSearch found = find_volume_magic(&volume, &first->magic);
    if (found == VolumeSearch::ReadFailed) return read_failed();
    if (found == VolumeSearch::NotFound) return *result = ParseResult::NoMagic, true;
    uint8_t *bytes = nullptr;
    uint32_t count = 0;
    HeaderRead read = read_volume_header(&volume, first->magic, first->magic != 0, &bytes, &count);
    if (read == HeaderRead::OutOfMemory) return *result = ParseResult::OutOfMemory, true;
    if (read == HeaderRead::ReadFailed) return read_failed();
    *result = first->magic == 0 ? parse_short_header(bytes, count, &first->header)
                                : parse_full_header(bytes, count, detail, &first->header);
    std::free(bytes);
    if (*result != ParseResult::Ok) return true;
    first->header.data_offset = first->magic + kMagicLength + first->header.header_length;
    if (volume.size - first->header.data_offset < kTrailerSize) {
        free_package_header(&first->header);
        return *result = ParseResult::Malformed, true;
    }
    if (first->magic >= 2 && !read_volume_bytes(&volume, 0, first->start, 2)) return read_failed();
    if (!read_volume_tail_bytes(&volume, first->tail, &first->tail_count)) return read_failed();
    return true;
}

}  // namespace morvanta
