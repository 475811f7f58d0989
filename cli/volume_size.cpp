/*
 * Turns command-line text into 32-bit numbers and refuses what does not fit. A volume size is
 * first looked up among the presets; only then is it read as digits with an optional unit. Both
 * parsers share read_digits, which works in 64 bits so that a number too large is noticed, not
 * wrapped. The result is written only on success.
 */
#include "cli/volume_size.h"

#include <cctype>

namespace morvanta {

const SizePreset kSizePresets[] = {
    {"floppy-1.2", 1213952, "5.25\" 1.2 MB floppy disk, formatted"},
    {"floppy-1.44", 1457664, "3.5\" 1.44 MB floppy disk, formatted (the default)"},
    {"floppy-2.88", 2915328, "3.5\" 2.88 MB floppy disk, formatted"},
    {"cd-650", 681574400, "650 MB CD-R (650 MiB)"},
    {"cd-700", 737280000, "700 MB CD-R (703 MiB)"},
    {"2gb-limit", 2147483647u, "the largest file of a signed 32-bit size (2 GiB - 1)"},
    {"fat32", 4294967295u, "the largest file FAT32 holds (4 GiB - 1)"},
    {"mail-25", 25000000, "25 MB mail attachment"},
    {"recommended", 33554432, "32 MiB, the splitter's recommended maximum"},
    {nullptr, 0, nullptr},
};

namespace {

bool equal_ignoring_case(const std::string &a, const char *b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Both texts must end together, so "fat" does not match "fat32".
    return i == a.size() && !b[i];
}

// Leading decimal digits into *value, which stops growing past 2^32 (so
// that it never wraps); false when there are none.
bool read_digits(const std::string &text, size_t *pos, uint64_t *value) {
    size_t start = *pos;
    *value = 0;
    while (*pos < text.size() && text[*pos] >= '0' && text[*pos] <= '9') {
        // The last step taken starts from at most 4294967295, so the value stays at or below
        // 42949672959 and still compares as too large. Later digits are skipped but consumed, so
        // pos ends behind the whole number.
        if (*value <= UINT32_MAX) *value = *value * 10 + uint64_t(text[*pos] - '0');
        ++*pos;
    }
    return *pos > start;
}

}  // namespace

bool parse_u32(const std::string &text, uint32_t *value) {
    size_t pos = 0;
    uint64_t v = 0;
    // Empty text has no digits, and "12a" leaves pos at 2 of 3; both are refused.
    if (!read_digits(text, &pos, &v) || pos != text.size() || v > UINT32_MAX) return false;
    *value = uint32_t(v);
    return true;
}

bool parse_volume_size(const std::string &text, uint32_t *bytes, std::string *error) {
    // Names go first because "2gb-limit" starts with a digit: read as a number it would be 2 with
    // an unknown unit.
    for (const SizePreset *p = kSizePresets; p->name; ++p) {
        if (equal_ignoring_case(text, p->name)) {
            *bytes = p->bytes;
            return true;
        }
    }
    size_t pos = 0;
    uint64_t value = 0;
    bool digits = read_digits(text, &pos, &value);
    if (!digits) {
        *error = "unknown volume size '" + text + "': give bytes, a number with K, M or G, or a preset";
        return false;
    }
    uint64_t unit = 1;
    if (pos < text.size()) {
        std::string suffix = text.substr(pos);
        if (equal_ignoring_case(suffix, "K") || equal_ignoring_case(suffix, "KiB")) unit = 1024;
        else if (equal_ignoring_case(suffix, "M") || equal_ignoring_case(suffix, "MiB")) unit = 1024 * 1024;
        else if (equal_ignoring_case(suffix, "G") || equal_ignoring_case(suffix, "GiB")) unit = 1024 * 1024 * 1024;
        else {
            *error = "unknown volume size '" + text + "': the unit must be K, M or G";
            return false;
        }
    }
    // The product cannot wrap in 64 bits once value fits in 32. "3G" gives 3221225472 and passes;
    // "4G" gives 4294967296 and is refused.
    if (value > UINT32_MAX || value * unit > UINT32_MAX) {
        *error = "volume size '" + text + "' is too large: at most 4294967295 bytes (fat32)";
        return false;
    }
    if (value == 0) {
        *error = "volume size must be at least 1 byte";
        return false;
    }
    *bytes = uint32_t(value * unit);
    return true;
}

}  // namespace morvanta
