/*
 * Lists a folder's entries that are not directories by searching it for *, with an empty folder
 * name meaning the current folder.
 */
#include "platform/folder_list.h"

#include <windows.h>

#include "platform/path_join.h"

namespace morvanta {

bool list_folder_files(const std::string &folder, std::vector<std::string> *names) {
    names->clear();
    std::string pattern = join_path(folder.empty() ? "." : folder, "*");
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    // Finding no match at all is a success with an empty list.
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names->push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return true;
}

}  // namespace morvanta
