#include "platform/file.h"

namespace morvanta {

bool file_exists(const FileOps &ops, const char *path) {
    FileHandle file = ops.open_read(path);
    if (!file) return false;
    ops.close(file);
    return true;
}

}  // namespace morvanta
