// What the split engine writes, the weld engine welds back byte for byte:
// every dress of first and next volumes, with and without a password.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/splitter/split_support.h"
#include "tests/welder/weld_support.h"
#include "welder/weld_engine.h"

namespace morvanta {
namespace test {
namespace {

// One package to split and then weld. first dresses the first volume and next the later ones. The
// label reaches the output of a failing row through SCOPED_TRACE.
struct Trip {
    const char *label;
    size_t size;
    uint32_t max_volume_size;
    StubMode first, next;
    const char *password;  // null: not encrypted
};

TEST(SplitThenWeld, EveryDressWeldsBackByteForByte) {
    const StubMode none = StubMode::None, exe = StubMode::Executable, zip = StubMode::Custom;
    const Trip trips[] = {
        {"empty file, executable", 0, 30000, exe, exe, nullptr},
        {"empty file, bare", 0, 30000, none, none, nullptr},
        {"one volume", 5000, 30000, exe, none, nullptr},
        {"bare volumes", 100000, 20000, none, none, nullptr},
        {"executable volumes", 100000, 20000, exe, exe, nullptr},
        {"pseudo ZIP volumes", 100000, 20000, zip, zip, nullptr},
        {"executable first, bare next", 100000, 20000, exe, none, nullptr},
        {"bare first, pseudo ZIP next", 100000, 20000, none, zip, nullptr},
        {"encrypted, executable", 100000, 20000, exe, exe, "Tr0ub4dor&3"},
        {"encrypted, bare", 100000, 20000, none, none, "\xA7 p\xE4ss"},
        {"encrypted, empty password", 50000, 20000, zip, none, ""},
    };
    for (const Trip &trip : trips) {
        SCOPED_TRACE(trip.label);
        SplitFixture split;
        split.set_source(trip.size);
        split.dress(trip.first, trip.next);
        split.settings.maxVolumeSize = trip.max_volume_size;
        // A null password means no encryption, but an empty one still sets encrypt to 1. The last
        // row depends on that difference, so test the pointer here, not the length.
        split.settings.encrypt = trip.password ? 1 : 0;
        split.settings.password = trip.password ? trip.password : "";
        SplitOutcome made = split.split();
        // The steps below take the first volume's name from made, so a failed split ends the test
        // here with its message.
        ASSERT_EQ(made.result, SplitResult::Done) << split_result_message(made);

        RecordingHost recorder;
        Host host = recorder.host();
        WeldState state;
        state.first_volume_path = split.out_file(made.first_volume_name);
        state.output_path = split.folder.file("welded.txt");
        ASSERT_TRUE(load_first_volume(&state));
        EXPECT_EQ(state.volume_count, made.volumes_written);
        EXPECT_STREQ(state.source_file_name, "report.txt");
        // The source name and volume count are checked before this line, so reading the header
        // must not need the password.
        state.password = split.settings.password;
        EXPECT_EQ(weld_package(&state, &host), WeldResult::Done);
        Bytes welded;
        ASSERT_TRUE(read_bytes(state.output_path, &welded));
        EXPECT_TRUE(welded == split.source);

        std::vector<VolumeReport> reports;
        // The password is not set again after this second load. The encrypted rows therefore also
        // need load_first_volume to leave state.password as it was.
        ASSERT_TRUE(load_first_volume(&state));
        EXPECT_EQ(verify_package(&state, &host, &reports), WeldResult::Done);
        EXPECT_EQ(reports.size(), made.volumes_written);
    }
}

}  // namespace
}  // namespace test
}  // namespace morvanta

#ifndef _WIN32
#include <zlib.h>

namespace morvanta {
namespace test {
namespace {

// The CRC-32 and size of a file, read a MiB at a time.
bool file_crc32(const std::string &path, uint32_t *crc, uint64_t *size) {
    // If the file cannot be opened, neither crc nor size is written. After a read error both hold
    // the values of the part read so far, so callers must check the result first.
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    Bytes piece(1 << 20);
    // With Z_NULL zlib returns the starting value of the sum, which the loop then carries from
    // piece to piece.
    uLong sum = crc32(0, Z_NULL, 0);
    *size = 0;
    // fread returns 0 both at the end of the file and on an error, so the loop ends the same way
    // for both.
    for (size_t n; (n = std::fread(piece.data(), 1, piece.size(), file)) > 0;) {
        sum = crc32(sum, piece.data(), uInt(n));
        *size += n;
    }
    // Tells an error from the end of the file. It has to be asked before fclose, after which the
    // stream may not be used.
    bool ok = !std::ferror(file);
    std::fclose(file);
    *crc = uint32_t(sum);
    return ok;
}

// Volumes of 1 GiB: a source just over that makes one full volume and a
// short one, welded back whole. The source is a sparse file with marks at its
// start, across the volume boundary and at its end; every file goes with the
// test's folder.
TEST(SplitThenWeld, GigabyteVolumes) {
    // 1 << 30 is 1073741824 bytes. The source adds 3 MiB (3145728 bytes), which makes 1076887552.
    const uint64_t volume = uint64_t(1) << 30;
    const uint64_t size = volume + (3u << 20);
    SplitFixture split;
    split.dress(StubMode::None, StubMode::None);
    split.settings.maxVolumeSize = uint32_t(volume);
    // The fixture makes an empty source and resize_file then stretches it, so a GiB of bytes never
    // has to be held in memory. The stretched part reads as zeros.
    split.set_source(0);
    std::filesystem::resize_file(split.settings.sourceFile, size);
    {
        // "r+b" writes into the file as it stands, while "wb" would first cut it back to nothing.
        std::FILE *source = std::fopen(split.settings.sourceFile.c_str(), "r+b");
        ASSERT_NE(source, nullptr);
        const Bytes mark = pattern(300000, 9);
        // The middle mark runs from 150000 bytes before the 1 GiB offset to 150000 bytes after it.
        // The last mark ends exactly at the end of the source.
        for (uint64_t at : {uint64_t(0), volume - 150000, size - mark.size()}) {
            ASSERT_EQ(fseeko(source, off_t(at), SEEK_SET), 0);
            ASSERT_EQ(std::fwrite(mark.data(), 1, mark.size(), source), mark.size());
        }
        // Closing writes out what stdio still buffers, so the split that follows reads the marks.
        std::fclose(source);
    }
    SplitOutcome made = split.split();
    ASSERT_EQ(made.result, SplitResult::Done) << split_result_message(made);
    EXPECT_EQ(made.volumes_written, 2u);
    // The first volume must be filled to the limit exactly, with its header counted in the size.
    EXPECT_EQ(std::filesystem::file_size(split.out_file(made.first_volume_name)), volume);

    RecordingHost recorder;
    Host host = recorder.host();
    WeldState state;
    state.first_volume_path = split.out_file(made.first_volume_name);
    state.output_path = split.folder.file("welded.txt");
    ASSERT_TRUE(load_first_volume(&state));
    ASSERT_EQ(weld_package(&state, &host), WeldResult::Done);
    uint32_t source_crc = 0, welded_crc = 0;
    uint64_t source_size = 0, welded_size = 0;
    ASSERT_TRUE(file_crc32(split.settings.sourceFile, &source_crc, &source_size));
    ASSERT_TRUE(file_crc32(state.output_path, &welded_crc, &welded_size));
    // Sizes are compared as well as sums, so a welded file cut short or too long is named as such.
    EXPECT_EQ(welded_size, size);
    EXPECT_EQ(source_size, size);
    EXPECT_EQ(welded_crc, source_crc);
}

}  // namespace
}  // namespace test
}  // namespace morvanta
#endif
