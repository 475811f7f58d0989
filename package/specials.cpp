#include "package/specials.h"

#include <cstdlib>
#include <cstring>

#include "package/paths.h"
#include "package/volume_format.h"

namespace morvanta {
namespace {

constexpr char kLetters[] = "aAnxpwstd";  // tested in this order

const char *value_of(char letter, const SpecialValues &v) {
    switch (letter) {
        case 'a':
        case 'A': return v.package_name ? v.package_name : "";
        case 'n': return v.source_name;
        case 'x': return v.source_extension;
        case 'p': return v.program_files_folder;
        case 'w': return v.windows_folder;
        case 's': return v.system_folder;
        case 't': return v.temporary_folder;
        default: return v.documents_folder;
    }
}

// The place of a letter's sequence: 1 to 9 (0 is "**").
int sequence_place(char letter) { return int(std::strchr(kLetters, letter) - kLetters) + 1; }

bool is_sequence_letter(char c) { return c != 0 && std::strchr(kLetters, c) != nullptr; }

// The longest the text grows to at any step of the expansion, walked like the
// expansion itself. Each replacement moves the rest of the text, so an in-place
// buffer must hold every step, not only the result: a value inserted early may
// push the text past the buffer before later "**" pairs shrink it again.
uint64_t peak_length(const char *text, uint32_t length, const SpecialValues &values) {
    uint64_t current = length, peak = length;
    for (uint32_t p = 0; p < length; ++p) {
        if (text[p] != '*') continue;
        if (text[p + 1] == '*') {
            current -= 1, ++p;
        } else if (is_sequence_letter(text[p + 1])) {
            current = current - 2 + std::strlen(value_of(text[p + 1], values)), ++p;
            if (current > peak) peak = current;
        }
    }
    return peak;
}

}  // namespace

void set_source_values(SpecialValues *values, const char *source_file) {
    // Only the file name counts, and split_path of a bare name gives the same
    // base name and extension as of the whole path.
    const char *name = file_name_part(source_file ? source_file : "");
    char file[kMaxPath + 1];
    std::strncpy(file, name, kMaxPath);
    file[kMaxPath] = 0;
    split_path(file, nullptr, nullptr, values->source_name, values->source_extension);
}

void set_preview_folders(SpecialValues *values) {
    std::strcpy(values->program_files_folder, "C:\\Program Files");
    std::strcpy(values->windows_folder, "C:\\Windows");
    std::strcpy(values->system_folder, "C:\\Windows\\System");
    std::strcpy(values->temporary_folder, "C:\\Windows\\Temp");
    std::strcpy(values->documents_folder, "C:\\My Documents");
}

uint32_t expand_specials(char **text, uint32_t length, ExpandMode mode, uint32_t capacity,
                         const SpecialValues &values, int *memory_place) {
    if (mode == ExpandMode::InPlace && peak_length(*text, length, values) + 1 > capacity)
        return kExpansionTooLong;

    // Growable mode enlarges the block before each replacement; in place the
    // length test above guarantees room.
    auto ensure = [&](uint64_t bytes, int place) {
        if (mode != ExpandMode::Growable) return true;
        char *larger = bytes > UINT32_MAX ? nullptr : static_cast<char *>(std::realloc(*text, size_t(bytes)));
        if (!larger) {
            if (memory_place) *memory_place = place;
            return false;
        }
        *text = larger;
        return true;
    };

    for (uint32_t p = 0; p < length; ++p) {
        char *t = *text;
        if (t[p] != '*') continue;
        char next = t[p + 1];
        if (next == '*') {
            if (!ensure(uint64_t(length) + 2, 0)) return kExpansionNoMemory;
            t = *text;
            std::memmove(t + p + 1, t + p + 2, length - p - 1);  // terminator included
            --length;
            continue;  // the remaining "*" is not examined again
        }
        if (!is_sequence_letter(next)) continue;

        const char *value = value_of(next, values);
        uint32_t k = static_cast<uint32_t>(std::strlen(value));
        if (!ensure(uint64_t(length) + k + 1, sequence_place(next))) return kExpansionNoMemory;
        t = *text;
        std::memmove(t + p + k, t + p + 2, length - p - 1);
        std::memcpy(t + p, value, k);
        if (next == 'A')
            for (uint32_t i = p; i < p + k; ++i)
                if (t[i] >= 'a' && t[i] <= 'z') t[i] = char(t[i] - 'a' + 'A');
        length = length + k - 2;
        p = p + k - 1;  // wraps to p - 1 for an empty value; the loop's ++p corrects it
    }
    return length;
}

bool resolve_default_extract_path(const char *stored, const char *own_folder,
                                  const SpecialValues &values, char out[kExtractPathBuffer]) {
    char buffer[kExtractPathBuffer];
    size_t stored_length = std::strlen(stored);
    if (stored_length >= kExtractPathBuffer) return false;
    std::memcpy(buffer, stored, stored_length + 1);
    char *text = buffer;
    uint32_t length = expand_specials(&text, uint32_t(stored_length), ExpandMode::InPlace,
                                      kExtractPathBuffer, values);
    if (length == kExpansionTooLong) return false;

    bool absolute = (length > 1 && (buffer[1] == ':' || buffer[1] == '\\')) ||
                    (length > 0 && buffer[0] == '\\') || (length > 2 && buffer[2] == '\\');
    if (absolute) {
        if (length > kMaxPath) return false;
        std::memcpy(out, buffer, size_t(length) + 1);
        return true;
    }
    size_t folder_length = std::strlen(own_folder);
    if (folder_length + length > kMaxPath) return false;
    std::memcpy(out, own_folder, folder_length);
    std::memcpy(out + folder_length, buffer, size_t(length) + 1);
    return true;
}

}  // namespace morvanta
