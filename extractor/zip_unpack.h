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
// without a closing slash, with its separators made the platform's. False,
// with the reason in *why, when the name would lead outside the folder (a
// ".." component, a leading slash or backslash, a colon), when a part of it
// is a name Windows would not keep as written (a device name such as CON or
// nul.txt, a name ending in a dot or a space, a name of dots only: refused on
// every system, as the package is made for Windows), or when the path is over
// 260 characters.
bool entry_target_path(const char *extract_folder, const char *entry_name, char target[kMaxPath + 1],
                       EntryRefusal *why = nullptr);

// The sentence that tells why an entry is refused.
const char *entry_refusal_reason(EntryRefusal why);

// The box for an entry refused for its name (state->refused_entry, entry_refusal).
constexpr size_t kEntryTextSize = 400;
void entry_refusal_message(const ExtractorState *state, char text[kEntryTextSize]);

}  // namespace morvanta
