/*
 * Lists a folder's regular files by asking stat about each entry, with an empty folder name
 * meaning the current folder.
 */
#include "platform/folder_list.h"

#include <dirent.h>
#include <sys/stat.h>

#include "platform/path_join.h"

namespace morvanta {

bool list_folder_files(const std::string &folder, std::vector<std::string> *names) {
    names->clear();
    DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    while (dirent *entry = readdir(dir)) {
        struct stat info;
        std::string path = join_path(folder.empty() ? "." : folder, entry->d_name);
        // stat follows links, so a link to a regular file is listed too.
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) names->push_back(entry->d_name);
    }
    closedir(dir);
    return true;
}

}  // namespace morvanta
