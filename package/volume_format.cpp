/*
 * Builds and parses the framing around a package's data chunk: the magic, the first volume's
 * header in two forms, the next-volume name record and the room for the trailer.
 * parse_first_volume finds the magic, lets its position choose between the full and the short
 * parser, and turns the header length into the chunk's offset; locate_chunk takes such an offset
 * and bounds the chunk from the other end. build_package_header and parse_full_header share one
 * field order and one name key, so they have to change together.
 */
#include "package/volume_format.h"

#include <cstdlib>
#include <cstring>

#include "package/scramble.h"

namespace morvanta {

void form_magic(uint8_t out[kMagicLength]) {
    for (uint32_t i = 0; i < kMagicLength; ++i) out[i] = static_cast<uint8_t>(kSpacedMagic[2 * i]);
}

bool find_magic(const uint8_t *data, uint32_t size, const char *magic, uint32_t *offset) {
    uint8_t m[kMagicLength];
    size_t given = std::strlen(magic);
    if (given == 2 * kMagicLength) {
        for (uint32_t i = 0; i < kMagicLength; ++i) m[i] = static_cast<uint8_t>(magic[2 * i]);
    } else if (given == kMagicLength) {
        std::memcpy(m, magic, kMagicLength);
    } else {
        return false;
    }
    if (size < kMagicLength) return false;
    // Only starts with room for a whole magic are tried, so the memcmp below stays inside data.
    // With 27 magic bytes and a size of 30 the starts are 0 to 3.
    const uint8_t *end = data + (size - kMagicLength) + 1;  // one past the last start
    for (const uint8_t *p = data; p < end;) {
        p = static_cast<const uint8_t *>(std::memchr(p, m[0], size_t(end - p)));
        if (!p) return false;
        if (std::memcmp(p, m, kMagicLength) == 0) {
            *offset = static_cast<uint32_t>(p - data);
            return true;
        }
        ++p;
    }
    return false;
}

bool find_data_block(const uint8_t *data, uint32_t size, uint32_t *offset) {
    return find_magic(data, size, kSpacedMagic, offset);
}

// A backslash wins over a later forward slash: a\b/c gives b/c. A path that ends in its separator
// gives an empty string.
const char *file_name_part(const char *path) {
    const char *sep = std::strrchr(path, '\\');
    if (!sep) sep = std::strrchr(path, '/');
    return sep ? sep + 1 : path;
}

namespace {

bool append_scrambled(ByteBlock *block, const void *bytes, uint32_t count) {
    if (!block_append_u32(block, count)) return false;
    if (!block_append(block, bytes, count)) return false;
    // Scrambles the copy at the block's end and leaves the length prefix plain, so that a reader
    // can step over the field without the key.
    scramble(name_key(), block->data + block->size - count, count);
    return true;
}

bool append_scrambled_text(ByteBlock *block, const char *text) {
    if (!text) text = "";
    return append_scrambled(block, text, static_cast<uint32_t>(std::strlen(text)));
}

// Reads the header's fields one after another and never past the end.
struct Reader {
    const uint8_t *bytes;
    uint32_t count;
    uint32_t pos;

    bool u32(uint32_t *value) {
        // pos never exceeds count, so this subtraction cannot wrap, while pos + 4 could.
        if (count - pos < 4) return false;
        *value = read_u32(bytes + pos);
        pos += 4;
        return true;
    }
    // A length-prefixed field: its length and where its bytes start.
    bool field(const uint8_t **start, uint32_t *length) {
        // u32 has already moved pos past the prefix when the length is compared. With count 10 and
        // pos 0, a length of 6 fits exactly and 7 is refused.
        if (!u32(length) || *length > count - pos) return false;
        *start = bytes + pos;
        pos += *length;
        return true;
    }
};

// An unscrambled heap copy of a field, zero-terminated; null when memory is out.
uint8_t *unscrambled_copy(const uint8_t *start, uint32_t length) {
    // The extra byte holds the terminator and keeps an empty field's allocation above zero bytes,
    // so null can only mean that memory is out.
    uint8_t *copy = static_cast<uint8_t *>(std::malloc(size_t(length) + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, start, length);
    unscramble(name_key(), copy, length);
    copy[length] = 0;
    return copy;
}

// The caller checks length against kMaxPath first, because the terminator goes to out[length].
void unscramble_into(char out[kMaxPath + 1], const uint8_t *start, uint32_t length) {
    std::memcpy(out, start, length);
    unscramble(name_key(), reinterpret_cast<uint8_t *>(out), length);
    out[length] = 0;
}

}  // namespace

// The && chain stops at the first failed append, and a partly built block is freed. With every
// text and picture empty the result is 44 bytes: the count (4), eight zero lengths (32) and two
// flags (8).
ByteBlock build_package_header(const HeaderFields &f) {
    ByteBlock block;
    bool ok = block_append_u32(&block, 0) && append_scrambled_text(&block, f.source_file_name) &&
              append_scrambled_text(&block, f.package_name) &&
              append_scrambled_text(&block, f.default_extract_path) &&
              append_scrambled_text(&block, f.window_caption_text) &&
              append_scrambled_text(&block, f.description_text) &&
              append_scrambled_text(&block, f.about_box_text) &&
              append_scrambled(&block, f.leftside_image, f.leftside_image_size) &&
              append_scrambled(&block, f.leftside_mask, f.leftside_mask_size) &&
              block_append_u32(&block, f.auto_extract) && block_append_u32(&block, f.encrypted);
    if (!ok) block_free(&block);
    return block;
}

// Freeing null does nothing and the reset clears the pointers, so this may run on a fresh or an
// already freed record, but not on uninitialised memory.
void free_package_header(PackageHeader *h) {
    std::free(h->package_name);
    std::free(h->window_caption_text);
    std::free(h->description_text);
    std::free(h->about_box_text);
    std::free(h->leftside_image);
    std::free(h->leftside_mask);
    *h = PackageHeader();
}

ParseResult parse_full_header(const uint8_t *bytes, uint32_t count, HeaderDetail detail,
                              PackageHeader *out) {
    free_package_header(out);
    Reader r{bytes, count, 0};
    const uint8_t *start[8];
    uint32_t length[8];
    if (!r.u32(&out->volume_count)) return ParseResult::Malformed;
    for (int i = 0; i < 8; ++i)
        if (!r.field(&start[i], &length[i])) return ParseResult::Malformed;
    uint32_t encrypted = 0;
    if (!r.u32(&out->auto_extract) || !r.u32(&encrypted)) return ParseResult::Malformed;
    // Tested only after the whole walk, so a field running past the end reports Malformed before
    // the flag can report NotFirstVolume.
    if (encrypted > 1) return ParseResult::NotFirstVolume;
    // The welder steps over the default extract path unread, whatever its length.
    if (length[0] > kMaxPath || (detail == HeaderDetail::All && length[2] > kMaxPath)) return ParseResult::Malformed;

    out->encrypted = encrypted;
    out->full_form = true;
    out->header_length = r.pos;
    unscramble_into(out->source_file_name, start[0], length[0]);
    // The other texts and the pictures stay empty here, but header_length already covers them, so
    // the data offset is the same for both details.
    if (detail == HeaderDetail::WeldOnly) return ParseResult::Ok;

    unscramble_into(out->default_extract_path, start[2], length[2]);
    char **texts[4] = {&out->package_name, &out->window_caption_text, &out->description_text,
                       &out->about_box_text};
    const int text_field[4] = {1, 3, 4, 5};
    for (int i = 0; i < 4; ++i) {
        *texts[i] = reinterpret_cast<char *>(unscrambled_copy(start[text_field[i]], length[text_field[i]]));
        if (!*texts[i]) return free_package_header(out), ParseResult::OutOfMemory;
    }
    out->leftside_image = unscrambled_copy(start[6], length[6]);
    out->leftside_mask = unscrambled_copy(start[7], length[7]);
    if (!out->leftside_image || !out->leftside_mask) return free_package_header(out), ParseResult::OutOfMemory;
    out->leftside_image_size = length[6];
    out->leftside_mask_size = length[7];
    return ParseResult::Ok;
}

ParseResult parse_short_header(const uint8_t *bytes, uint32_t count, PackageHeader *out) {
    free_package_header(out);
    Reader r{bytes, count, 0};
    uint32_t encrypted = 0;
    if (!r.u32(&out->volume_count) || !r.u32(&encrypted)) return ParseResult::Malformed;
    if (encrypted > 1) return ParseResult::NotFirstVolume;
    uint32_t room = count - r.pos;
    // The cap keeps the name and its zero within source_file_name and stops the search from taking
    // a zero far inside the chunk as the name's end.
    if (room > kMaxPath + 1) room = kMaxPath + 1;
    const void *zero = std::memchr(bytes + r.pos, 0, room);
    if (!zero) return ParseResult::Malformed;
    uint32_t n = static_cast<uint32_t>(static_cast<const uint8_t *>(zero) - (bytes + r.pos));
    std::memcpy(out->source_file_name, bytes + r.pos, size_t(n) + 1);
    out->encrypted = encrypted;
    // Count (4), flag (4), name (n) and its zero (1): a 10-byte name gives 19.
    out->header_length = 9 + n;
    return ParseResult::Ok;
}

ParseResult parse_first_volume(const uint8_t *volume, uint32_t size, HeaderDetail detail,
                               PackageHeader *out) {
    uint32_t p = 0;
    if (!find_data_block(volume, size, &p)) return free_package_header(out), ParseResult::NoMagic;
    const uint8_t *after = volume + p + kMagicLength;
    uint32_t rest = size - p - kMagicLength;
    ParseResult result = p == 0 ? parse_short_header(after, rest, out)
                                : parse_full_header(after, rest, detail, out);
    if (result != ParseResult::Ok) return result;
    out->data_offset = p + kMagicLength + out->header_length;
    // The parsers keep header_length within rest, so data_offset is at most size and the
    // subtraction cannot wrap.
    if (size - out->data_offset < kTrailerSize) return free_package_header(out), ParseResult::Malformed;
    return ParseResult::Ok;
}

bool next_volume_data_offset(const uint8_t *volume, uint32_t size, uint32_t magic_offset,
                             uint32_t *data_offset) {
    uint32_t text = magic_offset + kMagicLength;
    // Past this test, text is at most size. An empty message after a magic at 0 has its zero at 27
    // and gives a data offset of 28.
    if (magic_offset > size || size - magic_offset < kMagicLength) return false;
    const void *zero = std::memchr(volume + text, 0, size - text);
    if (!zero) return false;
    *data_offset = static_cast<uint32_t>(static_cast<const uint8_t *>(zero) - volume) + 1;
    return true;
}

// A chunk of length 0 is accepted. For a 1000-byte volume with data at 100, the chunk is 637 bytes
// when a name record follows (1000 - 100 - 263) and 898 in the last volume.
bool locate_chunk(uint32_t volume_size, uint32_t data_offset, bool last, ChunkSpan *out) {
    uint32_t tail = last ? kTrailerSize : kNameRecordSize + kTrailerSize;
    if (data_offset > volume_size || volume_size - data_offset < tail) return false;
    out->offset = data_offset;
    out->length = volume_size - data_offset - tail;
    return true;
}

// Meaningful only for a volume that is not the last, since a last volume has no record there.
// Bytes of name after the zero are left as they were.
bool read_name_record(const uint8_t *volume, uint32_t size, char name[kNameRecordSize]) {
    if (size < kNameRecordSize + kTrailerSize) return false;
    const uint8_t *record = volume + size - kNameRecordSize - kTrailerSize;
    const void *zero = std::memchr(record, 0, kNameRecordSize);
    if (!zero) return false;
    std::memcpy(name, record, size_t(static_cast<const uint8_t *>(zero) - record) + 1);
    return true;
}

bool fill_name_record(uint8_t record[kNameRecordSize], const char *name) {
    size_t n = std::strlen(name);
    // At most 260 of the 261 bytes are used, which leaves the zero that read_name_record looks
    // for.
    if (n > kMaxPath) return false;
    std::memset(record, 0, kNameRecordSize);
    std::memcpy(record, name, n);
    return true;
}

// Both slash kinds are refused on every platform. Only the exact names "." and ".." are special,
// so "..a" passes.
bool is_bare_file_name(const char *name) {
    if (!name[0] || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    return std::strpbrk(name, "\\/:") == nullptr;
}

}  // namespace morvanta
