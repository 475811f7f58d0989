// The packets of a PAR 2.0 recovery set: a 64-byte header (magic, length,
// MD5 of everything after the hash, recovery set ID, type) and a body whose
// length is a multiple of 4. Numbers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "recovery/md5.h"

namespace morvanta {

constexpr size_t kPar2HeaderSize = 64;
extern const uint8_t kPar2Magic[8];  // "PAR2\0PKT"

enum class Par2PacketType { Main, FileDescription, SliceChecksums, RecoverySlice, Creator, Unknown };

// The 16-byte type field of a packet type (Unknown has none).
const uint8_t *par2_type_field(Par2PacketType type);
Par2PacketType par2_type_of(const uint8_t *field);

// A whole packet: the header made for the body (padded with zeros to a
// multiple of 4).
std::vector<uint8_t> par2_packet(Par2PacketType type, const Md5Digest &set_id, const std::vector<uint8_t> &body);
// The header alone, for a packet whose body is written piece by piece: the
// hash covers set ID, type and body, so the caller hashes the body first.
void par2_header(Par2PacketType type, const Md5Digest &set_id, uint64_t body_size, const Md5Digest &packet_hash,
                 uint8_t header[kPar2HeaderSize]);
// The MD5 of a packet's set ID, type and body, the body hashed in pieces.
class Par2PacketHash {
public:
    Par2PacketHash(Par2PacketType type, const Md5Digest &set_id);
    void update(const void *data, size_t size) { md5_.update(data, size); }
    Md5Digest finish() { return md5_.finish(); }

private:
    Md5 md5_;
};

struct Par2SliceCheck {
    Md5Digest md5{};
    uint32_t crc32 = 0;
};

// What a file description packet says.
struct Par2FileEntry {
    Md5Digest id{};
    Md5Digest hash{};       // of the whole file
    Md5Digest hash_16k{};   // of its first 16 KiB
    uint64_t length = 0;
    std::string name;
};

// The file ID: MD5 of the first-16-KiB hash, the length and the name.
Md5Digest par2_file_id(const Md5Digest &hash_16k, uint64_t length, const std::string &name);
// The order of file IDs in the main packet, which is the order of the input
// slices: as 128-bit little-endian numbers.
bool par2_id_less(const Md5Digest &a, const Md5Digest &b);

// Bodies.
std::vector<uint8_t> par2_main_body(uint64_t slice_size, const std::vector<Md5Digest> &file_ids);
std::vector<uint8_t> par2_file_description_body(const Par2FileEntry &entry);
std::vector<uint8_t> par2_slice_checksums_body(const Md5Digest &file_id, const std::vector<Par2SliceCheck> &slices);
std::vector<uint8_t> par2_creator_body(const std::string &creator);

// Readers of bodies; false when the body does not have the packet's form.
bool par2_read_main(const uint8_t *body, size_t size, uint64_t *slice_size, std::vector<Md5Digest> *file_ids);
bool par2_read_file_description(const uint8_t *body, size_t size, Par2FileEntry *entry);
bool par2_read_slice_checksums(const uint8_t *body, size_t size, Md5Digest *file_id, std::vector<Par2SliceCheck> *slices);

// Little-endian numbers.
uint64_t read_le64(const uint8_t *p);
uint32_t read_le32(const uint8_t *p);
void put_le64(uint8_t *p, uint64_t v);
void put_le32(uint8_t *p, uint32_t v);

}  // namespace morvanta
