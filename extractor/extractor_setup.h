// What the extractor window makes of its own file before it shows: the
// package header read, the designer's texts expanded, the extract folder
// proposed, the save-dialog filter; and the rules of its path field. Portable,
// so that the rules are tested without a window.
#pragma once

#include <cstddef>
#include <cstdint>

#include "extractor/extract_engine.h"
#include "package/specials.h"
#include "package/volume_format.h"

namespace morvanta {

// The header's texts and picture, the texts expanded; owned here.
struct ExtractorTexts {
    PackageHeader header;
    SpecialValues values;  // package name, source name and extension, folders
    // "EXT files (*.ext)" "*.ext" "All files (*.*)" "*.*", each ended by a zero, and one zero more.
    char save_filter[2 * kMaxPath + 64] = {};
    // The folder the window proposed: a bare file name typed in the path
    // field means that name in this folder.
    char proposed_folder[kMaxPath + 1] = {};
    // With SetupResult::NoMemory: where memory ran out, 0 for the header,
    // else 1 to 10 for the special sequence being expanded (expand_specials'
    // place plus one); the window names its box by it. Zero by default, as
    // every default of the Extractor (Headpiece keeps it in .bss).
    int memory_place = 0;
};

void free_extractor_texts(ExtractorTexts *texts);

enum class SetupResult {
    Ok,
    NoPackage,     // no data-block magic in the own file (the bare stub run by itself)
    BrokenHeader,  // a header that does not read: lengths past the end, an encrypted flag other than 0 or 1
    NoMemory,      // memory ran out (texts->memory_place): the front end ends the process
};

// Reads the package from the header load_own_file kept. texts->values must hold
// the system folders already. Fills the state's data offset, count, flags,
// extract folder and output file name, and the texts.
SetupResult read_own_package(ExtractorState *state, ExtractorTexts *texts);

// What the window writes under: only the final file-name part of the stored
// source file name (after its last backslash, slash or drive colon), never a
// folder the package names; false when that part is no usable name (empty,
// "." or ".."): the first volume is broken. The extract folder then falls
// back to the own folder where the output's path would not fit 260
// characters, and to the folder alone (the user types a name) where neither fits.
bool take_stored_file_name(ExtractorState *state, ExtractorTexts *texts);

// The save-file dialog's filter for a source extension.
void build_save_filter(const char *extension, char *out, size_t capacity);

// The text of the path field: plain mode the extract folder and the output
// file name, ZIP mode the extract folder alone.
void path_field_text(const ExtractorState &state, char out[2 * kMaxPath + 2]);

// Takes the path field back: plain mode cuts it into the extract folder, the
// output file name, the source name and extension (a bare file name goes into
// the proposed folder); ZIP mode takes it whole as the extract folder. False,
// with nothing changed, when the path is longer than 260 characters: it is
// never used cut short.
bool read_path_field(ExtractorState *state, ExtractorTexts *texts, const char *text);

}  // namespace morvanta
