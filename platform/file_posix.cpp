#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cstdlib>

#include "platform/file.h"
#include "platform/local_path.h"

namespace morvanta {
namespace {

// Descriptors travel in the handle shifted by one, so that 0 stays "no file".
FileHandle to_handle(int fd) { return fd < 0 ? nullptr : reinterpret_cast<FileHandle>(intptr_t(fd) + 1); }
int to_fd(FileHandle file) { return int(reinterpret_cast<intptr_t>(file) - 1); }

// Opened without waiting (a named pipe would wait for a writer), then made to
// wait for the bytes it reads again.
int open_read_fd(const char *path, struct stat *st) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    int error = 0, flags = 0;
    if (fstat(fd, st) != 0) error = errno;
    else if (S_ISDIR(st->st_mode)) error = EISDIR;
    else if ((flags = fcntl(fd, F_GETFL)) < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error = errno;
    if (error == 0) return fd;
    ::close(fd);
    errno = error;
    return -1;
}

FileHandle open_read(const char *path) {
    struct stat st;
    return to_handle(open_read_fd(path, &st));
}

// A named pipe read to its end is opened the way `cat` opens it, waiting for
// a writer: the open returns at once when a writer is there or already
// waiting in its own open, so a writer that sends nothing and leaves still
// reads as the end. (A reader opened without waiting and then polling misses
// that writer: Linux reports the hang-up only for writers that opened after
// the reader.) Ctrl-C ends the wait with EINTR, as it ends any other.
FileHandle open_stream(const char *path) {
    struct stat st;
    if (::stat(path, &st) != 0 || !S_ISFIFO(st.st_mode)) return to_handle(open_read_fd(path, &st));
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    int error = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (error != 0) {
        ::close(fd);
        errno = error;
        return nullptr;
    }
    return to_handle(fd);
}

FileHandle create_write(const char *path) {
    return to_handle(::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

// Files opened by open_write are outputs that are flushed when whole (a
// pending output) or patched in place: their bytes are sent to the disk a
// stretch at a time while the rest is written, so that the flush at the end
// waits for the last stretch only, not for the whole file.
constexpr off_t kWriteBehind = 8 * 1024 * 1024;
constexpr int kWriteBehindFiles = 1024;  // descriptors above this are written as any other
std::atomic<bool> g_write_behind[kWriteBehindFiles];

FileHandle open_write(const char *path) {
    int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd >= 0 && fd < kWriteBehindFiles) g_write_behind[fd].store(true, std::memory_order_relaxed);
    return to_handle(fd);
}

// Starts the writing of every whole stretch that the write just ended
// completed; it does not wait for the disk. Nothing happens where the file
// system cannot (a pipe, a device, tmpfs).
void write_behind(int fd, uint32_t count) {
#ifdef __linux__
    if (fd < 0 || fd >= kWriteBehindFiles || !g_write_behind[fd].load(std::memory_order_relaxed)) return;
    const off_t end = lseek(fd, 0, SEEK_CUR);
    if (end < 0) return;
    const off_t done = end / kWriteBehind * kWriteBehind;
    if (done == 0 || end - off_t(count) >= done) return;  // no stretch was completed
    sync_file_range(fd, done - kWriteBehind, kWriteBehind, SYNC_FILE_RANGE_WRITE);
#else
    (void)fd;
    (void)count;
#endif
}

bool size(FileHandle file, uint64_t *out) {
    struct stat st;
    if (fstat(to_fd(file), &st) != 0) return false;
    *out = uint64_t(st.st_size);
    return true;
}

bool read_all(FileHandle file, void *buffer, uint32_t count) {
    char *p = static_cast<char *>(buffer);
    while (count) {
        ssize_t n = ::read(to_fd(file), p, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n, count -= uint32_t(n);
    }
    return true;
}

bool read_up_to(FileHandle file, void *buffer, uint32_t count, uint32_t *done) {
    char *p = static_cast<char *>(buffer);
    *done = 0;
    while (*done < count) {
        ssize_t n = ::read(to_fd(file), p + *done, count - *done);
        // A stop signal (the tool's handlers restart nothing) ends a wait
        // for bytes that may never come: the reader is asked to stop.
        if (n < 0) return false;
        if (n == 0) break;
        *done += uint32_t(n);
    }
    return true;
}

bool write_all(FileHandle file, const void *buffer, uint32_t count) {
    const char *p = static_cast<const char *>(buffer);
    const uint32_t whole = count;
    while (count) {
        ssize_t n = ::write(to_fd(file), p, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n, count -= uint32_t(n);
    }
    write_behind(to_fd(file), whole);
    return true;
}

bool map_view(FileHandle file, uint64_t offset, uint32_t count, FileView *view) {
    *view = FileView();
    if (count == 0) return false;
    static const uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
    const uint64_t start = offset / page * page;
    const uint64_t length = offset - start + count;
    if (length > SIZE_MAX || start > uint64_t(INT64_MAX) || uint64_t(off_t(start)) != start) return false;
    int flags = MAP_SHARED;
#ifdef MAP_POPULATE
    flags |= MAP_POPULATE;  // the pages in one go, not a fault each
#endif
    void *base = mmap(nullptr, size_t(length), PROT_READ, flags, to_fd(file), off_t(start));
    if (base == MAP_FAILED) return false;
    view->base = base;
    view->length = length;
    view->bytes = static_cast<const uint8_t *>(base) + (offset - start);
    return true;
}

void unmap_view(FileView *view) {
    if (view->base) munmap(view->base, size_t(view->length));
    *view = FileView();
}

bool seek(FileHandle file, uint64_t offset) { return lseek(to_fd(file), off_t(offset), SEEK_SET) >= 0; }
bool truncate_file(FileHandle file, uint64_t size) {
    return ftruncate(to_fd(file), off_t(size)) == 0 && seek(file, size);
}
void close_file(FileHandle file) {
    const int fd = to_fd(file);
    if (fd >= 0 && fd < kWriteBehindFiles) g_write_behind[fd].store(false, std::memory_order_relaxed);
    ::close(fd);
}
bool flush_file(FileHandle file) {
    while (::fsync(to_fd(file)) != 0)
        if (errno != EINTR) return false;
    return true;
}
bool flush_folder(const char *path) {
    int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
bool remove_file(const char *path) { return ::unlink(path) == 0; }

bool folder_exists(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool create_folder(const char *path) { return ::mkdir(path, 0777) == 0; }

// As GetTempFileNameA makes them: up to three characters of the prefix, four
// hexadecimal digits, ".TMP"; the first number whose file does not exist yet.
bool create_temp(const char *folder, const char *prefix, bool owner_only, char *path) {
    if (std::strlen(folder) > kTempFolderLimit) {
        errno = ENAMETOOLONG;
        return false;
    }
    char start[4] = {};
    for (int i = 0; i < 3 && prefix[i]; ++i) start[i] = prefix[i];
    // Each call goes on from the number after the last one tried, so that a
    // run that makes many temporary files in one folder (a split's volumes)
    // does not try every number it took before again.
    static const unsigned first = unsigned(getpid()) ^ unsigned(time(nullptr));
    static std::atomic<unsigned> tried{0};
    for (unsigned n = 0; n < 0x10000; ++n) {
        unsigned number = (first + tried.fetch_add(1, std::memory_order_relaxed)) & 0xFFFF;
        if (number == 0) continue;
        size_t length = std::strlen(folder);
        const char *separator = length && folder[length - 1] == '/' ? "" : "/";
        int made = std::snprintf(path, kTempPathSize, "%s%s%s%X.TMP", folder, separator, start, number);
        if (made < 0 || unsigned(made) >= kTempPathSize) return false;
        int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, owner_only ? 0600 : 0666);
        if (fd >= 0) return ::close(fd), true;
        if (errno != EEXIST) return false;
    }
    return false;
}

bool rename_file(const char *from, const char *to, bool replace) {
    if (replace) return ::rename(from, to) == 0;
    // A new link fails on a name that is taken, where rename would replace it.
    if (::link(from, to) == 0) {
        if (::unlink(from) == 0) return true;
        ::unlink(to);  // the file keeps its one name
        return false;
    }
    if (errno == EEXIST) return false;
    // A file system without hard links: the name is checked, then taken.
    struct stat st;
    return ::lstat(to, &st) != 0 && errno == ENOENT && ::rename(from, to) == 0;
}

void describe(const struct stat &st, FileInfo *info) {
    info->kind = S_ISREG(st.st_mode)                           ? FileKind::Regular
                 : S_ISDIR(st.st_mode)                         ? FileKind::Folder
                 : S_ISLNK(st.st_mode)                         ? FileKind::Link
                 : S_ISFIFO(st.st_mode)                        ? FileKind::Pipe
                 : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? FileKind::Device
                 : S_ISSOCK(st.st_mode)                        ? FileKind::Socket
                                                               : FileKind::Other;
    info->identified = true;
    info->device = uint64_t(st.st_dev);
    info->index = uint64_t(st.st_ino);
}

bool inspect(const char *path, bool follow_link, FileInfo *info) {
    struct stat st;
    if ((follow_link ? ::stat(path, &st) : ::lstat(path, &st)) != 0) return false;
    describe(st, info);
    return true;
}

bool inspect_open(FileHandle file, FileInfo *info) {
    struct stat st;
    if (fstat(to_fd(file), &st) != 0) return false;
    describe(st, info);
    return true;
}

bool free_space(const char *folder, uint64_t *bytes) {
    struct statvfs fs;
    if (::statvfs(folder, &fs) != 0) return false;
    *bytes = uint64_t(fs.f_bavail) * uint64_t(fs.f_frsize);
    return true;
}

uint32_t longest_name(const char *folder) {
    long limit = ::pathconf(folder, _PC_NAME_MAX);
    return limit > 0 && limit < 0x10000 ? uint32_t(limit) : 0;
}

const FileOps kOps = {open_read, create_write, open_write, size,          read_all,      write_all, seek,
                      close_file, remove_file, folder_exists, create_folder, inspect, inspect_open,
                      create_temp,     rename_file, truncate_file, flush_file, flush_folder, open_stream,
                      read_up_to, map_view,   unmap_view, free_space, longest_name};

}  // namespace

const FileOps &native_file_ops() { return kOps; }

std::string resolve_symbolic_link(const std::string &path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    if (char *real = ::realpath(path.c_str(), nullptr)) {
        std::string target = real;
        std::free(real);
        return target;
    }
    // A link to a file not there yet: the file it names, beside the link when relative.
    std::string target(size_t(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
    ssize_t n = ::readlink(path.c_str(), &target[0], target.size());
    if (n <= 0) return path;
    target.resize(size_t(n));
    if (target[0] == '/') return target;
    return join_path(local_folder(path), target);
}

FileHandle standard_output() { return to_handle(1); }
FileHandle standard_input() { return to_handle(0); }

}  // namespace morvanta
