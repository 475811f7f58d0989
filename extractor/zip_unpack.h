// ZIP auto-extraction: the welded temporary file is unpacked, entry by entry,
// into the extract folder through minizip's unzip interface.
#pragma once

#include <cstdint>

#include "extractor/extract_engine.h"

namespace morvanta {

// Unpacks the archive at state->temporary_path into state->extract_folder and
// deletes the temporary file on every path. Existing
// files are asked about through host->ask_overwrite (Skip offered).
ExtractResult unpack_zip(ExtractorState *state, const Host *host);

// Where an entry goes: the extract folder, a separator, and the entry name
// without a closing slash, with its separators made the platform's. False
// when the name would lead outside the folder (a ".." component, a leading
// slash or backslash, a colon) or the path is over 260 characters.
bool entry_target_path(const char *extract_folder, const char *entry_name, char target[kMaxPath + 1]);

}  // namespace morvanta
