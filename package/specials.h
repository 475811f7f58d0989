// The special sequences of the designer's texts ("*a", "*n", "*p", ...) and
// the default extract path that the extractor proposes.
#pragma once

#include <cstdint>

#include "package/constants.h"

namespace morvanta {

// The texts that the letter sequences stand for.
struct SpecialValues {
    const char *package_name = nullptr;  // *a, and *A in upper case; null reads as empty
    char source_name[kMaxPath + 1] = {};       // *n
    char source_extension[kMaxPath + 1] = {};  // *x
    char program_files_folder[kMaxPath + 2] = {};  // *p
    char windows_folder[kMaxPath + 2] = {};        // *w
    char system_folder[kMaxPath + 2] = {};         // *s
    char temporary_folder[kMaxPath + 2] = {};      // *t
    char documents_folder[kMaxPath + 2] = {};      // *d
};

// Fills the source name and extension from a source file name or path.
void set_source_values(SpecialValues *values, const char *source_file);
// The splitter's example folders ("C:\Program Files", "C:\Windows", ...).
void set_preview_folders(SpecialValues *values);

enum class ExpandMode {
    Growable,  // *text is a malloc'd block that may be replaced by a larger one
    InPlace,   // *text lies in the caller's buffer of `capacity` bytes
};

// Returned by an in-place expansion that would not fit its buffer at some step
// (each replacement moves the rest of the text, so the buffer must hold every
// step, not only the result); the text is then left unchanged.
constexpr uint32_t kExpansionTooLong = UINT32_MAX;

// Returned by a growable expansion whose block cannot be enlarged at some
// step; *text is then a valid block, partly expanded.
constexpr uint32_t kExpansionNoMemory = UINT32_MAX - 1;

// Replaces each special sequence once; inserted values are not scanned again.
// Returns the new length, kExpansionTooLong or kExpansionNoMemory; with the
// latter *memory_place (when given) tells which sequence was being replaced:
// 0 to 9 in the order "**", a, A, n, x, p, w, s, t, d (the extractor names
// its memory box by it).
uint32_t expand_specials(char **text, uint32_t length, ExpandMode mode, uint32_t capacity,
                         const SpecialValues &values, int *memory_place = nullptr);

// Size of the buffer in which a default extract path is expanded in place.
constexpr uint32_t kExtractPathBuffer = 264;

// The folder that the extractor proposes: the stored default extract path
// expanded in place; an absolute result as it is, otherwise own_folder (which
// ends with a backslash) followed by it. False, with out untouched, when the
// result does not fit kMaxPath characters.
bool resolve_default_extract_path(const char *stored, const char *own_folder,
                                  const SpecialValues &values, char out[kExtractPathBuffer]);

}  // namespace morvanta
