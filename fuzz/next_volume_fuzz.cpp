// A next volume as both engines take it apart: the message after the magic,
// the chunk between data offset and name record or trailer, the name record
// and the rule that it names a file beside the first volume.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "package/crc16.h"
#include "package/volume_format.h"

using namespace morvanta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > UINT32_MAX) return 0;
    const uint32_t n = uint32_t(size);

    uint32_t magic = 0, data_offset = 0;
    if (find_data_block(data, n, &magic) && next_volume_data_offset(data, n, magic, &data_offset)) {
        if (data_offset > n) fuzz::fail("a data offset past the volume");
        for (bool last : {false, true}) {
            ChunkSpan span;
            if (!locate_chunk(n, data_offset, last, &span)) continue;
            const uint32_t tail = last ? kTrailerSize : kNameRecordSize + kTrailerSize;
            if (span.offset > n || n - span.offset < span.length || n - span.offset - span.length < tail)
                fuzz::fail("a chunk that overlaps the volume's tail or end");
            (void)crc16(0, data + span.offset, span.length);
            (void)read_trailer(data, n);
        }
    }
    // Any offset the caller might hand in: the first four bytes as one.
    if (n >= 4) {
        uint32_t offset = read_u32(data);
        if (next_volume_data_offset(data, n, offset, &data_offset) && data_offset > n)
            fuzz::fail("a data offset past the volume");
        ChunkSpan span;
        if (locate_chunk(n, offset, true, &span) && (span.offset > n || n - span.offset < span.length))
            fuzz::fail("a chunk past the volume");
    }

    char name[kNameRecordSize];
    if (read_name_record(data, n, name)) {
        if (std::strlen(name) > kMaxPath) fuzz::fail("a name record over 260 characters");
        if (is_bare_file_name(name) &&
            (!*name || std::strpbrk(name, "/\\:") || !std::strcmp(name, ".") || !std::strcmp(name, "..")))
            fuzz::fail("a name with a folder taken as bare:", name);
        uint8_t record[kNameRecordSize];
        if (fill_name_record(record, name) && std::memcmp(record, name, std::strlen(name) + 1) != 0)
            fuzz::fail("a name record that does not give its name back");
    }
    // The rule on any text, the input as one.
    std::string text(reinterpret_cast<const char *>(data), size);
    (void)is_bare_file_name(text.c_str());
    return 0;
}
