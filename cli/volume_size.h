// The --size argument: a byte count, a count with K, M or G (powers of 1024),
// or the name of a preset medium.
#pragma once

#include <cstdint>
#include <string>

namespace morvanta {

struct SizePreset {
    const char *name;
    uint32_t bytes;
    const char *what;  // for --help
};

// The presets, in the order --help lists them; ends with a null name.
extern const SizePreset kSizePresets[];

// Parses text into a volume size of 1 to 4294967295 bytes. Accepts "1457664",
// "700K", "32M", "2G" (also "32MiB"; the letter in either case) and the preset
// names (letter case aside). On failure returns false with a reason in *error.
bool parse_volume_size(const std::string &text, uint32_t *bytes, std::string *error);

// A decimal number of 0 to 4294967295, nothing else (for --first-number).
bool parse_u32(const std::string &text, uint32_t *value);

}  // namespace morvanta
