// What the welder window proposes for the output file once a first volume is
// loaded: the path, and the file-type filter of the output picker.
#pragma once

#include <string>

#include "platform/local_path.h"

namespace morvanta {

// The folder of the output path the user had (or of the first volume when that
// was empty), joined with the final file-name part of the stored source file
// name (stored_file_name). A path that would not fit 260 characters on
// Windows is never proposed: then the first volume's folder, else that folder
// alone, ending in a separator (the user adds a name).
std::string propose_output_path(const std::string &output_path, const std::string &first_volume_path,
                                const char *source_file_name, PathStyle style = kLocalPathStyle);

// The picker's filter pairs, each text ended by a zero byte and the list by
// another: ("DOC files (*.doc)", "*.doc") for report.doc, then
// ("All files (*.*)", "*.*").
std::string output_filter(const char *source_file_name);

}  // namespace morvanta
