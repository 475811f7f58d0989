/*
 * Follows a chain of volume files through a folder and gathers their raw bytes, decoded data and
 * header facts into one result. The first volume's header gives the volume count, the encryption
 * flag and where its data starts; after that each name record leads to the next file, whose own
 * data block gives the next start. That offset is carried into the following turn of the loop. A
 * failure ends the walk with a text in the error field, and what was gathered before it stays in
 * the result.
 */
#include "tests/splitter/package_walk.h"

#include <fstream>
#include <iterator>

#include "platform/path_join.h"

namespace morvanta {
namespace test {
namespace {

bool load(const std::string &path, Bytes *bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

WalkedPackage walk_package(const std::string &folder, const std::string &first_name, const char *password) {
    WalkedPackage package;
    auto fail = [&package](const std::string &why) {
        package.error = why;
        return package;
    };
    WalkedVolume volume;
    volume.name = first_name;
    if (!load(join_path(folder, first_name), &volume.bytes)) return fail("no first volume");

    PackageHeader header;
    ExactBuffer first(volume.bytes);
    if (parse_first_volume(first.data.get(), first.size, HeaderDetail::All, &header) != ParseResult::Ok)
        return fail("first volume does not parse");
    package.volume_count = header.volume_count;
    package.encrypted = header.encrypted == 1;
    package.full_form = header.full_form;
    package.source_file_name = header.source_file_name;
    uint32_t data_offset = header.data_offset;
    free_package_header(&header);

    for (uint32_t index = 1;; ++index) {
        const bool last = is_last_volume(index, package.volume_count);
        const uint32_t size = uint32_t(volume.bytes.size());
        ChunkSpan span;
        if (!locate_chunk(size, data_offset, last, &span))
            return fail("volume " + volume.name + " too short");
        Bytes chunk(volume.bytes.begin() + span.offset, volume.bytes.begin() + span.offset + span.length);
        // The trailer's checksum covers the unscrambled bytes, so this must come before the
        // comparison below.
        if (package.encrypted) unscramble(make_key(password), chunk.data(), span.length);
        if (crc16(0, chunk.data(), span.length) != read_trailer(volume.bytes.data(), size))
            return fail("checksum mismatch in " + volume.name);
        package.data.insert(package.data.end(), chunk.begin(), chunk.end());
        volume.chunk_length = span.length;

        char next_name[kNameRecordSize];
        // Read before the move below takes the bytes out of volume. The last volume is not asked
        // for a name.
        const bool named = !last && read_name_record(volume.bytes.data(), size, next_name);
        package.volumes.push_back(std::move(volume));
        if (last) return package;
        if (!named || !is_bare_file_name(next_name))
            return fail("bad name record in " + package.volumes.back().name);

        // The old object was moved from, so a fresh one restores a known state, with chunk_length
        // back at 0.
        volume = WalkedVolume();
        volume.name = next_name;
        if (!load(join_path(folder, next_name), &volume.bytes)) return fail("missing " + volume.name);
        uint32_t magic = 0;
        ExactBuffer next(volume.bytes);
        if (!find_data_block(next.data.get(), next.size, &magic) ||
            !next_volume_data_offset(next.data.get(), next.size, magic, &data_offset))
            return fail("no data block in " + volume.name);
    }
}

}  // namespace test
}  // namespace morvanta
