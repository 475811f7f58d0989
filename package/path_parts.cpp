// split_path into strings: apart from the buffer form, so that a program that
// keeps no std::string (the extractor stub) links none.
#include <vector>

#include "package/paths.h"

namespace morvanta {

PathParts split_path(const std::string &path) {
    std::vector<char> folder(path.size() + 2), name(path.size() + 2), base(path.size() + 2),
        ext(path.size() + 2);
    split_path(path.c_str(), folder.data(), name.data(), base.data(), ext.data());
    return PathParts{folder.data(), name.data(), base.data(), ext.data()};
}

}  // namespace morvanta
