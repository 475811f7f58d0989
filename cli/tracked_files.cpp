/*
 * Wraps the native file operations in a FileOps table that also records what happened in one
 * FileActivity: paths last used, the last error, and bytes moved. Where a wrapper reports
 * failures, it clears the system error, makes the call and notes the reason at once, before
 * another call can change it. The record and the path table are shared by all callers without a
 * lock.
 */
#include "cli/tracked_files.h"

#include <map>

#include "cli/system_error.h"

namespace morvanta {
namespace {

FileActivity g_activity;
// Lets a read, which gets only a handle, name its file. An entry lives from track_open to close;
// files opened for writing have none.
std::map<FileHandle, std::string> g_read_paths;  // the files open for reading

const FileOps &os() { return native_file_ops(); }

void note_failure() { g_activity.last_error = last_system_error(); }

// Called after the byte counts are updated, so the callback sees the new totals. The callback is
// optional.
void note_transfer() {
    if (g_activity.on_transfer) g_activity.on_transfer(g_activity.context);
}

// Opens path for reading with `open`, as the file read last.
FileHandle track_open(const char *path, FileHandle (*open)(const char *)) {
    // Set before the attempt, so that a failed open still names its file.
    g_activity.last_read_path = path;
    clear_system_error();
    FileHandle file = open(path);
    if (!file) {
        note_failure();
    } else {
        ++g_activity.files_read;
        g_read_paths[file] = path;
    }
    return file;
}

FileHandle open_read(const char *path) { return track_open(path, os().open_read); }

FileHandle open_stream(const char *path) {
    // open_stream may be absent from the native table; an ordinary open then takes its place.
    return track_open(path, os().open_stream ? os().open_stream : os().open_read);
}

FileHandle create_write(const char *path) {
    g_activity.last_write_path = path;
    clear_system_error();
    FileHandle file = os().create_write(path);
    if (!file) note_failure();
    return file;
}

FileHandle open_write(const char *path) {
    g_activity.last_write_path = path;
    clear_system_error();
    FileHandle file = os().open_write(path);
    if (!file) note_failure();
    return file;
}

bool size(FileHandle file, uint64_t *out) {
    clear_system_error();
    bool ok = os().size(file, out);
    if (!ok) note_failure();
    return ok;
}

bool read(FileHandle file, void *buffer, uint32_t count) {
    clear_system_error();
    bool ok = os().read(file, buffer, count);
    // last_data_path follows the data, not the opening: with A then B opened, a read from A leaves
    // last_read_path at B and sets last_data_path to A. It is set for a failed read too, so that
    // the error can be tied to its file.
    auto open = g_read_paths.find(file);
    if (open != g_read_paths.end()) g_activity.last_data_path = open->second;
    if (!ok) note_failure();
    else g_activity.bytes_read += count, note_transfer();
    return ok;
}

bool read_up_to(FileHandle file, void *buffer, uint32_t count, uint32_t *done) {
    clear_system_error();
    bool ok = os().read_up_to(file, buffer, count, done);
    auto open = g_read_paths.find(file);
    if (open != g_read_paths.end()) g_activity.last_data_path = open->second;
    // Counts what arrived, not what was asked for: 100 bytes from a request for 4096 add 100.
    if (!ok) note_failure();
    else g_activity.bytes_read += *done, note_transfer();
    return ok;
}

bool write(FileHandle file, const void *buffer, uint32_t count) {
    clear_system_error();
    bool ok = os().write(file, buffer, count);
    if (!ok) note_failure();
    else g_activity.bytes_written += count, note_transfer();
    return ok;
}

bool seek(FileHandle file, uint64_t offset) {
    clear_system_error();
    bool ok = os().seek(file, offset);
    if (!ok) note_failure();
    return ok;
}

void close(FileHandle file) {
    // The system may give the same handle value to a later file, which must not inherit this path.
    g_read_paths.erase(file);
    os().close(file);
}

// Records nothing, so a failed removal leaves the earlier last_error in place.
bool remove(const char *path) { return os().remove(path); }

bool folder_exists(const char *path) { return os().folder_exists(path); }

bool create_folder(const char *path) {
    clear_system_error();
    bool ok = os().create_folder(path);
    if (!ok) note_failure();
    return ok;
}

bool create_temp(const char *folder, const char *prefix, bool owner_only, char *path) {
    clear_system_error();
    bool ok = os().create_temp(folder, prefix, owner_only, path);
    if (!ok) note_failure();
    return ok;
}

bool rename_file(const char *from, const char *to, bool replace) {
    clear_system_error();
    bool ok = os().rename(from, to, replace);
    if (!ok) note_failure();
    return ok;
}

bool flush(FileHandle file) {
    clear_system_error();
    // A platform without flush counts as success, since there is nothing to carry out.
    bool ok = !os().flush || os().flush(file);
    if (!ok) note_failure();
    return ok;
}
bool flush_folder(const char *path) { return !os().flush_folder || os().flush_folder(path); }

bool inspect(const char *path, bool follow_link, FileInfo *info) { return os().inspect(path, follow_link, info); }
// Unlike flush, a missing truncate is a failure: the caller must not believe that the size
// changed.
bool truncate_file(FileHandle file, uint64_t size) { return os().truncate && os().truncate(file, size); }
bool inspect_open(FileHandle file, FileInfo *info) { return os().inspect_open(file, info); }

// A view counts as a read of its bytes; one that cannot be had is no failure
// (the engine reads the bytes instead).
bool map_view(FileHandle file, uint64_t offset, uint32_t count, FileView *view) {
    if (!os().map_view || !os().map_view(file, offset, count, view)) return false;
    auto open = g_read_paths.find(file);
    if (open != g_read_paths.end()) g_activity.last_data_path = open->second;
    g_activity.bytes_read += count, note_transfer();
    return true;
}
// Called without testing for the operation, so it is only for a view that map_view has delivered.
void unmap_view(FileView *view) { os().unmap_view(view); }
bool free_space(const char *folder, uint64_t *bytes) { return os().free_space && os().free_space(folder, bytes); }
// Returns 0 when the platform has no such operation.
uint32_t longest_name(const char *folder) { return os().longest_name ? os().longest_name(folder) : 0; }

// The entries are matched to FileOps by position. Several share a signature, such as open_read,
// open_write and open_stream, so swapping two of them would still compile and call the wrong
// operation.
const FileOps kTracked = {open_read, create_write,  open_write, size,    read,        write, seek,
                          close,     remove,        folder_exists, create_folder, inspect, inspect_open,
                          create_temp, rename_file, truncate_file, flush, flush_folder, open_stream, read_up_to,
                          map_view,  unmap_view, free_space, longest_name};

}  // namespace

const FileOps &tracked_file_ops() { return kTracked; }
// Hands out the shared record itself, so a change made through it, such as setting on_transfer,
// takes effect for the next operation.
FileActivity &file_activity() { return g_activity; }

}  // namespace morvanta
