// The walk along a chain of volumes: where a named volume lies, the step
// checks (name record, bare name, loop guard, lengths) and whether a path is
// one of the package's volumes.
#include "package/volume_chain.h"

#include <gtest/gtest.h>

#include <string>

#include "package/volume_format.h"
#include "platform/local_path.h"
#include "tests/package/volume_builder.h"
#include "tests/support/temp_folder.h"

namespace morvanta {
namespace test {
namespace {

// A volume's bytes as far as the chain looks at them: filler, then the name
// record (none for the last volume) and a trailer.
Bytes tail_volume(size_t size, const std::string &next_name) {
    // The size covers the whole file, so it must hold at least the trailer and, with a next name,
    // the record; anything less would wrap the unsigned subtraction.
    Bytes bytes(size - kTrailerSize - (next_name.empty() ? 0 : kNameRecordSize), 'x');
    if (!next_name.empty()) {
        uint8_t record[kNameRecordSize];
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(fill_name_record(record, next_name.c_str()));
        bytes.insert(bytes.end(), record, record + kNameRecordSize);
    }
    // The trailer is two zero bytes, not a checksum computed from the filler.
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

TEST(VolumeChainTest, EveryVolumeButTheLastIsAsLongAsTheFirst) {
    struct Case {
        const char *label;
        uint32_t number, count;
        uint64_t size;  // the first is 1000 bytes long
        ChainVerdict verdict;
    };
    // Volume 2 of 3 must have exactly 1000 bytes, so both 999 and 1001 are refused. Volume 3 of 3
    // may have 10 or 1000 but not 1001. Volume 1 passes even with 5, as it is the measure for the
    // others.
    const Case cases[] = {
        {"the first volume itself", 1, 3, 5, ChainVerdict::Ok},
        {"a middle volume as long", 2, 3, 1000, ChainVerdict::Ok},
        {"a middle volume shorter (cut)", 2, 3, 999, ChainVerdict::OtherPackage},
        {"a middle volume longer", 2, 3, 1001, ChainVerdict::OtherPackage},
        {"the last volume shorter", 3, 3, 10, ChainVerdict::Ok},
        {"the last volume as long", 3, 3, 1000, ChainVerdict::Ok},
        {"the last volume longer", 3, 3, 1001, ChainVerdict::OtherPackage},
        {"a count of 0 makes the first the last", 2, 0, 1001, ChainVerdict::OtherPackage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(check_volume_length(c.number, c.count, 1000, c.size), c.verdict);
    }
}

TEST(VolumeChainTest, NamedVolumesLieBesideTheFirstOnly) {
    const std::string folder = std::string("pack") + kPathSeparator;
    struct Case {
        const char *first, *name;
        size_t capacity;
        ChainVerdict verdict;
        std::string path;
    };
    // The folder comes from the first volume's path, and the name may not lead out of it or below
    // it. In 11 bytes "pack/b.mrv" just fits, while "pack/bb.mrv" has 11 characters and would need
    // a twelfth byte for its zero.
    const Case cases[] = {
        {"pack/a.mrv", "b.mrv", kVolumePathSize, ChainVerdict::Ok, "pack/b.mrv"},
        {"a.mrv", "b.mrv", kVolumePathSize, ChainVerdict::Ok, "b.mrv"},
        {"/a.mrv", "b.mrv", kVolumePathSize, ChainVerdict::Ok, "/b.mrv"},
        {"pack/a.mrv", "../b.mrv", kVolumePathSize, ChainVerdict::NameNotPlain, ""},
        {"pack/a.mrv", "sub/b.mrv", kVolumePathSize, ChainVerdict::NameNotPlain, ""},
        {"pack/a.mrv", "", kVolumePathSize, ChainVerdict::NameNotPlain, ""},
        {"pack/a.mrv", "..", kVolumePathSize, ChainVerdict::NameNotPlain, ""},
        {"pack/a.mrv", "b.mrv", 11, ChainVerdict::Ok, "pack/b.mrv"},  // ten characters and the zero
        {"pack/a.mrv", "bb.mrv", 11, ChainVerdict::PathTooLong, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.first) + " + " + c.name);
        char path[kVolumePathSize] = {};
        ASSERT_EQ(volume_path_beside(c.first, c.name, path, c.capacity), c.verdict);
        // After a refusal only the verdict is checked, not what the buffer holds.
        if (c.verdict == ChainVerdict::Ok) {
            EXPECT_EQ(std::string(path), c.path);
        }
    }
    // The first volume's own path has 255 characters and is within the limit. Its folder with the
    // backslash takes 254 and the name 13, so the joined path comes to 267.
    if (kLocalPathsLimitedTo260) {
        char path[kVolumePathSize];
        EXPECT_EQ(volume_path_beside(("C:\\" + std::string(250, 'f') + "\\a").c_str(), "b23456789.mrv", path,
                                     sizeof path),
                  ChainVerdict::PathTooLong);
    }
    EXPECT_STREQ(path_file_name("pack/a.mrv"), "a.mrv");
    EXPECT_STREQ(path_file_name("a.mrv"), "a.mrv");
}

// Three volumes on disk whose records name one another as a case says.
class ChainFiles : public ::testing::Test {
protected:
    // The files are called v1, v2 and v3, the same names the cases write into the records.
    std::string volume(int n) { return folder.file("v" + std::to_string(n)); }
    // A failed assertion here leaves only this helper; the test goes on with the file missing.
    void make(int n, size_t size, const std::string &next) { ASSERT_TRUE(write_bytes(volume(n), tail_volume(size, next))); }
    FileInfo info_of(int n) {
        FileInfo info;
        EXPECT_TRUE(native_file_ops().inspect(volume(n).c_str(), true, &info));
        return info;
    }

    // Walks from volume 1 as a reader does; the verdict that ends the walk
    // (Ok at the last volume) and the number of the volume it concerns.
    ChainVerdict walk(uint32_t count, uint32_t *concerned, std::string *path) {
        VolumeChain chain;
        // The 1000 is the length the other volumes are held against, so every case has to make
        // volume 1 that long.
        EXPECT_EQ(chain.start(volume(1).c_str(), info_of(1), count, 1000), ChainVerdict::Ok);
        VolumeTail tail;
        // The tail of volume 1 is read before the loop, because each step needs the name from the
        // volume it leaves.
        EXPECT_EQ(read_volume_tail(native_file_ops(), volume(1).c_str(), &tail), ChainVerdict::Ok);
        while (!chain.last()) {
            // The count still promises more volumes here, so a volume without a name record is an
            // error and not the end.
            ChainVerdict verdict = tail.named ? chain.step_to(tail.next_name) : ChainVerdict::NameWithoutEnd;
            if (verdict == ChainVerdict::Ok) {
                // Overwrites the tail with that of the next volume, so step_to must have used the
                // old name by now. The chain itself has not moved yet: a failure here still
                // concerns the volume being left.
                verdict = read_volume_tail(native_file_ops(), chain.next_path(), &tail);
                if (verdict == ChainVerdict::Ok) verdict = chain.arrive(tail.info, tail.size);
                // From arrive on, the number and path are those of the new volume, so a repeated
                // volume or a wrong length is reported under the new number.
                if (verdict == ChainVerdict::Ok) verdict = chain.length_verdict();
            }
            if (verdict != ChainVerdict::Ok) {
                *concerned = chain.number();
                *path = chain.path();
                return verdict;
            }
        }
        *concerned = chain.number();
        *path = chain.path();
        return ChainVerdict::Ok;
    }

    // One folder for each test, as the framework creates a new fixture object for every TEST_F.
    TempFolder folder;
};

TEST_F(ChainFiles, StepsTellWhatEndsTheWalkAndWhere) {
    struct Case {
        const char *label;
        uint32_t count;
        size_t sizes[3];
        const char *names[3];  // the record of each volume
        ChainVerdict verdict;
        uint32_t number;  // of the volume the walk ends at
        int file;         // the file that volume is
    };
    // The loops use a count of 9 so that the walk does not stop at the count before the repeat
    // shows. With v1, v2, v3, v2 the fourth volume is the file v2, hence number 4 and file 2. A
    // bad or missing name is charged to the volume whose record holds it: v2 naming "v9" ends at
    // number 2.
    const Case cases[] = {
        {"a whole chain", 3, {1000, 1000, 500}, {"v2", "v3", ""}, ChainVerdict::Ok, 3, 3},
        {"a loop back to the second volume", 9, {1000, 1000, 1000}, {"v2", "v3", "v2"}, ChainVerdict::ReachedTwice, 4, 2},
        {"a loop back to the first volume", 9, {1000, 1000, 1000}, {"v2", "v1", ""}, ChainVerdict::ReachedTwice, 3, 1},
        {"a middle volume of another length", 3, {1000, 999, 500}, {"v2", "v3", ""}, ChainVerdict::OtherPackage, 2, 2},
        {"a last volume longer than the first", 3, {1000, 1000, 1200}, {"v2", "v3", ""}, ChainVerdict::OtherPackage, 3, 3},
        {"a name record naming a path", 3, {1000, 1000, 500}, {"v2", "../v3", ""}, ChainVerdict::NameNotPlain, 2, 2},
        {"a volume that is not there", 3, {1000, 1000, 500}, {"v2", "v9", ""}, ChainVerdict::Missing, 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // All three files are written anew for each case, as the cases share one folder; v3 exists
        // even where the chain does not reach it.
        for (int n = 1; n <= 3; ++n) make(n, c.sizes[n - 1], c.names[n - 1]);
        uint32_t number = 0;
        std::string path;
        EXPECT_EQ(walk(c.count, &number, &path), c.verdict);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(path, volume(c.file));
    }
}

TEST_F(ChainFiles, VolumesAreToldApartByPathWhereTheFileSystemCannotTell) {
    // visit both asks and records: the first "a" is new, and the same path a moment later is
    // Again.
    VolumeIdentities seen;
    FileInfo unknown;
    EXPECT_EQ(seen.visit(unknown, "a"), VolumeIdentities::First);
    EXPECT_EQ(seen.visit(unknown, "b"), VolumeIdentities::First);
    EXPECT_EQ(seen.visit(unknown, "a"), VolumeIdentities::Again);
    FileInfo known;
    // With identified set, device and index decide. The "a" seen before had no identity, so it
    // does not match this one, while "c" matches through the same device and index.
    known.identified = true;
    known.device = 1;
    known.index = 2;
    EXPECT_EQ(seen.visit(known, "a"), VolumeIdentities::First);  // identity, not the path, tells it
    EXPECT_EQ(seen.visit(known, "c"), VolumeIdentities::Again);
}

TEST_F(ChainFiles, AnOutputIsFoundAmongTheVolumes) {
    make(1, 1000, "v2");
    make(2, 1000, "v3");
    make(3, 1000, "v2");  // a loop: the walk still ends
    ASSERT_TRUE(write_bytes(folder.file("other"), Bytes(10, 'o')));
    struct Case {
        std::string output;
        uint32_t count;
        OutputCheck check;
    };
    // For "other" the count of 9 is never reached by three files, so the walk has to end at the
    // repeated v2 and report the output as free.
    const Case cases[] = {
        {volume(1), 3, OutputCheck::IsVolume},
        {volume(3), 3, OutputCheck::IsVolume},
        {volume(3), 2, OutputCheck::Free},  // past the count the chain is not followed
        {folder.file("other"), 9, OutputCheck::Free},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.output);
        FileInfo output;
        ASSERT_TRUE(native_file_ops().inspect(c.output.c_str(), true, &output));
        char found[kVolumePathSize] = {};
        EXPECT_EQ(output_is_volume(native_file_ops(), volume(1).c_str(), info_of(1), c.count, c.output.c_str(), output,
                                   found),
                  c.check);
        // The found path is set against the output only when a volume matched.
        if (c.check == OutputCheck::IsVolume) {
            EXPECT_EQ(std::string(found), c.output);
        }
    }
    // Without identities the paths tell.
    char found[kVolumePathSize] = {};
    // Volume 2 is reached only through the record in volume 1, so its path is joined from the
    // first volume's folder and the name "v2" before it can match the output.
    EXPECT_EQ(output_is_volume(native_file_ops(), volume(1).c_str(), FileInfo(), 3, volume(2).c_str(), FileInfo(), found),
              OutputCheck::IsVolume);
    EXPECT_EQ(std::string(found), volume(2));
}

}  // namespace
}  // namespace test
}  // namespace morvanta
