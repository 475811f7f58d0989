// Composes volume images in memory from the package library's pieces, laid
// out as the split engine writes them, for tests that read volumes back.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "package/byte_block.h"
#include "package/constants.h"
#include "package/crc16.h"
#include "package/scramble.h"
#include "package/volume_format.h"

namespace morvanta {
namespace test {

using Bytes = std::vector<uint8_t>;

inline Bytes bytes_of(const std::string &text) { return Bytes(text.begin(), text.end()); }

inline Bytes magic_bytes() {
    uint8_t magic[kMagicLength];
    form_magic(magic);
    return Bytes(magic, magic + kMagicLength);
}

// What one volume carries besides its header.
struct VolumeParts {
    Bytes stub;                      // empty: a bare volume
    Bytes chunk;                     // the plain bytes of the data chunk
    const char *password = nullptr;  // set: the chunk is scrambled with it
    std::string next_name;           // empty: the last volume, without a name record
};

// Chunk (scrambled when a password is set), name record, checksum trailer.
inline void append_volume_tail(Bytes *volume, const VolumeParts &parts) {
    Bytes chunk = parts.chunk;
    uint16_t crc = crc16(0, chunk.data(), uint32_t(chunk.size()));
    if (parts.password) scramble(make_key(parts.password), chunk.data(), uint32_t(chunk.size()));
    volume->insert(volume->end(), chunk.begin(), chunk.end());
    if (!parts.next_name.empty()) {
        uint8_t record[kNameRecordSize];
        if (!fill_name_record(record, parts.next_name.c_str())) std::abort();
        volume->insert(volume->end(), record, record + kNameRecordSize);
    }
    uint8_t trailer[2];
    write_u16(trailer, crc);
    volume->insert(volume->end(), trailer, trailer + 2);
}

// A first volume: with a stub, the full header from build_package_header;
// bare, the short header. The encrypted flag follows parts.password; the
// volume count is patched in as the split engine does at the end.
inline Bytes compose_first_volume(const VolumeParts &parts, HeaderFields fields, uint32_t volume_count) {
    fields.encrypted = parts.password ? 1 : 0;
    Bytes volume = parts.stub;
    Bytes magic = magic_bytes();
    volume.insert(volume.end(), magic.begin(), magic.end());
    uint8_t number[4];
    if (parts.stub.empty()) {
        write_u32(number, volume_count);
        volume.insert(volume.end(), number, number + 4);
        write_u32(number, fields.encrypted);
        volume.insert(volume.end(), number, number + 4);
        const char *name = fields.source_file_name;
        volume.insert(volume.end(), name, name + std::strlen(name) + 1);
    } else {
        ByteBlock header = build_package_header(fields);
        volume.insert(volume.end(), header.data, header.data + header.size);
        block_free(&header);
        write_u32(volume.data() + parts.stub.size() + kMagicLength, volume_count);
    }
    append_volume_tail(&volume, parts);
    return volume;
}

// A next volume: the message and its zero byte after the magic when it has a
// stub, a single zero byte when it is bare.
inline Bytes compose_next_volume(const VolumeParts &parts, const std::string &message) {
    Bytes volume = parts.stub;
    Bytes magic = magic_bytes();
    volume.insert(volume.end(), magic.begin(), magic.end());
    if (!parts.stub.empty()) volume.insert(volume.end(), message.begin(), message.end());
    volume.push_back(0);
    append_volume_tail(&volume, parts);
    return volume;
}

// A heap copy of exactly bytes.size() bytes, so that AddressSanitizer reports
// any read one byte past it.
struct ExactBuffer {
    explicit ExactBuffer(const Bytes &bytes) : size(uint32_t(bytes.size())), data(new uint8_t[bytes.size()]) {
        if (!bytes.empty()) std::memcpy(data.get(), bytes.data(), bytes.size());
    }
    uint32_t size;
    std::unique_ptr<uint8_t[]> data;
};

}  // namespace test
}  // namespace morvanta
