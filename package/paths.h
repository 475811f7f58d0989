// Taking paths apart, and the separators of paths made from ZIP entry names.
#pragma once

#include <string>

namespace morvanta {

// Cuts path into folder, file name, base name and extension (without the dot).
// The separator is the last backslash, or the last forward slash when there is
// no backslash. A drive folder keeps its backslash ("C:\"); no other folder
// ends with one. Each output that is not null must hold strlen(path) + 1 bytes.
void split_path(const char *path, char *folder, char *file_name, char *base_name, char *extension);

// The same into strings, for callers that do not keep fixed buffers.
struct PathParts {
    std::string folder, file_name, base_name, extension;
};
PathParts split_path(const std::string &path);

// Rewrites an output path built from a ZIP entry name in place: after "://" (an
// address) colons become bars; otherwise bars become colons; slashes become
// backslashes in both.
void convert_separators(char *path);

// The final file-name part of a name stored in a package (after its last
// backslash, slash or colon): the only part a reader writes under, whatever
// folder or drive the name holds. Points into name; null when that part is
// no usable name (empty, "." or "..").
const char *stored_file_name(const char *name);

}  // namespace morvanta
