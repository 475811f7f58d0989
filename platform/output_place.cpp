#include "platform/output_place.h"

#include <cstring>

#include "platform/display_name.h"
#include "package/volume_chain.h"
#include "platform/local_path.h"

namespace morvanta {
namespace {

void copy_path(char *out, const char *path, size_t n) {
    if (n > kMaxPath) n = kMaxPath;
    std::memcpy(out, path, n);
    out[n] = 0;
}

// The length of path without the separators that end it (a root's stays).
size_t without_end_separators(const char *path) {
    size_t n = std::strlen(path);
    while (n > 1 && is_path_separator(path[n - 1]) && !(kLocalPathStyle == PathStyle::Windows && path[n - 2] == ':'))
        --n;
    return n;
}

// The folder of path[0..n) into folder: what comes before its name, without
// the separator between (a root keeps its own). Empty when there is none.
void folder_of(const char *path, size_t n, char folder[kMaxPath + 1]) {
    char whole[kMaxPath + 1];
    copy_path(whole, path, n);
    size_t start = size_t(path_file_name(whole) - whole), end = start;
    while (end > 0 && is_path_separator(whole[end - 1])) --end;
    // "\name", "C:\name" and "C:name": the root or drive is the folder.
    if (end == 0 && start > 0) end = 1;
    if (kLocalPathStyle == PathStyle::Windows && end == 2 && whole[1] == ':' && start > 2) end = 3;
    copy_path(folder, whole, end);
}

bool is_there(const FileOps &files, const char *path, FileInfo *info) {
    *info = FileInfo();
    if (files.inspect) return files.inspect(path, true, info);
    if (!files.folder_exists(path)) return file_exists(files, path);
    info->kind = FileKind::Folder;
    return true;
}

// What a check reports a system's refusal with.
struct ErrorOut {
    SystemErrorReader read;
    unsigned long *error;
    void take() const {
        if (read && error) *error = read();
    }
};

// Whether a file can be made in folder: a probe made and removed again. The
// probe must be there after it is made: Wine's GetTempFileNameA tells success
// where the file could not be created.
bool can_write_into(const FileOps &files, const char *folder, const ErrorOut &out) {
    char probe[kTempPathSize];
    const bool made = files.create_temp(folder, "mrv", false, probe);
    out.take();
    if (!made || !file_exists(files, probe)) return false;
    files.remove(probe);
    return true;
}

// A name the file system would not keep as written.
PlaceProblem name_problem(const char *name) {
    if (!name[0] || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return PlaceProblem::NoFileName;
    if (is_windows_device_name(name)) return PlaceProblem::DeviceName;
    if (has_windows_dropped_ending(name)) return PlaceProblem::DroppedEnding;
    return PlaceProblem::None;
}

// The folder a file or folder goes into: there and writable, or missing with
// a writable folder above it (the work makes that one level).
PlaceProblem check_parent(const FileOps &files, const char *folder, char concerned[kMaxPath + 1],
                          const ErrorOut &out) {
    if (!folder[0]) return PlaceProblem::None;
    FileInfo info;
    if (is_there(files, folder, &info)) {
        copy_path(concerned, folder, std::strlen(folder));
        if (info.kind != FileKind::Folder) return PlaceProblem::IsFile;
        return can_write_into(files, folder, out) ? PlaceProblem::None : PlaceProblem::NotWritable;
    }
    char above[kMaxPath + 1];
    folder_of(folder, without_end_separators(folder), above);
    if (!above[0] || !files.folder_exists(above)) {
        copy_path(concerned, folder, std::strlen(folder));
        return PlaceProblem::FolderMissing;
    }
    copy_path(concerned, above, std::strlen(above));
    return can_write_into(files, above, out) ? PlaceProblem::None : PlaceProblem::NotWritable;
}

}  // namespace

PlaceProblem check_output_file(const FileOps &files, const char *path, char concerned[kMaxPath + 1],
                               SystemErrorReader read_error, unsigned long *error) {
    const ErrorOut out = {read_error, error};
    copy_path(concerned, path, std::strlen(path));
    const size_t length = std::strlen(path);
    if (kLocalPathsLimitedTo260 && length > kMaxPath) return PlaceProblem::TooLong;
    if (length && is_path_separator(path[length - 1])) return PlaceProblem::NoFileName;
    PlaceProblem problem = name_problem(path_file_name(path));
    if (problem != PlaceProblem::None) return problem;
    char folder[kMaxPath + 1];
    folder_of(path, length, folder);
    if (kLocalPathsLimitedTo260 && std::strlen(folder) > kLongestOutputFolder) return PlaceProblem::TooLong;
    FileInfo info;
    const bool there = is_there(files, path, &info);
    if (there && info.kind == FileKind::Folder) return PlaceProblem::IsFolder;
    problem = check_parent(files, folder, concerned, out);
    if (problem != PlaceProblem::None) return problem;
    copy_path(concerned, path, length);
    if (there && info.kind != FileKind::Pipe && info.kind != FileKind::Device) {
        // A file that cannot be opened for writing cannot be replaced either
        // (read-only, or held by another program); it is not changed here.
        FileHandle file = files.open_write(path);
        if (!file) {
            out.take();
            return PlaceProblem::NotReplaceable;
        }
        files.close(file);
    }
    return PlaceProblem::None;
}

PlaceProblem check_output_folder(const FileOps &files, const char *folder, char concerned[kMaxPath + 1],
                                 SystemErrorReader read_error, unsigned long *error) {
    const ErrorOut out = {read_error, error};
    copy_path(concerned, folder, std::strlen(folder));
    const size_t length = without_end_separators(folder);
    if (kLocalPathsLimitedTo260 && length > kLongestOutputFolder) return PlaceProblem::TooLong;
    char whole[kMaxPath + 1];
    copy_path(whole, folder, length);
    const char *name = path_file_name(whole);
    if (name[0]) {
        PlaceProblem problem = name_problem(name);
        if (problem != PlaceProblem::None) return problem;
    }
    return check_parent(files, whole, concerned, out);
}

void place_problem_text(PlaceProblem problem, const char *concerned, const char *system_reason,
                        char text[kPlaceTextSize]) {
    char shown[kShownNameLength + 1];
    shorten_in_middle(concerned, kShownNameLength, shown, sizeof shown);
    const char *before = "", *after = "";
    switch (problem) {
    case PlaceProblem::None: text[0] = 0; return;
    case PlaceProblem::TooLong:
        before = "The path \"";
        after = "\" is too long!\nA path may hold 260 characters, its folder 246. Please choose a shorter one!";
        break;
    case PlaceProblem::NoFileName:
        before = "The path \"";
        after = "\" names no file!\nPlease add the name of the file to write.";
        break;
    case PlaceProblem::IsFolder:
        before = "\"";
        after = "\" is a folder!\nPlease give the name of a file to write into it.";
        break;
    case PlaceProblem::IsFile:
        before = "\"";
        after = "\" is a file, not a folder!\nPlease choose another folder.";
        break;
    case PlaceProblem::DeviceName:
        before = "\"";
        after = "\" is the name of a device in Windows!\nPlease choose another name.";
        break;
    case PlaceProblem::DroppedEnding:
        before = "\"";
        after = "\" ends with a dot or a space, which Windows drops!\nPlease choose another name.";
        break;
    case PlaceProblem::FolderMissing:
        before = "Cannot create the folder \"";
        after = "\"!\nProbably you've specified more than a one unexisting folder in the path!";
        break;
    case PlaceProblem::NotWritable: before = "Cannot write into the folder \""; after = "\"!\n"; break;
    case PlaceProblem::NotReplaceable: before = "Cannot replace the file \""; after = "\"!\n"; break;
    }
    text[0] = 0;
    std::strcat(text, before);
    std::strcat(text, shown);
    std::strcat(text, after);
    if (problem == PlaceProblem::NotWritable || problem == PlaceProblem::NotReplaceable) {
        size_t used = std::strlen(text), n = std::strlen(system_reason);
        if (n > kPlaceTextSize - 1 - used) n = kPlaceTextSize - 1 - used;
        std::memcpy(text + used, system_reason, n);
        text[used + n] = 0;
    }
}

}  // namespace morvanta
