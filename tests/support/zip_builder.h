// ZIP archives of stored entries made byte by byte, hostile ones included,
// for the tests of ZIP auto-extraction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvanta {
namespace test {

// A ZIP archive of stored entries, made byte by byte.
struct ZipEntry {
    std::string name;
    std::vector<uint8_t> bytes;
    bool damage_crc = false;  // the stored CRC-32 is off by one
    uint32_t claimed_size = 0;  // when not 0, the uncompressed size the headers state
    uint16_t flags = 0;         // general-purpose bits (bit 11: the name is UTF-8)
};

inline uint32_t crc32_of(const std::vector<uint8_t> &bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

inline std::vector<uint8_t> make_zip(const std::vector<ZipEntry> &entries) {
    std::vector<uint8_t> out, central;
    auto u16 = [](std::vector<uint8_t> &b, uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](std::vector<uint8_t> &b, uint32_t v) { u16(b, v & 0xFFFF), u16(b, v >> 16); };
    for (const ZipEntry &e : entries) {
        uint32_t crc = crc32_of(e.bytes) + (e.damage_crc ? 1 : 0);
        uint32_t offset = uint32_t(out.size());
        uint32_t stated = e.claimed_size ? e.claimed_size : uint32_t(e.bytes.size());
        u32(out, 0x04034b50), u16(out, 10), u16(out, e.flags), u16(out, 0), u16(out, 0), u16(out, 0x21);
        u32(out, crc), u32(out, uint32_t(e.bytes.size())), u32(out, stated);
        u16(out, uint32_t(e.name.size())), u16(out, 0);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), e.bytes.begin(), e.bytes.end());
        u32(central, 0x02014b50), u16(central, 20), u16(central, 10), u16(central, e.flags), u16(central, 0);
        u16(central, 0), u16(central, 0x21);
        u32(central, crc), u32(central, uint32_t(e.bytes.size())), u32(central, stated);
        u16(central, uint32_t(e.name.size())), u16(central, 0), u16(central, 0), u16(central, 0), u16(central, 0);
        u32(central, 0), u32(central, offset);
        central.insert(central.end(), e.name.begin(), e.name.end());
    }
    uint32_t central_offset = uint32_t(out.size());
    out.insert(out.end(), central.begin(), central.end());
    u32(out, 0x06054b50), u16(out, 0), u16(out, 0), u16(out, uint32_t(entries.size())),
        u16(out, uint32_t(entries.size()));
    u32(out, uint32_t(central.size())), u32(out, central_offset), u16(out, 0);
    return out;
}

}  // namespace test
}  // namespace morvanta
