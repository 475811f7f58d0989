/*
 * Joins a folder and the stored name into a default output path, with shorter fallbacks when it is
 * too long, and makes the picker's filter from that name's extension.
 */
#include "welder/output_proposal.h"

#include "package/constants.h"
#include "package/paths.h"

namespace morvanta {

std::string propose_output_path(const std::string &output_path, const std::string &first_volume_path,
                                const char *source_file_name, PathStyle style) {
    const char *name = stored_file_name(source_file_name);
    const std::string stored = name ? name : "";
    // For other styles npos lets the first length test pass every time, so the fallbacks serve
    // Windows only.
    const size_t limit = style == PathStyle::Windows ? kMaxPath : std::string::npos;
    const std::string &base = output_path.empty() ? first_volume_path : output_path;
    std::string proposed = join_path(local_folder(base, style), stored, style);
    if (proposed.size() <= limit) return proposed;
    proposed = join_path(local_folder(first_volume_path, style), stored, style);
    if (proposed.size() <= limit) return proposed;
    // This last resort is returned without a length test.
    return join_path(local_folder(first_volume_path, style), "", style);
}

std::string output_filter(const char *source_file_name) {
    std::string extension = split_path(source_file_name).extension;
    std::string upper = extension;
    for (char &c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    std::string filter = upper + " files (*." + extension + ")";
    // Appended as a char, since a zero inside a string literal would end the text there and be
    // lost.
    filter += '\0';
    filter += "*." + extension;
    filter += '\0';
    filter += "All files (*.*)";
    filter += '\0';
    filter += "*.*";
    filter += '\0';
    filter += '\0';
    return filter;
}

}  // namespace morvanta
