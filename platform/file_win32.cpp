/*
 * Implements the file operations with Win32 ANSI calls and gives them out as one table through
 * native_file_ops. A FileHandle here is the HANDLE itself, with INVALID_HANDLE_VALUE turned into
 * null so that one test finds a failed open. read_up_to records its thread in g_waiting_reader for
 * as long as it reads, and end_waiting_read uses that record to cancel a read that is blocked. The
 * record has room for one thread, so such reads must not overlap.
 */
#include <windows.h>

#include <cstring>

#include "platform/file.h"
#include "platform/stack_guard_win32.h"

namespace morvanta {
namespace {

FileHandle handle_or_null(HANDLE h) { return h == INVALID_HANDLE_VALUE ? nullptr : h; }

FileHandle open_read(const char *path) {
    return handle_or_null(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
}

FileHandle create_write(const char *path) {
    return handle_or_null(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
}

// OPEN_EXISTING keeps the bytes already there and fails when there is no file, where create_write
// empties or creates it.
FileHandle open_write(const char *path) {
    return handle_or_null(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool size(FileHandle file, uint64_t *out) {
    DWORD high = 0;
    DWORD low = GetFileSize(file, &high);
    // 0xFFFFFFFF is also the low half of a real size, such as 0x1FFFFFFFF, so the last error
    // decides.
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
    *out = (uint64_t(high) << 32) | low;
    return true;
}

bool read_all(FileHandle file, void *buffer, uint32_t count) {
    char *p = static_cast<char *>(buffer);
    while (count) {
        DWORD done = 0;
        // At the end of a file ReadFile succeeds with 0 bytes; here that is a failure, because the
        // caller asked for exactly count bytes.
        if (!ReadFile(file, p, count, &done, nullptr) || done == 0) return false;
        p += done, count -= done;
    }
    return true;
}

// The thread that reads to a source's end, while it does (0: none): the one
// whose wait end_waiting_read ends.
volatile LONG g_waiting_reader = 0;

// A pipe whose writer has closed it fails with ERROR_BROKEN_PIPE: its end.
bool read_to_end(FileHandle file, char *p, uint32_t count, uint32_t *done) {
    while (*done < count) {
        DWORD got = 0;
        // A read cancelled by end_waiting_read fails with a different error, so it returns false
        // and is not taken for the end.
        if (!ReadFile(file, p + *done, count - *done, &got, nullptr)) return GetLastError() == ERROR_BROKEN_PIPE;
        if (got == 0) break;
        *done += got;
    }
    return true;
}

bool read_up_to(FileHandle file, void *buffer, uint32_t count, uint32_t *done) {
    *done = 0;
    // Set before the first read and cleared after the last, so a cancel outside that span finds 0
    // and does nothing.
    InterlockedExchange(&g_waiting_reader, LONG(GetCurrentThreadId()));
    bool ok = read_to_end(file, static_cast<char *>(buffer), count, done);
    InterlockedExchange(&g_waiting_reader, 0);
    return ok;
}

bool write_all(FileHandle file, const void *buffer, uint32_t count) {
    const char *p = static_cast<const char *>(buffer);
    while (count) {
        DWORD done = 0;
        // A write may take only part of the bytes, so the loop goes on from there; no progress
        // counts as failure, or it would never end.
        if (!WriteFile(file, p, count, &done, nullptr) || done == 0) return false;
        p += done, count -= done;
    }
    return true;
}

bool seek(FileHandle file, uint64_t offset) {
    // Offset 0x180000000 splits into high 1 and low 0x80000000. The low half looks negative as a
    // LONG, but with a high half passed the two are read as one 64-bit value.
    LONG high = LONG(offset >> 32);
    DWORD low = SetFilePointer(file, LONG(uint32_t(offset)), &high, FILE_BEGIN);
    return !(low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
}

void close_file(FileHandle file) { CloseHandle(file); }
bool remove_file(const char *path) { return DeleteFileA(path) != 0; }

// SetEndOfFile cuts or extends the file at the current position, hence the seek first; the
// position is then the new end.
bool truncate_file(FileHandle file, uint64_t size) { return seek(file, size) && SetEndOfFile(file); }
bool flush_file(FileHandle file) { return FlushFileBuffers(file) != 0; }

bool folder_exists(const char *path) {
    DWORD attributes = GetFileAttributesA(path);
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
    // pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool create_folder(const char *path) { return CreateDirectoryA(path, nullptr) != 0; }

// GetTempFileNameA takes a folder of at most MAX_PATH - 14 characters and
// writes up to MAX_PATH characters: the folder, a separator, up to three
// characters of the prefix, four hexadecimal digits and ".TMP". It is never
// called outside that contract: a longer folder is refused, and the prefix is
// cut to three bytes (whole characters of a double-byte code page) so that
// the name fits whatever the code page.
MORVANTA_STACK_CHECKED bool create_temp(const char *folder, const char *prefix, bool, char *path) {
    if (std::strlen(folder) > kTempFolderLimit) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    char start[4] = {};
    for (size_t n = 0, width = 0; prefix[n]; n += width) {
        width = IsDBCSLeadByte(BYTE(prefix[n])) && prefix[n + 1] ? 2 : 1;
        // A double-byte character that would cross the third byte is left out whole: two ASCII
        // letters and then such a character give 2 + 2 > 3, and only the letters stay.
        if (n + width > 3) break;
        std::memcpy(start + n, prefix + n, width);
    }
    char made[MAX_PATH + 1] = {};
    // With 0 as its number the call picks a free name and also creates the file, which is why a
    // name too long for path has its file deleted below.
    if (GetTempFileNameA(folder, start, 0, made) == 0) return false;
    if (std::strlen(made) >= kTempPathSize) {
        DeleteFileA(made);
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    std::strcpy(path, made);
    return true;
}

bool rename_file(const char *from, const char *to, bool replace) {
    // A link at to is replaced, never followed; the move is on the disk when this returns.
    return MoveFileExA(from, to, MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0)) != 0;
}

bool describe(HANDLE file, FileInfo *info) {
    // Pipes and character devices (a console, NUL, COM1) have no file information.
    DWORD type = GetFileType(file);
    if (type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR) {
        *info = FileInfo();
        info->kind = type == FILE_TYPE_PIPE ? FileKind::Pipe : FileKind::Device;
        return true;
    }
    BY_HANDLE_FILE_INFORMATION about;
    if (!GetFileInformationByHandle(file, &about)) return false;
    DWORD attributes = about.dwFileAttributes;
    // The order matters: a folder that is also a reparse point, such as a junction, is reported as
    // a Folder, and only other reparse points as a Link.
    info->kind = (attributes & FILE_ATTRIBUTE_DIRECTORY)       ? FileKind::Folder
                 : (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? FileKind::Link
                 : type == FILE_TYPE_DISK                      ? FileKind::Regular
                                                               : FileKind::Other;
    info->identified = true;
    // The volume's serial number and the file's index together identify the file, so two hard
    // links to one file give the same pair.
    info->device = about.dwVolumeSerialNumber;
    info->index = (uint64_t(about.nFileIndexHigh) << 32) | about.nFileIndexLow;
    return true;
}

bool inspect(const char *path, bool follow_link, FileInfo *info) {
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    // Opened for its attributes only, which a file locked by another program allows.
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow_link ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    // Backup semantics are what let CreateFileA open a folder. Without follow_link the reparse
    // point itself is opened, so describe sees the link and not its target.
    HANDLE file = CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, flags, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        bool known = describe(file, info);
        CloseHandle(file);
        if (known) return true;
    }
    *info = FileInfo();  // there, but not to be told apart from another file
    // The path exists but could not be opened or described, so the kind comes from the attributes
    // read at the start; an ordinary file ends up as Other, not Regular.
    info->kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Folder
                 : (attributes & FILE_ATTRIBUTE_DEVICE)  ? FileKind::Device
                                                         : FileKind::Other;
    return true;
}

bool inspect_open(FileHandle file, FileInfo *info) { return describe(file, info); }

bool free_space(const char *folder, uint64_t *bytes) {
    ULARGE_INTEGER available;
    // This first count is what the calling user may still use, which a disk quota can make smaller
    // than the volume's free space.
    if (!GetDiskFreeSpaceExA(folder, &available, nullptr, nullptr)) return false;
    *bytes = available.QuadPart;
    return true;
}

MORVANTA_STACK_CHECKED uint32_t longest_name(const char *folder) {
    char root[MAX_PATH + 1] = {};
    DWORD longest = 0;
    // GetVolumeInformationA accepts only a volume's root, so the root is found from the folder
    // first; 0 means the limit is not known.
    if (!GetVolumePathNameA(folder, root, MAX_PATH) ||
        !GetVolumeInformationA(root, nullptr, 0, nullptr, &longest, nullptr, nullptr, 0))
        return 0;
    return uint32_t(longest);
}

// The entries are matched by position, so their order must follow the members of FileOps. The null
// ones are the folder flush, the stream open and the pair that maps and unmaps views; a caller
// tests for null before using them.
const FileOps kOps = {open_read, create_write, open_write, size,          read_all,      write_all, seek,
                      close_file, remove_file, folder_exists, create_folder, inspect, inspect_open,
                      create_temp,     rename_file, truncate_file, flush_file, nullptr, nullptr, read_up_to,
                      nullptr, nullptr, free_space, longest_name};

}  // namespace

const FileOps &native_file_ops() { return kOps; }

void end_waiting_read() {
    using CancelSynchronousIoFunction = BOOL(WINAPI *)(HANDLE);
    // Looked up at run time, so the program still starts on a Windows whose kernel32.dll lacks
    // this function; there the call does nothing.
    const auto cancel = reinterpret_cast<CancelSynchronousIoFunction>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "CancelSynchronousIo")));
    // Exchanging 0 for 0 changes nothing and serves as an atomic read.
    const DWORD reader = DWORD(InterlockedCompareExchange(&g_waiting_reader, 0, 0));
    if (!cancel || !reader) return;
    // CancelSynchronousIo requires a handle with the THREAD_TERMINATE right; the thread itself is
    // not ended, only its blocked call.
    if (HANDLE thread = OpenThread(THREAD_TERMINATE, FALSE, reader)) {
        cancel(thread);
        CloseHandle(thread);
    }
}

// GetStdHandle gives null when the process has no such handle, so both that and a failure come
// back as null.
FileHandle standard_output() { return handle_or_null(GetStdHandle(STD_OUTPUT_HANDLE)); }
FileHandle standard_input() { return handle_or_null(GetStdHandle(STD_INPUT_HANDLE)); }

}  // namespace morvanta
