#include "platform/pending_output.h"

#include <cstring>

#include "platform/local_path.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace morvanta {
namespace {

// The folder part of target, with its closing separator ("." when it has
// none), and where its file name starts.
bool folder_of(const char *target, char folder[kTempPathSize], const char **name) {
    size_t cut = 0;
    for (size_t i = 0; target[i]; ++i)
        if (is_path_separator(target[i]) || (kLocalPathStyle == PathStyle::Windows && i == 1 && target[i] == ':'))
            cut = i + 1;
    *name = target + cut;
    if (cut == 0) {
        folder[0] = '.', folder[1] = 0;
        return true;
    }
    if (cut >= kTempPathSize) return false;
    std::memcpy(folder, target, cut);
    folder[cut] = 0;
    return true;
}

}  // namespace

bool output_folder_fits(const char *target) {
    char folder[kTempPathSize];
    const char *name = nullptr;
    return folder_of(target, folder, &name) && std::strlen(folder) <= kTempFolderLimit;
}

bool begin_output(const FileOps &files, PendingOutput *out, const char *target) {
    abandon_output(files, out);
    char folder[kTempPathSize];
    const char *name = nullptr;
    if (!folder_of(target, folder, &name)) return false;
    // The file gets the access of any new file in the folder, as a file put in
    // place for the user does.
    if (!files.create_temp(folder, name[0] ? name : "out", false, out->path)) {
        out->path[0] = 0;
        return false;
    }
    out->live.store(1);
    out->file = files.open_write(out->path);
    if (out->file) return true;
    abandon_output(files, out);
    return false;
}

CommitResult commit_output(const FileOps &files, PendingOutput *out, const char *target, bool replace) {
    bool flushed = !files.flush || files.flush(out->file);
    files.close(out->file);
    out->file = nullptr;
    if (!flushed) {
        abandon_output(files, out);
        return CommitResult::FlushFailed;
    }
    if (!files.rename(out->path, target, replace)) {
        bool taken = !replace && file_exists(files, target);
        abandon_output(files, out);
        return taken ? CommitResult::Taken : CommitResult::RenameFailed;
    }
    out->live.store(0);
    out->path[0] = 0;
    // The new name reaches the disk with the folder's entry.
    if (files.flush_folder) {
        char folder[kTempPathSize];
        const char *name = nullptr;
        if (folder_of(target, folder, &name)) files.flush_folder(folder);
    }
    return CommitResult::Done;
}

void abandon_output(const FileOps &files, PendingOutput *out) {
    if (out->file) files.close(out->file);
    out->file = nullptr;
    out->live.store(0);
    if (out->path[0]) files.remove(out->path);
    out->path[0] = 0;
}

void remove_pending_in_signal(const PendingOutput *out) {
#ifndef _WIN32
    if (out && out->live.load()) ::unlink(out->path);
#else
    (void)out;
#endif
}

}  // namespace morvanta
