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
    if (written.identified && !same_file(now, written)) return false;
    return ops.remove(path);
}

bool create_folder_levels(const FileOps &ops, const std::string &path) {
    if (path.empty() || ops.folder_exists(path.c_str())) return !path.empty();
    std::string parent = local_folder(path);
    if (!parent.empty() && parent != path && !create_folder_levels(ops, parent)) return false;
    return ops.create_folder(path.c_str()) || ops.folder_exists(path.c_str());
}

}  // namespace morvanta
