// Files as the engines use them: whole reads and writes, shared reading, and
// nothing but success or failure. Engines take a FileOps table, so tests can
// hand them one that fails on purpose.
#pragma once

#include <cstdint>

namespace morvanta {

using FileHandle = void *;

struct FileOps {
    FileHandle (*open_read)(const char *path);    // existing file, others may read it too
    FileHandle (*create_write)(const char *path);  // create or replace, others may read it
    FileHandle (*open_write)(const char *path);    // existing file, not truncated
    bool (*size)(FileHandle file, uint64_t *size);
    bool (*read)(FileHandle file, void *buffer, uint32_t count);         // all of count or false
    bool (*write)(FileHandle file, const void *buffer, uint32_t count);  // all of count or false
    bool (*seek)(FileHandle file, uint64_t offset);                      // from the start
    void (*close)(FileHandle file);
    bool (*remove)(const char *path);
    bool (*folder_exists)(const char *path);
    bool (*create_folder)(const char *path);  // one level
    // Creates a new, empty file of a unique name in folder: the first three
    // characters of prefix, a hexadecimal number and ".TMP" (GetTempFileNameA
    // on Windows); its path goes to path, which holds kTempPathSize bytes.
    bool (*create_temp)(const char *folder, const char *prefix, char *path);
};

constexpr unsigned kTempPathSize = 261;

// The operating system's files.
const FileOps &native_file_ops();

// Whether a file exists: it can be opened for reading (and is closed at once).
bool file_exists(const FileOps &ops, const char *path);

}  // namespace morvanta
