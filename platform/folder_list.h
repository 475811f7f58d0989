// The names of the plain files in a folder.
#pragma once

#include <string>
#include <vector>

namespace morvanta {

// False when the folder cannot be read. Names only, in no particular order.
bool list_folder_files(const std::string &folder, std::vector<std::string> *names);

}  // namespace morvanta
