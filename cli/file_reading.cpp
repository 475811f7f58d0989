/*
 * Loads a file into a vector in steps that each need the one before: open, size, allocate, read.
 */
#include "cli/file_reading.h"

#include <exception>

#include "cli/system_error.h"
#include "platform/file.h"

namespace morvanta {

bool read_whole_file(const std::string &path, std::vector<uint8_t> *bytes, std::string *error) {
    const FileOps &files = native_file_ops();
    clear_system_error();
    FileHandle file = files.open_read(path.c_str());
    if (!file) {
        *error = "cannot open '" + path + "': " +
                 (files.folder_exists(path.c_str()) ? std::string("it is a folder") : last_system_error());
        return false;
    }
    uint64_t size = 0;
    bool ok = files.size(file, &size);
    // From here on failures only clear ok, so that the close below is reached on every path. A
    // size of exactly 4294967295 passes and still fits the 32-bit length that the read takes.
    if (!ok) *error = "cannot read the size of '" + path + "': " + last_system_error();
    else if (size > UINT32_MAX) ok = false, *error = "'" + path + "' is too large (4 GiB or more)";
    if (ok) {
        try {
            bytes->resize(size_t(size));
        } catch (const std::exception &) {
            ok = false, *error = "not enough memory to read '" + path + "'";
        }
    }
    // An empty file succeeds without a read.
    if (ok && size && !files.read(file, bytes->data(), uint32_t(size))) {
        ok = false, *error = "cannot read '" + path + "': " + last_system_error();
    }
    files.close(file);
    return ok;
}

}  // namespace morvanta
