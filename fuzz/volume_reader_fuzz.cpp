// The piecewise volume reader the engines share, over one volume in memory,
// against the whole-block readers: the magic search across windows, the end
// of a next volume's message, the tail, and both header forms read and then
// parsed.
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "package/volume_format.h"
#include "package/volume_reader.h"

using namespace morvanta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Offsets and sizes here are 32 bits wide; without this check the cast below would cut a
    // longer input to a wrong length.
    if (size > UINT32_MAX) return 0;
    const uint32_t n = uint32_t(size);
    fuzz::MemoryFiles files({{"volume.mrv", fuzz::Bytes(data, data + size)}});
    VolumeFile volume;
    if (open_volume_file(&volume, files.ops(), fuzz::MemoryFiles::path_of("volume.mrv").c_str(), nullptr) != VolumeOpen::Opened ||
        !measure_volume(&volume) || !ready_volume_buffer(&volume))
        fuzz::fail("a volume in memory that does not open");
    if (volume.size != n) fuzz::fail("a volume measured other than it is");

    uint32_t magic = 0, whole_magic = 0;
    VolumeSearch found = find_volume_magic(&volume, &magic);
    const bool whole_found = find_data_block(data, n, &whole_magic);
    // Both searches must agree on whether there is a magic; the offsets are compared only when
    // there is one, since otherwise they say nothing.
    if ((found == VolumeSearch::Found) != whole_found || (whole_found && magic != whole_magic))
        fuzz::fail("the piecewise magic search differs from the whole one");

    uint8_t tail[kTailSize];
    uint32_t tail_count = 0;
    if (!read_volume_tail_bytes(&volume, tail, &tail_count)) fuzz::fail("a tail that cannot be read");
    // A volume shorter than kTailSize is all tail. An empty one makes this 0, and the comparison
    // below is then skipped.
    const uint32_t want = n < kTailSize ? n : kTailSize;
    if (tail_count != want || (want && std::memcmp(tail, data + n - want, want) != 0))
        fuzz::fail("a tail other than the volume's last bytes");

    if (found == VolumeSearch::Found) {
        uint32_t zero = 0, data_offset = 0;
        // The search starts behind the magic, held to the volume's end: with the magic at 10 in 37
        // bytes, 10 + 27 is not below 37, so it starts at 37 with nothing left.
        VolumeSearch end = find_volume_zero(&volume, magic + kMagicLength < n ? magic + kMagicLength : n, &zero);
        const bool whole_end = next_volume_data_offset(data, n, magic, &data_offset);
        // The data begins one byte after the zero, so a zero at 60 must go with a data offset of
        // 61.
        if ((end == VolumeSearch::Found) != whole_end || (whole_end && zero + 1 != data_offset))
            fuzz::fail("the piecewise message end differs from the whole one");

        for (bool full : {true, false}) {
            uint8_t *bytes = nullptr;
            uint32_t count = 0;
            HeaderRead read = read_volume_header(&volume, magic, full, &bytes, &count);
            if (read == HeaderRead::Ok) {
                // The count is tested first, which keeps the comparison inside the input; the
                // subtraction relies on the whole magic lying within the volume.
                if (count > n - magic - kMagicLength || std::memcmp(bytes, data + magic + kMagicLength, count) != 0)
                    fuzz::fail("header bytes other than the volume's");
                PackageHeader header;
                // What the parsers return is not looked at, as arbitrary bytes may be no header;
                // the header is freed either way.
                if (full)
                    parse_full_header(bytes, count, HeaderDetail::All, &header);
                else
                    parse_short_header(bytes, count, &header);
                free_package_header(&header);
            }
            std::free(bytes);
        }
    }
    // Reads at any offset: the first eight bytes tell where and how many.
    if (n >= 8) {
        // The remainder is at most 4095, so it fits the buffer below, while the offset may lie far
        // past the end.
        uint32_t offset = read_u32(data), count = read_u32(data + 4) % 4096;
        uint8_t out[4096];
        // Subtracting avoids a sum that wraps: offset 0xFFFFFFF0 plus 32 would come to 16 and seem
        // inside. No bytes at offset n still count as inside.
        bool inside = offset <= n && n - offset >= count;
        if (read_volume_bytes(&volume, offset, out, count) != inside) fuzz::fail("a read past the end taken");
        if (inside && count && std::memcmp(out, data + offset, count) != 0) fuzz::fail("a read other than the bytes");
    }
    free_volume_file(&volume);
    return 0;
}
