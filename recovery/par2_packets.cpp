/*
 * Turns the parts of a PAR 2.0 recovery set into packet bytes and reads packet bodies back. The
 * body builders lay out fields in a fixed order; par2_packet pads a body, hashes it together with
 * set ID and type, and puts the header in front. For a body too large to hold, the caller hashes
 * it in pieces and asks for the header afterwards. The readers take a body without its header and
 * check its size before they touch it; they do not check the packet's hash.
 */
#include "recovery/par2_packets.h"

#include <cstring>

namespace morvanta {

// Exactly 8 bytes with a zero in the middle and none at the end, so it must be compared by length,
// not as a C string.
const uint8_t kPar2Magic[8] = {'P', 'A', 'R', '2', 0, 'P', 'K', 'T'};

namespace {

// The rows are in the order of Par2PacketType, whose values index them; a new type needs its row
// at the same place and the counts of 5 changed.
const uint8_t kTypes[5][16] = {
    {'P', 'A', 'R', ' ', '2', '.', '0', 0, 'M', 'a', 'i', 'n', 0, 0, 0, 0},
    {'P', 'A', 'R', ' ', '2', '.', '0', 0, 'F', 'i', 'l', 'e', 'D', 'e', 's', 'c'},
    {'P', 'A', 'R', ' ', '2', '.', '0', 0, 'I', 'F', 'S', 'C', 0, 0, 0, 0},
    {'P', 'A', 'R', ' ', '2', '.', '0', 0, 'R', 'e', 'c', 'v', 'S', 'l', 'i', 'c'},
    {'P', 'A', 'R', ' ', '2', '.', '0', 0, 'C', 'r', 'e', 'a', 't', 'o', 'r', 0},
};

// data must not point into *out, which may move when it grows.
void append(std::vector<uint8_t> *out, const void *data, size_t size) {
    const uint8_t *p = static_cast<const uint8_t *>(data);
    out->insert(out->end(), p, p + size);
}

void append_le64(std::vector<uint8_t> *out, uint64_t v) {
    uint8_t b[8];
    put_le64(b, v);
    append(out, b, 8);
}

// Adds 0 to 3 zeros: 13 bytes become 16, and 16 stay 16.
void pad4(std::vector<uint8_t> *out) {
    while (out->size() % 4) out->push_back(0);
}

}  // namespace

uint64_t read_le64(const uint8_t *p) { return uint64_t(read_le32(p)) | uint64_t(read_le32(p + 4)) << 32; }
uint32_t read_le32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void put_le64(uint8_t *p, uint64_t v) {
    put_le32(p, uint32_t(v));
    put_le32(p + 4, uint32_t(v >> 32));
}
void put_le32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Null for Unknown, so callers that copy or hash the field must pass one of the five real types.
const uint8_t *par2_type_field(Par2PacketType type) {
    int index = static_cast<int>(type);
    return index < 5 ? kTypes[index] : nullptr;
}

// field must have 16 readable bytes; all of them are compared, zeros included.
Par2PacketType par2_type_of(const uint8_t *field) {
    for (int i = 0; i < 5; ++i)
        if (std::memcmp(field, kTypes[i], 16) == 0) return static_cast<Par2PacketType>(i);
    return Par2PacketType::Unknown;
}

// Starts the hash with set ID and type, in the order they stand in the header, so that the body
// can follow directly.
Par2PacketHash::Par2PacketHash(Par2PacketType type, const Md5Digest &set_id) {
    md5_.update(set_id.data(), 16);
    md5_.update(par2_type_field(type), 16);
}

void par2_header(Par2PacketType type, const Md5Digest &set_id, uint64_t body_size, const Md5Digest &packet_hash,
                 uint8_t header[kPar2HeaderSize]) {
    std::memcpy(header, kPar2Magic, 8);
    // The length counts the header too: a body of 44 bytes gives 108. body_size must already
    // include the body's padding.
    put_le64(header + 8, kPar2HeaderSize + body_size);
    std::memcpy(header + 16, packet_hash.data(), 16);
    std::memcpy(header + 32, set_id.data(), 16);
    std::memcpy(header + 48, par2_type_field(type), 16);
}

std::vector<uint8_t> par2_packet(Par2PacketType type, const Md5Digest &set_id, const std::vector<uint8_t> &body) {
    std::vector<uint8_t> padded = body;
    pad4(&padded);
    Par2PacketHash hash(type, set_id);
    // The padding is part of the hashed body and of the length, so it must be added before either
    // is made.
    hash.update(padded.data(), padded.size());
    std::vector<uint8_t> packet(kPar2HeaderSize);
    par2_header(type, set_id, padded.size(), hash.finish(), packet.data());
    append(&packet, padded.data(), padded.size());
    return packet;
}

Md5Digest par2_file_id(const Md5Digest &hash_16k, uint64_t length, const std::string &name) {
    Md5 md5;
    uint8_t size[8];
    put_le64(size, length);
    md5.update(hash_16k.data(), 16);
    md5.update(size, 8);
    // The name goes in without a terminator or padding, unlike in the file description's body.
    md5.update(name.data(), name.size());
    return md5.finish();
}

bool par2_id_less(const Md5Digest &a, const Md5Digest &b) {
    // The last byte weighs most, so comparing starts there: an ID ending in 0 comes before one
    // ending in 1, whatever their first bytes are. Equal IDs give false, as std::sort needs.
    for (int i = 15; i >= 0; --i)
        if (a[i] != b[i]) return a[i] < b[i];
    return false;
}

// 12 bytes, then 16 for each ID. The IDs are written in the order given; the caller sorts them
// with par2_id_less first.
std::vector<uint8_t> par2_main_body(uint64_t slice_size, const std::vector<Md5Digest> &file_ids) {
    std::vector<uint8_t> body;
    append_le64(&body, slice_size);
    uint8_t count[4];
    put_le32(count, uint32_t(file_ids.size()));
    append(&body, count, 4);
    for (const Md5Digest &id : file_ids) append(&body, id.data(), 16);
    return body;
}

std::vector<uint8_t> par2_file_description_body(const Par2FileEntry &entry) {
    std::vector<uint8_t> body;
    append(&body, entry.id.data(), 16);
    append(&body, entry.hash.data(), 16);
    append(&body, entry.hash_16k.data(), 16);
    append_le64(&body, entry.length);
    append(&body, entry.name.data(), entry.name.size());
    // The fixed fields take 56 bytes, so only the name decides the padding: a name of 5 bytes gets
    // 3 zeros.
    pad4(&body);
    return body;
}

// 16 bytes of file ID, then 20 for each slice. Nothing numbers the slices: their place in the list
// is their number in the file.
std::vector<uint8_t> par2_slice_checksums_body(const Md5Digest &file_id, const std::vector<Par2SliceCheck> &slices) {
    std::vector<uint8_t> body;
    append(&body, file_id.data(), 16);
    for (const Par2SliceCheck &s : slices) {
        append(&body, s.md5.data(), 16);
        uint8_t crc[4];
        put_le32(crc, s.crc32);
        append(&body, crc, 4);
    }
    return body;
}

std::vector<uint8_t> par2_creator_body(const std::string &creator) {
    std::vector<uint8_t> body(creator.begin(), creator.end());
    pad4(&body);
    return body;
}

bool par2_read_main(const uint8_t *body, size_t size, uint64_t *slice_size, std::vector<Md5Digest> *file_ids) {
    if (size < 12) return false;
    *slice_size = read_le64(body);
    // On false, *slice_size may already be overwritten.
    uint32_t count = read_le32(body + 8);
    // The count is checked by division, so a huge one cannot overflow and is refused before memory
    // is taken for it. A body of 44 bytes has room for 2 IDs; bytes beyond the counted IDs are
    // ignored.
    if (*slice_size == 0 || *slice_size % 4 || count > (size - 12) / 16) return false;
    file_ids->assign(count, Md5Digest{});
    for (uint32_t i = 0; i < count; ++i) std::memcpy((*file_ids)[i].data(), body + 12 + 16 * size_t(i), 16);
    return true;
}

bool par2_read_file_description(const uint8_t *body, size_t size, Par2FileEntry *entry) {
    if (size < 56) return false;
    std::memcpy(entry->id.data(), body, 16);
    std::memcpy(entry->hash.data(), body + 16, 16);
    std::memcpy(entry->hash_16k.data(), body + 32, 16);
    entry->length = read_le64(body + 48);
    const char *name = reinterpret_cast<const char *>(body + 56);
    // The name ends at the first zero of the padding, or at the body's end when its length is a
    // multiple of 4 and no zero follows.
    size_t length = 0;
    while (length < size - 56 && name[length]) ++length;
    entry->name.assign(name, length);
    // An empty name is refused, though the entry has been filled by then.
    return !entry->name.empty();
}

bool par2_read_slice_checksums(const uint8_t *body, size_t size, Md5Digest *file_id, std::vector<Par2SliceCheck> *slices) {
    // The slice count comes from the size alone, so the entries must fill the body exactly: 56
    // bytes are 2 slices, and 16 bytes are a valid list of none.
    if (size < 16 || (size - 16) % 20) return false;
    std::memcpy(file_id->data(), body, 16);
    size_t count = (size - 16) / 20;
    slices->assign(count, Par2SliceCheck{});
    for (size_t i = 0; i < count; ++i) {
        std::memcpy((*slices)[i].md5.data(), body + 16 + 20 * i, 16);
        (*slices)[i].crc32 = read_le32(body + 32 + 20 * i);
    }
    return true;
}

}  // namespace morvanta
