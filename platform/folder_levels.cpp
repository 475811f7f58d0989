// create_folder_levels: apart from file_common.cpp, so that a program that
// keeps no std::string (the extractor stub) links none.
#include "platform/file.h"
#include "platform/local_path.h"

namespace morvanta {

bool create_folder_levels(const FileOps &ops, const std::string &path) {
    if (path.empty() || ops.folder_exists(path.c_str())) return !path.empty();
    std::string parent = local_folder(path);
    if (!parent.empty() && parent != path && !create_folder_levels(ops, parent)) return false;
    return ops.create_folder(path.c_str()) || ops.folder_exists(path.c_str());
}

}  // namespace morvanta
