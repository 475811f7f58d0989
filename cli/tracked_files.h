// The operating system's files, watched: the engines report a failure as a
// bare result code, so the tool remembers which file they last opened and
// why an operation failed, to name both in its messages. It also counts the
// bytes moved, for the progress line.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file.h"

namespace morvanta {

struct FileActivity {
    std::string last_read_path;     // the file last opened for reading (opened or not)
    std::string last_write_path;    // the file last created or opened for writing
    std::string last_data_path;     // the file whose bytes were read last
    std::string last_error;         // the system's reason of the last failed operation
    uint32_t files_read = 0;        // files opened for reading successfully
    uint64_t bytes_read = 0;
    uint64_t bytes_written = 0;
    // Called after every read and write (for the progress line); may be null.
    void (*on_transfer)(void *context) = nullptr;
    void *context = nullptr;
};

// One table for the whole process, over native_file_ops().
const FileOps &tracked_file_ops();
FileActivity &file_activity();

}  // namespace morvanta
