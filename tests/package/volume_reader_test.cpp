// The volume reader on files: the magic and a message's end found across the
// search windows, headers larger than the window, tails of short files, and
// the chunk pass reading its pieces through its buffers, ahead or not.
#include "package/volume_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "package/chunk_pass.h"
#include "package/crc16.h"
#include "tests/package/volume_builder.h"
#include "tests/support/temp_folder.h"

namespace morvanta {
namespace test {
namespace {

// A file of the given bytes, open in a reader with its buffer ready.
class ReaderTest : public ::testing::Test {
protected:
    void open(const Bytes &bytes, const FileOps &files = native_file_ops()) {
        free_volume_file(&volume);
        ASSERT_TRUE(write_bytes(folder.file("volume"), bytes));
        ASSERT_EQ(open_volume_file(&volume, files, folder.file("volume").c_str(), nullptr), VolumeOpen::Opened);
        ASSERT_TRUE(measure_volume(&volume));
        ASSERT_EQ(volume.size, bytes.size());
        ASSERT_TRUE(ready_volume_buffer(&volume));
    }
    ~ReaderTest() override { free_volume_file(&volume); }

    TempFolder folder;
    VolumeFile volume;
};

// Filler that holds neither a zero byte nor the magic's first character.
Bytes filler(size_t size) { return Bytes(size, 'x'); }

TEST_F(ReaderTest, MagicIsFoundWhereverItLies) {
    const uint32_t w = kHeaderWindow, overlap = kMagicLength - 1;
    struct Case {
        const char *label;
        uint32_t at;  // where the magic starts
    };
    const Case cases[] = {
        {"at the start", 0},
        {"ends the first window", w - kMagicLength},
        {"across the first window's end", w - 10},
        {"starts where the second window starts", w - overlap},
        {"just after the overlap", w + 1},
        {"across a later window's end", 3 * (w - overlap) + w - 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Bytes bytes = filler(c.at);
        Bytes magic = magic_bytes();
        bytes.insert(bytes.end(), magic.begin(), magic.end());
        bytes.resize(bytes.size() + 300, 'y');
        bytes.insert(bytes.end(), magic.begin(), magic.end());  // a later one is not taken
        open(bytes);
        uint32_t offset = 0;
        ASSERT_EQ(find_volume_magic(&volume, &offset), VolumeSearch::Found);
        EXPECT_EQ(offset, c.at);
    }
}

TEST_F(ReaderTest, NoMagicWithoutAllOfIt) {
    Bytes magic = magic_bytes();
    const size_t sizes[] = {0, 26, kHeaderWindow, 2 * kHeaderWindow + 77};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        Bytes bytes = filler(size);
        // All but the magic's last byte at the very end.
        if (size >= kMagicLength) std::copy(magic.begin(), magic.end() - 1, bytes.end() - (kMagicLength - 1));
        open(bytes);
        uint32_t offset = 0;
        EXPECT_EQ(find_volume_magic(&volume, &offset), VolumeSearch::NotFound);
    }
}

TEST_F(ReaderTest, MessageEndIsFoundInAnyWindow) {
    const uint32_t zeros[] = {100, kHeaderWindow - 1, kHeaderWindow, 2 * kHeaderWindow + 5};
    for (uint32_t zero : zeros) {
        SCOPED_TRACE(zero);
        Bytes bytes = filler(zero + 50);
        bytes[zero] = 0;
        open(bytes);
        uint32_t offset = 0;
        ASSERT_EQ(find_volume_zero(&volume, 40, &offset), VolumeSearch::Found);
        EXPECT_EQ(offset, zero);
        EXPECT_EQ(find_volume_zero(&volume, zero + 1, &offset), VolumeSearch::NotFound);
    }
}

TEST_F(ReaderTest, TailIsTheLastBytesOfAnyFile) {
    for (size_t size : {size_t(0), size_t(2), size_t(kTailSize), size_t(5000)}) {
        SCOPED_TRACE(size);
        Bytes bytes = pattern(size, 3);
        open(bytes);
        uint8_t tail[kTailSize];
        uint32_t count = 0;
        ASSERT_TRUE(read_volume_tail_bytes(&volume, tail, &count));
        ASSERT_EQ(count, size < kTailSize ? size : kTailSize);
        EXPECT_TRUE(Bytes(tail, tail + count) == Bytes(bytes.end() - count, bytes.end()));
    }
}

// A first volume with a stub and a full header whose pictures pass the window.
Bytes first_volume(size_t stub, size_t picture, const Bytes &chunk) {
    VolumeParts parts;
    parts.stub = filler(stub);
    parts.chunk = chunk;
    Bytes image = pattern(picture, 5);
    HeaderFields fields;
    fields.source_file_name = "big.bin";
    fields.leftside_image = image.data();
    fields.leftside_image_size = uint32_t(image.size());
    return compose_first_volume(parts, fields, 1);
}

TEST_F(ReaderTest, FullHeaderIsReadWholeOnceItsLengthIsKnown) {
    for (size_t picture : {size_t(5174), size_t(3 * kHeaderWindow)}) {
        SCOPED_TRACE(picture);
        open(first_volume(kHeaderWindow + 100, picture, pattern(1000, 2)));
        uint32_t magic = 0;
        ASSERT_EQ(find_volume_magic(&volume, &magic), VolumeSearch::Found);
        EXPECT_EQ(magic, kHeaderWindow + 100);
        uint8_t *bytes = nullptr;
        uint32_t count = 0;
        ASSERT_EQ(read_volume_header(&volume, magic, true, &bytes, &count), HeaderRead::Ok);
        PackageHeader header;
        EXPECT_EQ(parse_full_header(bytes, count, HeaderDetail::All, &header), ParseResult::Ok);
        EXPECT_EQ(header.header_length, count);  // exactly the header, nothing of the chunk
        EXPECT_STREQ(header.source_file_name, "big.bin");
        EXPECT_EQ(header.leftside_image_size, picture);
        free_package_header(&header);
        std::free(bytes);
    }
}

TEST_F(ReaderTest, HeaderPastTheEndIsLeftToTheParserToRefuse) {
    Bytes bytes = filler(500);
    Bytes magic = magic_bytes();
    bytes.insert(bytes.end(), magic.begin(), magic.end());
    uint8_t n[4];
    write_u32(n, 1);
    bytes.insert(bytes.end(), n, n + 4);
    write_u32(n, 0x7FFFFFFF);  // a source name length far past the end
    bytes.insert(bytes.end(), n, n + 4);
    bytes.resize(bytes.size() + 2 * kHeaderWindow, 'a');
    open(bytes);
    uint8_t *header_bytes = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(read_volume_header(&volume, 500, true, &header_bytes, &count), HeaderRead::Ok);
    EXPECT_EQ(count, kHeaderWindow);
    PackageHeader header;
    EXPECT_EQ(parse_full_header(header_bytes, count, HeaderDetail::All, &header), ParseResult::Malformed);
    std::free(header_bytes);

    // A short header: its numbers and a name of at most 260 bytes.
    ASSERT_EQ(read_volume_header(&volume, 500, false, &header_bytes, &count), HeaderRead::Ok);
    EXPECT_EQ(count, 8 + kNameRecordSize);
    std::free(header_bytes);
}

#ifndef _WIN32
// The largest volume, as a sparse file: its size, its tail and reads at its
// end are taken without wrapping around 32 bits; one byte more is refused.
TEST_F(ReaderTest, VolumesUpTo4GiBMinusOneByte) {
    const std::string path = folder.file("large");
    ASSERT_TRUE(write_bytes(path, Bytes()));
    std::error_code error;
    std::filesystem::resize_file(path, UINT32_MAX, error);
    if (error) GTEST_SKIP() << "no sparse file here";
    ASSERT_EQ(open_volume_file(&volume, native_file_ops(), path.c_str(), nullptr), VolumeOpen::Opened);
    ASSERT_TRUE(measure_volume(&volume));
    EXPECT_EQ(volume.size, UINT32_MAX);
    uint8_t tail[kTailSize];
    uint32_t count = 0;
    ASSERT_TRUE(read_volume_tail_bytes(&volume, tail, &count));
    EXPECT_EQ(count, kTailSize);
    uint8_t end[10];
    EXPECT_TRUE(read_volume_bytes(&volume, UINT32_MAX - 10, end, 10));
    EXPECT_FALSE(read_volume_bytes(&volume, UINT32_MAX - 10, end, 11));
    EXPECT_FALSE(read_volume_bytes(&volume, UINT32_MAX, end, 1));

    close_volume_file(&volume);
    std::filesystem::resize_file(path, uint64_t(UINT32_MAX) + 1, error);
    ASSERT_FALSE(error);
    ASSERT_EQ(open_volume_file(&volume, native_file_ops(), path.c_str(), nullptr), VolumeOpen::Opened);
    EXPECT_FALSE(measure_volume(&volume));
}
#endif

// Reads that fail from a given offset of the file on.
struct FailingReads {
    static uint64_t fail_from;
    static uint64_t position;
    static const FileOps &ops() {
        static FileOps ops = [] {
            FileOps o = native_file_ops();
            o.seek = [](FileHandle f, uint64_t offset) {
                position = offset;
                return native_file_ops().seek(f, offset);
            };
            o.read = [](FileHandle f, void *b, uint32_t n) {
                if (position + n > fail_from) return false;
                position += n;
                return native_file_ops().read(f, b, n);
            };
            o.map_view = nullptr;  // every byte through the reads
            return o;
        }();
        return ops;
    }
};
uint64_t FailingReads::fail_from = UINT64_MAX;
uint64_t FailingReads::position = 0;

TEST_F(ReaderTest, ChunkPassReadsPiecesAndStopsAtAFailedRead) {
    const uint32_t length = 2 * kReadPiece + 1234, offset = 99;
    Bytes plain = pattern(length, 8);
    Bytes scrambled = plain;
    const Key key = make_key("pass word");
    scramble(key, scrambled.data(), length);
    Bytes file = filler(offset);
    file.insert(file.end(), scrambled.begin(), scrambled.end());
    file.resize(file.size() + 10, 'z');

    struct Taken {
        Bytes bytes;
        int pieces = 0;
    } taken;
    auto sink = [](void *context, const uint8_t *piece, uint32_t n) {
        Taken *t = static_cast<Taken *>(context);
        t->bytes.insert(t->bytes.end(), piece, piece + n);
        ++t->pieces;
        return 0;
    };
    FailingReads::fail_from = UINT64_MAX;
    open(file, FailingReads::ops());
    int code = 0;
    uint16_t crc = 0;
    ASSERT_TRUE(pass_chunk(&volume, offset, length, &key, sink, &taken, &code, &crc));
    EXPECT_EQ(crc, crc16(0, plain.data(), length));
    EXPECT_EQ(taken.pieces, 3);
    EXPECT_TRUE(taken.bytes == plain);

    // A read failure inside the second piece: the first piece only was handed on.
    taken = Taken();
    FailingReads::fail_from = offset + kReadPiece + 10;
    EXPECT_FALSE(pass_chunk(&volume, offset, length, &key, sink, &taken, &code, &crc));
    EXPECT_EQ(taken.pieces, 1);
    FailingReads::fail_from = UINT64_MAX;
}

// The same pieces, bytes and checksum whether the next piece is read ahead on
// the worker or after the last one; a failed read ends the pass with every
// piece before it handed on, and a sink that stops taking pieces leaves the
// checksum whole.
TEST_F(ReaderTest, ChunkPassReadingAheadOrNot) {
    const uint32_t offset = 7;
    const Key key = make_key("ahead");
    const struct {
        uint32_t length;
        bool keyed;
        int failing_piece;  // -1: none
        int stop_after;     // the sink takes this many pieces, then stops; -1: all
        int pieces;         // handed on
    } cases[] = {
        {1, false, -1, -1, 1},
        {kReadPiece, true, -1, -1, 1},
        {kReadPiece + 1, true, -1, -1, 2},
        {3 * kReadPiece + 5, false, -1, -1, 4},
        {3 * kReadPiece + 5, true, -1, 1, 1},
        {3 * kReadPiece + 5, true, 0, -1, 0},
        {3 * kReadPiece + 5, true, 3, -1, 3},
        {3 * kReadPiece + 5, false, 2, -1, 2},
    };
    struct Taken {
        Bytes bytes;
        int pieces = 0, stop_after = -1;
    };
    auto sink = [](void *context, const uint8_t *piece, uint32_t n) {
        Taken *t = static_cast<Taken *>(context);
        if (t->stop_after >= 0 && t->pieces == t->stop_after) return 5;
        t->bytes.insert(t->bytes.end(), piece, piece + n);
        ++t->pieces;
        return 0;
    };
    for (const auto &c : cases) {
        Bytes plain = pattern(c.length, 3);
        Bytes file = filler(offset);
        Bytes stored = plain;
        if (c.keyed) scramble(key, stored.data(), c.length);
        file.insert(file.end(), stored.begin(), stored.end());
        file.resize(file.size() + 3, 'z');
        for (bool ahead : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.length << (c.keyed ? " keyed" : " plain") << " failing "
                                            << c.failing_piece << (ahead ? " ahead" : " one after the other"));
            FailingReads::fail_from = UINT64_MAX;
            open(file, FailingReads::ops());
            volume.read_ahead = ahead;
            if (c.failing_piece >= 0) FailingReads::fail_from = offset + uint64_t(c.failing_piece) * kReadPiece + 1;
            Taken taken;
            taken.stop_after = c.stop_after;
            int code = -1;
            uint16_t crc = 1;
            const bool passed = pass_chunk(&volume, offset, c.length, c.keyed ? &key : nullptr, sink, &taken, &code, &crc);
            FailingReads::fail_from = UINT64_MAX;
            EXPECT_EQ(passed, c.failing_piece < 0);
            EXPECT_EQ(taken.pieces, c.pieces);
            const size_t handed = std::min<size_t>(size_t(c.pieces) * kReadPiece, c.length);
            EXPECT_TRUE(taken.bytes == Bytes(plain.begin(), plain.begin() + long(handed)));
            if (passed) {
                EXPECT_EQ(crc, crc16(0, plain.data(), c.length));
                EXPECT_EQ(code, c.stop_after >= 0 ? 5 : 0);
            }
#ifndef _WIN32
            // POSIX builds start the worker for a chunk of more than one piece only.
            EXPECT_EQ(volume.worker != nullptr, ahead && c.length > kReadPiece);
#endif
        }
    }
}

// A reader that passes no chunk never starts a worker.
TEST_F(ReaderTest, NoWorkerWithoutAChunk) {
    Bytes bytes = filler(1000);
    open(bytes);
    uint32_t offset = 0;
    EXPECT_EQ(find_volume_magic(&volume, &offset), VolumeSearch::NotFound);
    EXPECT_EQ(volume.worker, nullptr);
}

#ifndef _WIN32
// Views that fail on purpose from a given window on (-1: never), counted.
struct FailingViews {
    static uint64_t fails_at, chunk_offset;
    static int maps;
    static const FileOps &ops() {
        static FileOps ops = [] {
            FileOps o = native_file_ops();
            o.map_view = [](FileHandle f, uint64_t offset, uint32_t n, FileView *view) {
                ++maps;
                if (offset - chunk_offset >= fails_at) return false;
                return native_file_ops().map_view(f, offset, n, view);
            };
            return o;
        }();
        return ops;
    }
};
uint64_t FailingViews::fails_at = UINT64_MAX, FailingViews::chunk_offset = 0;
int FailingViews::maps = 0;

// A chunk is seen where it lies, plain or keyed, checked or handed on: the
// bytes handed on and the checksum are the chunk's whether the views work or
// fail from some window on (the reads take over there), ahead or not.
TEST_F(ReaderTest, ChunkThroughViews) {
    const uint32_t offset = 4099, length = 2 * kViewWindow + 77;
    const Bytes plain = pattern(length, 5);
    const Key key = make_key("viewed");
    auto sink = [](void *context, const uint8_t *piece, uint32_t n) {
        Bytes *t = static_cast<Bytes *>(context);
        t->insert(t->end(), piece, piece + n);
        return 0;
    };
    FailingViews::chunk_offset = offset;
    for (bool keyed : {false, true}) {
        Bytes stored = plain;
        if (keyed) scramble(key, stored.data(), length);
        Bytes file = filler(offset);
        file.insert(file.end(), stored.begin(), stored.end());
        file.resize(file.size() + 9, 'z');
        for (uint64_t fails_at : {uint64_t(UINT64_MAX), uint64_t(0), uint64_t(kReadPiece) + 5, uint64_t(kViewWindow) + 1,
                                  uint64_t(2 * kViewWindow)}) {
            for (bool handed_on : {false, true}) {
                for (bool ahead : {true, false}) {
                    SCOPED_TRACE(testing::Message() << (keyed ? "keyed" : "plain") << ", views fail at " << fails_at
                                                    << (handed_on ? ", handed on" : ", checked")
                                                    << (ahead ? ", ahead" : ", one after the other"));
                    FailingViews::fails_at = fails_at;
                    FailingViews::maps = 0;
                    open(file, FailingViews::ops());
                    volume.read_ahead = ahead;
                    Bytes taken;
                    int code = -1;
                    uint16_t crc = 1;
                    EXPECT_TRUE(pass_chunk(&volume, offset, length, keyed ? &key : nullptr, handed_on ? +sink : nullptr,
                                           &taken, &code, &crc));
                    EXPECT_EQ(code, 0);
                    EXPECT_EQ(crc, crc16(0, plain.data(), length));
                    EXPECT_TRUE(taken == (handed_on ? plain : Bytes()));
                    EXPECT_GT(FailingViews::maps, 0);
                }
            }
        }
    }
    FailingViews::fails_at = UINT64_MAX;
}

// The volume is cut short by another program once its second window is mapped.
struct CutWhenMapped {
    static std::string path;
    static uint64_t cut_to;
    static std::atomic<int> maps;  // mapped on both threads
    static const FileOps &ops() {
        static FileOps ops = [] {
            FileOps o = native_file_ops();
            o.map_view = [](FileHandle f, uint64_t offset, uint32_t n, FileView *view) {
                const bool mapped = native_file_ops().map_view(f, offset, n, view);
                if (++maps == 2) std::filesystem::resize_file(path, cut_to);
                return mapped;
            };
            return o;
        }();
        return ops;
    }
};
std::string CutWhenMapped::path;
uint64_t CutWhenMapped::cut_to = 0;
std::atomic<int> CutWhenMapped::maps{0};

// A volume cut short while its chunk is seen where it lies fails the pass like
// a failed read, plain or keyed, checked or handed on; it does not end the
// process.
TEST_F(ReaderTest, ChunkOfAVolumeCutShortMeanwhileFailsThePass) {
    const uint32_t offset = 100, length = 3 * kViewWindow;
    const Key key = make_key("cut");
    auto sink = [](void *, const uint8_t *, uint32_t) { return 0; };
    Bytes file = filler(offset);
    const Bytes chunk = pattern(length, 2);
    file.insert(file.end(), chunk.begin(), chunk.end());
    CutWhenMapped::path = folder.file("volume");
    CutWhenMapped::cut_to = offset + kReadPiece / 2;
    for (bool keyed : {false, true}) {
        for (bool handed_on : {false, true}) {
            for (bool ahead : {true, false}) {
                SCOPED_TRACE(testing::Message() << (keyed ? "keyed" : "plain") << (handed_on ? ", handed on" : ", checked")
                                                << (ahead ? ", ahead" : ", one after the other"));
                open(file, CutWhenMapped::ops());
                volume.read_ahead = ahead;
                CutWhenMapped::maps = 0;
                int code = 0;
                uint16_t crc = 0;
                EXPECT_FALSE(pass_chunk(&volume, offset, length, keyed ? &key : nullptr, handed_on ? +sink : nullptr,
                                        nullptr, &code, &crc));
                EXPECT_GE(CutWhenMapped::maps, 2);
            }
        }
    }
}
#endif

}  // namespace
}  // namespace test
}  // namespace morvanta
