// Files as the engines use them: whole reads and writes, shared reading, and
// nothing but success or failure. Engines take a FileOps table, so tests can
// hand them one that fails on purpose.
#pragma once

#include <cstdint>
#include <string>

namespace morvanta {

using FileHandle = void *;

// Bytes of a file seen where they lie (a mapping of the file), read-only.
struct FileView {
    const uint8_t *bytes = nullptr;  // the bytes asked for
    void *base = nullptr;            // what the mapping started at; null: nothing to unmap
    uint64_t length = 0;             // the mapping's length
};

// What a path names, and which file it is: the same device (volume) and index
// (inode, or Windows' file index) is the same file, whatever its path.
enum class FileKind { Regular, Folder, Link, Pipe, Device, Socket, Other };  // Other: not known
struct FileInfo {
    FileKind kind = FileKind::Other;
    bool identified = false;  // device and index are known
    uint64_t device = 0;
    uint64_t index = 0;
};
inline bool same_file(const FileInfo &a, const FileInfo &b) {
    return a.identified && b.identified && a.device == b.device && a.index == b.index;
}

struct FileOps {
    // An existing file, others may read it too. Never waits: a named pipe
    // without a writer opens at once (readers that need a regular file tell
    // it by inspect_open before they read).
    FileHandle (*open_read)(const char *path);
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
    // What is at path, if anything: the link itself, or with follow_link what
    // it leads to. False when nothing is there. May be null (nothing known).
    bool (*inspect)(const char *path, bool follow_link, FileInfo *info);
    // The same for an open file. May be null.
    bool (*inspect_open)(FileHandle file, FileInfo *info);
    // Creates a new, empty file of a unique name in folder: the first three
    // characters of prefix, a hexadecimal number and ".TMP" (GetTempFileNameA
    // on Windows); its path goes to path, which holds kTempPathSize bytes.
    // owner_only: only its owner may read it (POSIX mode 0600), for data on
    // its way through a shared folder; otherwise it gets the access of any new
    // file there, as a file that is put in place for the user does. False,
    // with nothing made, for a folder longer than kTempFolderLimit.
    bool (*create_temp)(const char *folder, const char *prefix, bool owner_only, char *path);
    // Gives the file at from the name to (in the same folder, so that nothing
    // is copied). With replace, a file already at to is replaced; without it,
    // a file at to makes it fail and stays as it is.
    bool (*rename)(const char *from, const char *to, bool replace);
    // Cuts a file open for writing back to size bytes (a writer takes back
    // what it wrote last). May be null (nothing is cut).
    bool (*truncate)(FileHandle file, uint64_t size) = nullptr;
    // Brings what was written to a file open for writing to the disk (fsync,
    // FlushFileBuffers). May be null (nothing is flushed).
    bool (*flush)(FileHandle file) = nullptr;
    // Brings a folder's entries to the disk (POSIX: fsync on the folder).
    // May be null (Windows: a rename reaches the disk with the file system's log).
    bool (*flush_folder)(const char *path) = nullptr;
    // Opens a file to be read from its start to its end, whatever it is: as
    // open_read, but a named pipe waits for its writer, as every reader of a
    // pipe does. May be null (open_read).
    FileHandle (*open_stream)(const char *path) = nullptr;
    // Reads up to count bytes, fewer only at the end of the file (a pipe whose
    // writer has closed it); *done tells how many. False on a failure. May be
    // null (nothing can be read to its end).
    bool (*read_up_to)(FileHandle file, void *buffer, uint32_t count, uint32_t *done) = nullptr;
    // Shows count bytes at offset of a file open for reading without copying
    // them (POSIX: mmap, its pages read in up front). False where it cannot;
    // the caller then reads them. May be null (never).
    bool (*map_view)(FileHandle file, uint64_t offset, uint32_t count, FileView *view) = nullptr;
    // Gives back a view map_view made. May be null with map_view.
    void (*unmap_view)(FileView *view) = nullptr;
    // The bytes a folder's file system has free for this user. May be null
    // (not known).
    bool (*free_space)(const char *folder, uint64_t *bytes) = nullptr;
    // The longest file name a folder's file system takes, in bytes; 0 when
    // not known. May be null (not known).
    uint32_t (*longest_name)(const char *folder) = nullptr;
};

// A temporary file's path: GetTempFileNameA's limit on Windows; on POSIX one
// beside a target in a deep folder must fit too.
#ifdef _WIN32
constexpr unsigned kTempPathSize = 261;
#else
constexpr unsigned kTempPathSize = 4096;
#endif

// The longest folder create_temp makes a temporary file in: GetTempFileNameA
// takes at most MAX_PATH - 14 characters; on POSIX what leaves room for the
// name in kTempPathSize. A longer folder is refused before anything is made.
constexpr unsigned kTempFolderLimit = kTempPathSize - 1 - 14;
inline bool temp_folder_fits(const std::string &folder) { return folder.size() <= kTempFolderLimit; }

// The operating system's files.
const FileOps &native_file_ops();

// The table a caller handed in, or the operating system's when it gave none.
inline const FileOps &files_or_native(const FileOps *files) { return files ? *files : native_file_ops(); }

// Whether something other than a folder is at path, as the file system tells
// (a file that cannot be read exists all the same; so does a dangling link).
bool file_exists(const FileOps &ops, const char *path);

// Removes path only when it still names the regular file `written` (what a
// writer created there): never a device, a pipe, a link or another file.
bool remove_written_file(const FileOps &ops, const char *path, const FileInfo &written);

// Creates every missing folder level of path; true when it is a folder then.
bool create_folder_levels(const FileOps &ops, const std::string &path);

// Where a symbolic link at path leads (the file it names, followed up front);
// path itself when it is no link. Windows: path itself.
std::string resolve_symbolic_link(const std::string &path);

// The standard output as a file to write to (never closed by its writer).
FileHandle standard_output();
// The standard input as a file to read from (never closed by its reader).
FileHandle standard_input();

// Ends a read that waits for a pipe's bytes on another thread (Windows, from
// Vista on; a stop request runs on a thread of its own there): the read
// fails at once. Nothing where no read waits. POSIX: a stop signal ends it.
void end_waiting_read();

}  // namespace morvanta
