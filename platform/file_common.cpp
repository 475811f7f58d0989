/*
 * Answers whether a file exists and removes an output just written, over whichever FileOps table
 * is passed, relying on the table's inspect where it has one.
 */
#include "platform/file.h"

#include "platform/local_path.h"

namespace morvanta {

bool file_exists(const FileOps &ops, const char *path) {
    if (ops.inspect) {
        FileInfo info;
        return ops.inspect(path, false, &info) && info.kind != FileKind::Folder;
    }
    FileHandle file = ops.open_read(path);  // a table that cannot tell: what opens exists
    if (!file) return false;
    ops.close(file);
    return true;
}

bool remove_written_file(const FileOps &ops, const char *path, const FileInfo &written) {
    if (!ops.inspect) return ops.remove(path);  // a table that cannot tell
    FileInfo now;
    if (written.kind != FileKind::Regular || !ops.inspect(path, false, &now) || now.kind != FileKind::Regular)
        return false;
    // The name may since have been given to another file; when the identity was recorded, a
    // different file there is left alone.
    if (written.identified && !same_file(now, written)) return false;
    return ops.remove(path);
}

}  // namespace morvanta
