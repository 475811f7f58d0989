/*
 * Checks the code that builds and reads a volume's bytes in memory, mostly by composing a volume
 * and taking it apart again. A volume is read from the magic through a header or a message to the
 * chunk, and its end holds a two-byte checksum, with the next volume's name before it unless the
 * volume is the last. sample_fields supplies the header for the round trips, while the reader
 * tests cut or patch bytes and expect a verdict. Positions are literal numbers, so a change of the
 * format has to be repeated here.
 */
#include "package/volume_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/package/volume_builder.h"

namespace morvanta {
namespace {

using test::Bytes;
using test::ExactBuffer;

// Written out so that form_magic and kSpacedMagic are both compared with an independent copy. Its
// 27 bytes are the 27 that returns in the offsets of the later tests.
const std::string kPlainMagic = "| MORVANTA 1.0 DATA BLOCK |";

bool contains(const Bytes &haystack, const std::string &needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

TEST(FindMagic, PositionsAndForms) {
    uint8_t formed[kMagicLength];
    form_magic(formed);
    // The buffer has room for the magic's characters but no terminating zero, so the length must
    // be passed.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(formed), kMagicLength), kPlainMagic);

    std::string every_second;
    // The magic's characters stand at the even indexes. sizeof also counts the array's terminating
    // zero, which the minus 1 keeps out of the loop.
    for (size_t i = 0; i < sizeof kSpacedMagic - 1; i += 2) every_second += kSpacedMagic[i];
    EXPECT_EQ(every_second, kPlainMagic);

    struct Case {
        const char *label;
        std::string block;
        bool found;
        uint32_t offset;
    };
    // In the near miss the first six characters match and the seventh does not; the search has to
    // take up again at that seventh character, which gives offset 6.
    const Case cases[] = {
        {"alone", kPlainMagic, true, 0},
        {"ends exactly at the end", "xyz" + kPlainMagic, true, 3},
        {"first of two", "ab" + kPlainMagic + "c" + kPlainMagic, true, 2},
        {"after a near miss", "| MORV" + kPlainMagic, true, 6},
        {"26 bytes", kPlainMagic.substr(0, 26), false, 0},
        {"cut by one at the end", "xyz" + kPlainMagic.substr(0, 26), false, 0},
        {"empty", "", false, 0},
    };
    for (const Case &c : cases) {
        ExactBuffer block(test::bytes_of(c.block));
        for (const char *magic : {kPlainMagic.c_str(), kSpacedMagic}) {
            // Starts at a value that no case expects, so a hit at offset 0 shows that the function
            // wrote it. After a miss the value is not looked at.
            uint32_t offset = 12345;
            EXPECT_EQ(find_magic(block.data.get(), block.size, magic, &offset), c.found) << c.label;
            if (c.found) {
                EXPECT_EQ(offset, c.offset) << c.label;
            }
        }
        uint32_t offset = 0;
        EXPECT_EQ(find_data_block(block.data.get(), block.size, &offset), c.found) << c.label;
    }
}

HeaderFields sample_fields() {
    // Static because the returned fields point into these buffers, which must outlive the call.
    static const Bytes image(5174, 0x11), mask(5174, 0xEE);
    HeaderFields f;
    f.source_file_name = "report.txt";
    f.package_name = "Annual";
    f.default_extract_path = "*p\\Reports";
    f.window_caption_text = "Install *a";
    f.description_text = "Unpacks *n.*x";
    f.about_box_text = "";
    f.leftside_image = image.data();
    f.leftside_image_size = uint32_t(image.size());
    f.leftside_mask = mask.data();
    f.leftside_mask_size = uint32_t(mask.size());
    f.auto_extract = 1;
    return f;
}

TEST(PackageHeader, BuildsAndParsesBack) {
    HeaderFields f = sample_fields();
    f.encrypted = 1;
    ByteBlock block = build_package_header(f);
    Bytes header(block.data, block.data + block.size);
    block_free(&block);

    // The lengths of the six texts in sample_fields, 49 in all. The fixed 44 bytes are the count
    // (4), eight lengths (32) and two flags (8), so the header comes to 44 + 49 + 10348 = 10441
    // bytes. A changed sample text needs its number changed here.
    const uint32_t texts = 10 + 6 + 10 + 10 + 13 + 0;
    ASSERT_EQ(header.size(), 44 + texts + 2 * 5174);
    EXPECT_EQ(read_u32(header.data()), 0u);  // the count, patched after the split
    // The two flags close the header: auto_extract eight bytes before the end, encrypted in the
    // last four.
    EXPECT_EQ(read_u32(header.data() + header.size() - 8), 1u);
    EXPECT_EQ(read_u32(header.data() + header.size() - 4), 1u);
    // The full form does not store its texts in clear, yet the parser below has to return them
    // unchanged.
    EXPECT_FALSE(contains(header, "report.txt"));
    EXPECT_FALSE(contains(header, "Annual"));

    ExactBuffer exact(header);
    PackageHeader h;
    ASSERT_EQ(parse_full_header(exact.data.get(), exact.size, HeaderDetail::All, &h), ParseResult::Ok);
    EXPECT_EQ(h.header_length, header.size());
    EXPECT_STREQ(h.source_file_name, "report.txt");
    EXPECT_STREQ(h.package_name, "Annual");
    EXPECT_STREQ(h.default_extract_path, "*p\\Reports");
    EXPECT_STREQ(h.window_caption_text, "Install *a");
    EXPECT_STREQ(h.description_text, "Unpacks *n.*x");
    EXPECT_STREQ(h.about_box_text, "");
    // The sizes are asserted first because the comparisons below read that many bytes through the
    // pointers.
    ASSERT_EQ(h.leftside_image_size, 5174u);
    ASSERT_EQ(h.leftside_mask_size, 5174u);
    EXPECT_EQ(Bytes(h.leftside_image, h.leftside_image + 5174), Bytes(5174, 0x11));
    EXPECT_EQ(Bytes(h.leftside_mask, h.leftside_mask + 5174), Bytes(5174, 0xEE));
    EXPECT_EQ(h.auto_extract, 1u);
    EXPECT_EQ(h.encrypted, 1u);

    // The same h is parsed into again, so the null pointers also show that nothing of the first
    // result stays behind. The skipped fields still count in header_length, which is needed to
    // find the chunk.
    ASSERT_EQ(parse_full_header(exact.data.get(), exact.size, HeaderDetail::WeldOnly, &h), ParseResult::Ok);
    EXPECT_STREQ(h.source_file_name, "report.txt");
    EXPECT_EQ(h.package_name, nullptr);
    EXPECT_EQ(h.leftside_image, nullptr);
    EXPECT_EQ(h.header_length, header.size());
    free_package_header(&h);

    HeaderFields empty;
    block = build_package_header(empty);
    EXPECT_EQ(block.size, 44u);  // eight lengths of 0, no bytes
    block_free(&block);
}

// One volume of every form, written with the library's pieces and read back
// the way the extractor and the welder read it.
TEST(VolumeRoundTrip, EveryForm) {
    // A null password means a plain chunk; the test goes by the pointer, not by the text. Without
    // a stub a first volume has the short header, and a next volume has no message.
    struct Case {
        const char *label;
        bool first;
        bool stub;
        const char *password;
        bool last;
    };
    const Case cases[] = {
        {"bare first, plain, only volume", true, false, nullptr, true},
        {"bare first, encrypted", true, false, "secret", false},
        {"dressed first, plain", true, true, nullptr, false},
        {"dressed first, encrypted, only volume", true, true, "\xE9t\xE9", true},
        {"next with stub, plain", false, true, nullptr, false},
        {"next with stub, encrypted, last", false, true, "secret", true},
        {"bare next, plain, last", false, false, nullptr, true},
        {"bare next, encrypted", false, false, "", false},
    };
    Bytes stub(300);
    // Each byte is 7 more than the one before, modulo 256. The magic's first two characters are
    // not 7 apart, so the search cannot stop inside the stub.
    for (size_t i = 0; i < stub.size(); ++i) stub[i] = uint8_t(i * 7);
    // A chunk cut from a file that is itself a volume holds the magic again.
    Bytes chunk = test::bytes_of("chunk " + kPlainMagic + " more");
    // Brings the chunk to 738 bytes. The step of 13 runs through all byte values, so zero bytes
    // occur as well and cannot be taken for an end.
    for (int i = 0; i < 700; ++i) chunk.push_back(uint8_t(i * 13 + 5));

    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        test::VolumeParts parts;
        if (c.stub) parts.stub = stub;
        parts.chunk = chunk;
        parts.password = c.password;
        if (!c.last) parts.next_name = "report - 02.mrv";
        // Just the number stored in the header; a single volume is composed in either case.
        const uint32_t count = c.last ? 1 : 3;

        Bytes composed = c.first ? test::compose_first_volume(parts, sample_fields(), count)
                                 : test::compose_next_volume(parts, "Please run the first volume of the package!");
        ExactBuffer volume(composed);
        const uint8_t *v = volume.data.get();
        uint32_t data_offset = 0;
        if (c.first) {
            PackageHeader h;
            ASSERT_EQ(parse_first_volume(v, volume.size, HeaderDetail::All, &h), ParseResult::Ok);
            EXPECT_EQ(h.volume_count, count);
            // The count follows the magic directly, in the full and in the short form alike.
            EXPECT_EQ(read_u32(v + parts.stub.size() + 27), count);
            EXPECT_EQ(h.encrypted, c.password ? 1u : 0u);
            EXPECT_STREQ(h.source_file_name, "report.txt");
            EXPECT_EQ(h.full_form, c.stub);
            if (c.stub) {
                EXPECT_STREQ(h.package_name, "Annual");
                EXPECT_EQ(h.leftside_image_size, 5174u);
                // The search ends at data_offset, so it covers the stub and the header but not the
                // chunk.
                EXPECT_FALSE(contains(Bytes(v, v + h.data_offset), "report.txt"));
            } else {
                // In the short form the name is in clear and ends with a zero byte. It starts at
                // 27 (magic) + 4 (count) + 4 (encrypted flag) = 35, so the chunk starts at 35 + 10
                // + 1 = 46.
                EXPECT_EQ(std::string(reinterpret_cast<const char *>(v) + 35), "report.txt");
                EXPECT_EQ(h.data_offset, 36u + 10);
            }
            data_offset = h.data_offset;
            free_package_header(&h);
        } else {
            uint32_t p = 0;
            ASSERT_TRUE(find_data_block(v, volume.size, &p));
            // The first magic has to win, as the chunk holds a second one.
            EXPECT_EQ(p, parts.stub.size());
            ASSERT_TRUE(next_volume_data_offset(v, volume.size, p, &data_offset));
            if (!c.stub) {
                // 27 bytes of magic and one zero byte: the message given to the builder is not
                // stored without a stub.
                EXPECT_EQ(data_offset, 28u);
            }
        }

        ChunkSpan span;
        // The chunk's length is not stored; it is what remains between data_offset and the end
        // records, so the reader must know whether a name record is there.
        ASSERT_TRUE(locate_chunk(volume.size, data_offset, c.last, &span));
        Bytes read(v + span.offset, v + span.offset + span.length);
        if (c.password) {
            // Shows that the stored bytes really were scrambled, before they are restored in
            // place.
            EXPECT_NE(read, chunk);
            unscramble(make_key(c.password), read.data(), uint32_t(read.size()));
        }
        EXPECT_EQ(read, chunk);
        // The checksum is over the plain bytes, so it can be compared only after unscrambling.
        EXPECT_EQ(crc16(0, read.data(), uint32_t(read.size())), read_trailer(v, volume.size));
        char name[kNameRecordSize];
        if (!c.last) {
            ASSERT_TRUE(read_name_record(v, volume.size, name));
            EXPECT_STREQ(name, "report - 02.mrv");
        }
    }
}

TEST(VolumeRoundTrip, EmptySourceGivesEmptyChunkAndZeroTrailer) {
    test::VolumeParts parts;
    Bytes composed = test::compose_first_volume(parts, sample_fields(), 1);
    ExactBuffer volume(composed);
    PackageHeader h;
    ASSERT_EQ(parse_first_volume(volume.data.get(), volume.size, HeaderDetail::WeldOnly, &h), ParseResult::Ok);
    ChunkSpan span;
    ASSERT_TRUE(locate_chunk(volume.size, h.data_offset, true, &span));
    // An empty chunk is a valid result, not a failure, and the checksum of no bytes stays at its
    // start value 0.
    EXPECT_EQ(span.length, 0u);
    EXPECT_EQ(read_trailer(volume.data.get(), volume.size), 0);
    EXPECT_TRUE(is_last_volume(1, 0));  // an unpatched count counts as 1
    EXPECT_FALSE(is_last_volume(1, 2));
    EXPECT_TRUE(is_last_volume(2, 2));
}

// Each input lies in a heap buffer of its exact size: a read past its end is
// an AddressSanitizer error, not a quiet pass.
TEST(FirstVolumeReader, MalformedInputsGiveAVerdict) {
    const Bytes stub = test::bytes_of("STUB");
    const uint32_t header_start = 4 + 27;  // after stub and magic
    // Composes a volume with a stub, hence with the full header, around an empty chunk.
    auto dressed = [&](const char *source, const char *extract_path) {
        HeaderFields f;
        f.source_file_name = source;
        f.default_extract_path = extract_path;
        test::VolumeParts parts;
        parts.stub = stub;
        return test::compose_first_volume(parts, f, 1);
    };
    // These helpers take the bytes by value and return the changed copy, so good stays intact for
    // the other cases.
    auto cut = [](Bytes b, size_t size) { return b.resize(size), b; };
    auto put_u32 = [](Bytes b, size_t at, uint32_t value) { return write_u32(b.data() + at, value), b; };
    auto bare = [](const std::string &after_magic) {
        Bytes b = test::magic_bytes();
        b.insert(b.end(), after_magic.begin(), after_magic.end());
        return b;
    };
    // The explicit length is needed because the text would otherwise end at its first zero byte.
    const std::string numbers("\1\0\0\0\0\0\0\0", 8);  // count 1, not encrypted
    const Bytes good = dressed("a.txt", "");
    const size_t header_end = good.size() - 2;  // the empty chunk and the trailer follow

    struct Case {
        const char *label;
        Bytes volume;
        ParseResult verdict;
    };
    // The offsets follow the fields: after the count and the source name's length (4 + 4), two
    // more bytes leave "a." of "a.txt", and five more reach the next length. There 0xFFFFFFFF
    // would wrap a 32-bit sum of position and length. A header without two bytes behind it is
    // malformed even for an empty chunk. Names may have 260 bytes, not 261. An encrypted flag of 2
    // gives NotFirstVolume, not Malformed.
    const Case cases[] = {
        {"empty file", {}, ParseResult::NoMagic},
        {"26 bytes", cut(test::magic_bytes(), 26), ParseResult::NoMagic},
        {"well formed", good, ParseResult::Ok},
        {"cut inside the count", cut(good, header_start + 3), ParseResult::Malformed},
        {"source name runs past the end", cut(good, header_start + 4 + 4 + 2), ParseResult::Malformed},
        {"length 0xFFFFFFFF", put_u32(good, header_start + 4 + 4 + 5, 0xFFFFFFFF), ParseResult::Malformed},
        {"cut before the flags", cut(good, header_end - 8), ParseResult::Malformed},
        {"cut inside the encrypted flag", cut(good, header_end - 1), ParseResult::Malformed},
        {"no trailer after the header", cut(good, header_end), ParseResult::Malformed},
        {"one byte after the header", cut(good, header_end + 1), ParseResult::Malformed},
        {"source name of 260", dressed(std::string(260, 's').c_str(), ""), ParseResult::Ok},
        {"source name of 261", dressed(std::string(261, 's').c_str(), ""), ParseResult::Malformed},
        {"extract path of 260", dressed("a", std::string(260, 'p').c_str()), ParseResult::Ok},
        {"extract path of 261", dressed("a", std::string(261, 'p').c_str()), ParseResult::Malformed},
        {"full form, encrypted flag 2", put_u32(good, header_end - 4, 2), ParseResult::NotFirstVolume},
        {"short form, numbers cut", bare(numbers.substr(0, 5)), ParseResult::Malformed},
        {"short form, name without zero byte", bare(numbers + "abc"), ParseResult::Malformed},
        {"short form, name of 260", bare(numbers + std::string(260, 'n') + '\0' + "cc"), ParseResult::Ok},
        {"short form, name of 261", bare(numbers + std::string(261, 'n') + '\0' + "cc"), ParseResult::Malformed},
        {"short form, no trailer", bare(numbers + "a" + '\0'), ParseResult::Malformed},
        {"short form, encrypted flag 2", put_u32(bare(numbers + "a" + '\0' + "cc"), 31, 2),
         ParseResult::NotFirstVolume},
    };
    for (const Case &c : cases) {
        ExactBuffer volume(c.volume);
        PackageHeader h;
        EXPECT_EQ(parse_first_volume(volume.data.get(), volume.size, HeaderDetail::All, &h), c.verdict) << c.label;
        // Called after each verdict, so a refused parse must also leave h in a state that can be
        // freed.
        free_package_header(&h);
    }
}

TEST(VolumeReader, ChunkRecordAndMessageBounds) {
    struct ChunkCase {
        uint32_t size, offset;
        bool last, ok;
        uint32_t length;
    };
    // The last volume ends with 2 checksum bytes, any other with 263, a 261-byte name record
    // before them. So 363 - 100 leaves 0, 362 is one byte short, and 1000 - 28 - 263 gives 709.
    // With offset 20 in 10 bytes an unchecked subtraction would wrap.
    const ChunkCase chunks[] = {
        {100, 98, true, true, 0},       {100, 99, true, false, 0},     {363, 100, false, true, 0},
        {362, 100, false, false, 0},    {10, 20, true, false, 0},      {1000, 28, false, true, 709},
        {0xFFFFFFFF, 0, false, true, 0xFFFFFFFF - 263},
    };
    for (const ChunkCase &c : chunks) {
        ChunkSpan span{0, 0};
        EXPECT_EQ(locate_chunk(c.size, c.offset, c.last, &span), c.ok) << c.size << " " << c.offset;
        if (c.ok) {
            EXPECT_EQ(span.length, c.length);
        }
    }

    char name[kNameRecordSize];
    ExactBuffer too_short(Bytes(262, 'x'));
    EXPECT_FALSE(read_name_record(too_short.data.get(), too_short.size, name));
    ExactBuffer no_zero(Bytes(263, 'x'));
    EXPECT_FALSE(read_name_record(no_zero.data.get(), no_zero.size, name));
    Bytes longest(263, 'x');
    // Index 260 is the record's last byte, so this is the longest name that still ends inside it;
    // the two bytes after it are the checksum's place.
    longest[260] = 0;
    ExactBuffer full(longest);
    ASSERT_TRUE(read_name_record(full.data.get(), full.size, name));
    EXPECT_EQ(std::string(name), std::string(260, 'x'));

    uint8_t record[kNameRecordSize];
    EXPECT_TRUE(fill_name_record(record, std::string(260, 'r').c_str()));
    EXPECT_EQ(record[260], 0);
    EXPECT_FALSE(fill_name_record(record, std::string(261, 'r').c_str()));

    Bytes message = test::magic_bytes();
    message.push_back('m');
    ExactBuffer unterminated(message);
    uint32_t offset = 0;
    EXPECT_FALSE(next_volume_data_offset(unterminated.data.get(), unterminated.size, 0, &offset));
    // From offset 2 just 26 of the 28 bytes remain, too few for the magic; 1000 lies past the end
    // altogether.
    EXPECT_FALSE(next_volume_data_offset(unterminated.data.get(), unterminated.size, 2, &offset));
    EXPECT_FALSE(next_volume_data_offset(unterminated.data.get(), unterminated.size, 1000, &offset));
    message.push_back(0);
    ExactBuffer terminated(message);
    ASSERT_TRUE(next_volume_data_offset(terminated.data.get(), terminated.size, 0, &offset));
    // 27 bytes of magic, the "m" and its zero byte.
    EXPECT_EQ(offset, 29u);
}

TEST(VolumeReader, NameRecordNamesOnlyAFileBesideTheFirstVolume) {
    // Separators and a drive colon would lead out of the folder, as would the two dot names. A
    // name that merely begins with dots is accepted.
    const struct {
        const char *name;
        bool bare;
    } cases[] = {
        {"report - 02.mrv", true}, {"..x", true},     {"", false},    {".", false},
        {"..", false},            {"a\\b", false},   {"a/b", false}, {"C:b", false},
    };
    for (const auto &c : cases) EXPECT_EQ(is_bare_file_name(c.name), c.bare) << c.name;
}

}  // namespace
}  // namespace morvanta
