// The package volume format: the data-block magic, the two header forms, the
// next-volume name record and the checksum trailer.
//
// First volume with a stub:  stub | magic | full header | chunk | [record] | crc
// Bare first volume:         magic | count | flag | name\0 | chunk | [record] | crc
// Next volume:               [stub] | magic | message\0 (or \0) | chunk | [record] | crc
#pragma once

#include <cstdint>

#include "package/byte_block.h"
#include "package/constants.h"

namespace morvanta {

// Forms the 27 magic bytes from the spaced form (characters at even positions).
void form_magic(uint8_t out[kMagicLength]);

// Offset of the first occurrence of the magic in data, or false when there is
// none. magic is the plain 27-character text or the 54-character spaced form.
bool find_magic(const uint8_t *data, uint32_t size, const char *magic, uint32_t *offset);
// The same with the magic formed from the built-in spaced form.
bool find_data_block(const uint8_t *data, uint32_t size, uint32_t *offset);

// The values written into the full header, in the order they are stored.
struct HeaderFields {
    const char *source_file_name = "";  // the file-name part only
    const char *package_name = "";
    const char *default_extract_path = "";
    const char *window_caption_text = "";
    const char *description_text = "";
    const char *about_box_text = "";
    const uint8_t *leftside_image = nullptr;
    uint32_t leftside_image_size = 0;
    const uint8_t *leftside_mask = nullptr;
    uint32_t leftside_mask_size = 0;
    uint32_t auto_extract = 0;
    uint32_t encrypted = 0;
};

// Builds the full header (volume count 0, texts and pictures scrambled with the
// name key). The caller owns the block; it is empty (data null) when memory
// runs out.
ByteBlock build_package_header(const HeaderFields &fields);

// The file-name part of a path: what follows its last backslash, or its last
// forward slash when it has no backslash. Points into path.
const char *file_name_part(const char *path);

// A parsed header. Texts are zero-terminated heap copies, owned by the record.
struct PackageHeader {
    uint32_t volume_count = 0;
    uint32_t encrypted = 0;
    char source_file_name[kMaxPath + 1] = {};
    bool full_form = false;
    // Full form only; empty for the short form or when not asked for.
    char *package_name = nullptr;
    char default_extract_path[kMaxPath + 1] = {};
    char *window_caption_text = nullptr;
    char *description_text = nullptr;
    char *about_box_text = nullptr;
    uint8_t *leftside_image = nullptr;
    uint32_t leftside_image_size = 0;
    uint8_t *leftside_mask = nullptr;
    uint32_t leftside_mask_size = 0;
    uint32_t auto_extract = 0;
    uint32_t header_length = 0;  // H, or 9 + n for the short form
    uint32_t data_offset = 0;    // offset of the data chunk in the first volume
};

void free_package_header(PackageHeader *header);

enum class ParseResult {
    Ok,
    NoMagic,         // not a volume at all
    NotFirstVolume,  // the encrypted flag is neither 0 nor 1
    Malformed,       // a length past the end, a text over its limit, a missing zero byte
    OutOfMemory,
};

// What parse_full_header copies out: everything (the extractor) or only the
// count, the source file name and the flags (the welder).
enum class HeaderDetail { All, WeldOnly };

// Both parse the bytes that follow the magic; header_length is set, the data
// offset is left to the caller, who knows where the magic lies.
ParseResult parse_full_header(const uint8_t *bytes, uint32_t count, HeaderDetail detail,
                              PackageHeader *out);
ParseResult parse_short_header(const uint8_t *bytes, uint32_t count, PackageHeader *out);

// Finds the magic in a whole first volume, reads the header in the form its
// position tells, sets the data offset and checks that the volume holds at
// least its trailer after it.
ParseResult parse_first_volume(const uint8_t *volume, uint32_t size, HeaderDetail detail,
                               PackageHeader *out);

// p + 27 + m + 1 for the zero-terminated text of length m at p + 27; false
// when that text has no zero byte inside the volume.
bool next_volume_data_offset(const uint8_t *volume, uint32_t size, uint32_t magic_offset,
                             uint32_t *data_offset);

// Whether volume number `index` (the first is 1) is the last of a package of
// `count` volumes; a count of 0 counts as 1.
inline bool is_last_volume(uint32_t index, uint32_t count) { return index >= (count ? count : 1); }

// Where a volume's data chunk lies: from the data offset up to the name record
// (263 bytes before the end) or, in the last volume, up to the trailer. False
// when the volume is too short for that.
struct ChunkSpan {
    uint32_t offset;
    uint32_t length;
};
bool locate_chunk(uint32_t volume_size, uint32_t data_offset, bool last, ChunkSpan *out);

// The checksum trailer in the volume's last two bytes; the volume holds at least two.
inline uint16_t read_trailer(const uint8_t *volume, uint32_t size) { return read_u16(volume + size - 2); }

// Copies the name in the record that lies 263 bytes before the end into
// name[261]; false when the volume is too short or the record has no zero byte.
bool read_name_record(const uint8_t *volume, uint32_t size, char name[kNameRecordSize]);
// A record holding name and zero bytes after it; false when name is over 260 bytes.
bool fill_name_record(uint8_t record[kNameRecordSize], const char *name);

// A name record names a file beside the first volume: a bare, non-empty name
// without folder separators, drive colon, "." or "..".
bool is_bare_file_name(const char *name);

}  // namespace morvanta
