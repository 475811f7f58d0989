/*
 * Fills the state and the window's texts from the header that load_own_file kept, and converts
 * between the state and the path field. read_own_package comes first, since it parses the header
 * and sets the values that the other steps use. take_stored_file_name then reduces the stored name
 * to its file part, settles the folder and records it as proposed_folder. read_path_field relies
 * on that folder when the user types a bare name.
 */
#include "extractor/extractor_setup.h"

#include <cstring>

#include "package/paths.h"
#include "platform/path_join.h"

namespace morvanta {

void free_extractor_texts(ExtractorTexts *texts) { free_package_header(&texts->header); }

namespace {

// Expands a designer's text in growable mode; the text stays a heap block.
// False when memory ran out, with the sequence's place plus one in *memory_place.
bool expand(char **text, const SpecialValues &values, int *memory_place) {
    int place = 0;
    // Only kExpansionNoMemory counts as a failure; any other outcome lets the set-up go on. The
    // text must not be null, as its length is taken here.
    if (expand_specials(text, uint32_t(std::strlen(*text)), ExpandMode::Growable, 0, values, &place) !=
        kExpansionNoMemory)
        return true;
    *memory_place = place + 1;
    return false;
}

// Copies text, cut to the buffer.
void copy_text(char *out, size_t capacity, const char *text) {
    // The capacity must be at least 1, or the subtraction below wraps round. With a capacity of 5,
    // "abcdefg" becomes "abcd" and the zero goes to out[4].
    size_t n = std::strlen(text);
    if (n > capacity - 1) n = capacity - 1;
    std::memcpy(out, text, n);
    out[n] = 0;
}

}  // namespace

SetupResult read_own_package(ExtractorState *state, ExtractorTexts *texts) {
    if (!state->own.has_magic) return SetupResult::NoPackage;
    const uint32_t start = state->own.magic + kMagicLength;
    PackageHeader &header = texts->header;
    ParseResult parsed = parse_full_header(state->own.header, state->own.header_size, HeaderDetail::All, &header);
    // Zero stands for the header, so it is set before the parser's result is looked at; expand
    // overwrites it when a later text runs out of memory.
    texts->memory_place = 0;
    if (parsed == ParseResult::OutOfMemory) return SetupResult::NoMemory;
    if (parsed != ParseResult::Ok) return SetupResult::BrokenHeader;
    // The header's length counts from behind the magic: with start at 1000 and a length of 200,
    // the data begins at 1200.
    const uint32_t data_offset = start + header.header_length;
    if (state->own_size - data_offset < kTrailerSize) return SetupResult::BrokenHeader;

    // The state is written only from here on, so the failures above leave it as it was. NoMemory
    // from the expansions below comes after the state is filled.
    state->data_offset = data_offset;
    state->volume_count = header.volume_count;
    state->encrypted = header.encrypted;
    state->auto_extract = header.auto_extract;

    // The values must be complete before the folder is resolved and the texts are expanded, as
    // both read them.
    SpecialValues &values = texts->values;
    values.package_name = header.package_name;
    split_path(header.source_file_name, nullptr, nullptr, values.source_name, values.source_extension);
    char folder[kExtractPathBuffer];
    // A proposal that does not fit 260 characters gives way to the own folder.
    if (!resolve_default_extract_path(header.default_extract_path, state->own_folder, values, folder))
        copy_text(folder, sizeof folder, state->own_folder);
    copy_text(state->extract_folder, sizeof state->extract_folder, folder);
    copy_text(state->output_file_name, sizeof state->output_file_name, header.source_file_name);
    copy_text(state->temporary_folder, sizeof state->temporary_folder, values.temporary_folder);
    if (!expand(&header.window_caption_text, values, &texts->memory_place) ||
        !expand(&header.description_text, values, &texts->memory_place) ||
        !expand(&header.about_box_text, values, &texts->memory_place))
        return SetupResult::NoMemory;
    build_save_filter(values.source_extension, texts->save_filter, sizeof texts->save_filter);
    return SetupResult::Ok;
}

bool take_stored_file_name(ExtractorState *state, ExtractorTexts *texts) {
    const char *name = stored_file_name(texts->header.source_file_name);
    if (!name) return false;
    char stored[kMaxPath + 1];
    copy_text(stored, sizeof stored, name);
    copy_text(state->output_file_name, sizeof state->output_file_name, stored);
    split_path(stored, nullptr, nullptr, texts->values.source_name, texts->values.source_extension);
    char path[kMaxPath + 1];
    // The joined path is thrown away; only whether it fits matters. ZIP mode skips the test
    // because its path field holds the folder alone.
    if (state->auto_extract == 0 && !join_path(path, sizeof path, state->extract_folder, stored)) {
        if (join_path(path, sizeof path, state->own_folder, stored))
            copy_text(state->extract_folder, sizeof state->extract_folder, state->own_folder);
        else
            state->output_file_name[0] = 0;  // the field shows the folder; the user types a name
    }
    // Taken after the fallback above, so that a bare name typed later goes into the folder the
    // window really shows.
    copy_text(texts->proposed_folder, sizeof texts->proposed_folder, state->extract_folder);
    return true;
}

void build_save_filter(const char *extension, char *out, size_t capacity) {
    size_t n = 0;
    auto put = [&](const char *text, bool upper) {
        // The bound keeps room for the closing zero: with a capacity of 10, the last character
        // goes to out[7] and the zero to out[8]. Only the letters a to z are raised; other bytes
        // stay as they are.
        for (; *text && n + 2 < capacity; ++text) {
            char c = *text;
            out[n++] = upper && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        }
    };
    auto end_entry = [&] {
        if (n + 2 < capacity) out[n++] = 0;
    };
    put(extension, true);
    put(" files (*.", false);
    put(extension, false);
    put(")", false);
    end_entry();
    put("*.", false);
    put(extension, false);
    end_entry();
    put("All files (*.*)", false);
    end_entry();
    put("*.*", false);
    end_entry();
    // Follows the zero of the last entry; two zeros in a row tell the save dialog that the list
    // ends.
    out[n] = 0;
}

void path_field_text(const ExtractorState &state, char out[2 * kMaxPath + 2]) {
    if (state.auto_extract != 0)
        copy_text(out, 2 * kMaxPath + 2, state.extract_folder);
    else
        join_path(out, 2 * kMaxPath + 2, state.extract_folder, state.output_file_name);
}

bool read_path_field(ExtractorState *state, ExtractorTexts *texts, const char *text) {
    // Tested before anything is written, so a refused text changes nothing, and the copies below
    // never have to cut it.
    if (std::strlen(text) > kMaxPath) return false;
    if (state->auto_extract != 0) {
        copy_text(state->extract_folder, sizeof state->extract_folder, text);
        return true;
    }
    char path[kMaxPath + 1];
    copy_text(path, sizeof path, text);
    // A bare name: that name in the folder the window proposed.
    if (!std::strpbrk(text, "\\/:") && !join_path(path, sizeof path, texts->proposed_folder, text)) return false;
    // The source name and extension now follow what the user typed, no longer the name stored in
    // the header.
    SpecialValues *values = &texts->values;
    split_path(path, state->extract_folder, state->output_file_name, values->source_name, values->source_extension);
    return true;
}

}  // namespace morvanta
