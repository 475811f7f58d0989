// ZIP mode: the welded archive unpacked into the extract folder, entry by
// entry, with the file-exists question, the progress, and the refusals of
// entries that would lead outside the folder.
#include <gtest/gtest.h>

#include "extractor/zip_unpack.h"
#include "tests/extractor/extract_support.h"

namespace morvanta {
namespace test {
namespace {

namespace fs = std::filesystem;

TEST(UnpackZip, FoldersFilesAndEmptyEntriesWithTheirProgress) {
    Extraction x;
    Bytes big = pattern(45000, 2);
    x.split(make_zip({{"docs/", {}}, {"docs/a.txt", big}, {"docs/sub/", {}}, {"empty.txt", {}}, {"top.bin", pattern(7, 3)}}),
            "archive.zip", true);
    EXPECT_EQ(x.state.auto_extract, 1u);
    EXPECT_EQ(x.extract(), kExtractDone);
    EXPECT_TRUE(load_bytes(x.extracted(join_path("docs", "a.txt"))) == big);
    EXPECT_TRUE(fs::is_directory(x.extracted(join_path("docs", "sub"))));
    EXPECT_TRUE(exists(x.extracted("empty.txt")));
    EXPECT_EQ(fs::file_size(x.extracted("empty.txt")), 0u);
    EXPECT_TRUE(load_bytes(x.extracted("top.bin")) == pattern(7, 3));
    EXPECT_TRUE(x.temporary_empty());
    // 0 at the start of the weld, 1 after it, one more for each of the five entries.
    EXPECT_EQ(x.script.range, 6u);
    EXPECT_EQ(x.script.positions, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6}));
    // A folder entry names the folder that holds the new folder.
    ASSERT_EQ(x.script.statuses.size(), 5u);
    EXPECT_EQ(x.script.statuses[0], "Extracting \"" + x.fixture.folder.file("extracted") + "\". Please wait...");
    EXPECT_EQ(x.script.statuses[1], "Extracting \"a.txt\". Please wait...");
    EXPECT_EQ(x.script.statuses[2], "Extracting \"" + x.extracted("docs") + "\". Please wait...");
}

TEST(UnpackZip, ExistingFilesAskedYesToAllSkipAndCancel) {
    Extraction x;
    Bytes zip = make_zip({{"docs/", {}}, {"docs/a.txt", pattern(100, 1)}, {"docs/b.txt", pattern(100, 2)},
                          {"docs/c.txt", pattern(100, 3)}});
    x.split(zip, "archive.zip", true);
    ASSERT_EQ(x.extract(), kExtractDone);
    Bytes mine = bytes_of("mine");
    for (const char *name : {"a.txt", "b.txt", "c.txt"}) write_bytes(x.extracted(join_path("docs", name)), mine);

    // Skip on every file: nothing written, the progress still reaches its end.
    x.load();
    x.script = ExtractHost();
    x.script.overwrite_answers = {OverwriteChoice::Skip, OverwriteChoice::Skip, OverwriteChoice::Skip};
    EXPECT_EQ(x.extract(), kExtractDone);
    EXPECT_EQ(x.script.overwrites, (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(x.script.position, 5u);
    EXPECT_TRUE(load_bytes(x.extracted(join_path("docs", "c.txt"))) == mine);

    // Cancel on the second: the first is replaced, the rest untouched, no temporary file.
    x.load();
    x.script = ExtractHost();
    x.script.overwrite_answers = {OverwriteChoice::Yes, OverwriteChoice::Cancel};
    EXPECT_EQ(x.extract(), kExtractCancelled);
    EXPECT_TRUE(load_bytes(x.extracted(join_path("docs", "a.txt"))) == pattern(100, 1));
    EXPECT_TRUE(load_bytes(x.extracted(join_path("docs", "b.txt"))) == mine);
    EXPECT_TRUE(x.temporary_empty());

    // Yes to all answers for every further file.
    x.load();
    x.script = ExtractHost();
    x.script.overwrite_answers = {OverwriteChoice::YesToAll};
    EXPECT_EQ(x.extract(), kExtractDone);
    EXPECT_EQ(x.script.overwrites.size(), 1u);
    EXPECT_TRUE(load_bytes(x.extracted(join_path("docs", "c.txt"))) == pattern(100, 3));
}

TEST(UnpackZip, BrokenAndHostileArchivesWriteNothingOutside) {
    struct Case {
        const char *label;
        std::vector<ZipEntry> entries;
        int expected;
    };
    const Case cases[] = {
        {"no entries", {}, kExtractCannotUnpack},
        {"a file without its folder entry", {{"docs/a.txt", pattern(5, 1)}}, kExtractCannotCreateOutput},
        {"CRC-32 damaged", {{"a.txt", pattern(500, 1), true}}, kExtractCannotUnpack},
        {"dot-dot component", {{"ok.txt", pattern(5, 1)}, {"../escape.txt", pattern(5, 2)}}, kExtractCannotUnpack},
        {"dot-dot inside", {{"a/../../escape.txt", pattern(5, 2)}}, kExtractCannotUnpack},
        {"dot-dot with backslashes", {{"a\\..\\..\\escape.txt", pattern(5, 2)}}, kExtractCannotUnpack},
        {"absolute with a slash", {{"/tmp/escape.txt", pattern(5, 2)}}, kExtractCannotUnpack},
        {"absolute with a backslash", {{"\\escape.txt", pattern(5, 2)}}, kExtractCannotUnpack},
        {"drive colon", {{"C:escape.txt", pattern(5, 2)}}, kExtractCannotUnpack},
        {"name over 260 characters", {{std::string(300, 'n'), pattern(5, 2)}}, kExtractCannotUnpack},
        // Found by fuzzing: a 5-byte stored entry that states 3.75 GB took that
        // much memory before its read failed (a 32-bit extractor said it had
        // none).
        {"stored entry stating more than it holds", {{"big.txt", pattern(5, 2), false, 0xF0000000u}},
         kExtractCannotUnpack},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Extraction x;
        x.split(make_zip(c.entries), "archive.zip", true);
        EXPECT_EQ(x.extract(), c.expected);
        EXPECT_TRUE(x.temporary_empty());
        EXPECT_FALSE(exists(x.fixture.folder.file("escape.txt")));
        EXPECT_FALSE(exists(join_path(x.fixture.out, "escape.txt")));
    }
    // Not a ZIP archive at all.
    Extraction x;
    x.split(pattern(3000, 4), "archive.zip", true);
    EXPECT_EQ(x.extract(), kExtractCannotUnpack);
    EXPECT_TRUE(x.temporary_empty());
}

TEST(UnpackZip, EntrySizesTheArchiveCanHold) {
    struct Case {
        const char *label;
        uint32_t method;
        uint64_t compressed, uncompressed, archive;
        bool possible;
    };
    const Case cases[] = {
        {"stored, as stated", 0, 500, 500, 1000, true},
        {"stored, more than its bytes", 0, 500, 501, 1000, false},
        {"deflated at the most deflate makes", 8, 1000, 1032000, 2000, true},
        {"deflated beyond it", 8, 1000, 1032001, 2000, false},
        {"stored bytes past the archive", 8, 2001, 10, 2000, false},
        {"an empty entry", 0, 0, 0, 22, true},
        {"another method: left to unzip", 12, 100, 1u << 30, 2000, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(entry_sizes_possible(c.method, c.compressed, c.uncompressed, c.archive), c.possible) << c.label;
}

TEST(UnpackZip, TargetPaths) {
    char target[kMaxPath + 1];
    std::string sep(1, kPathSeparator);
    ASSERT_TRUE(entry_target_path("out", "docs/a.txt", target));
    EXPECT_EQ(std::string(target), "out" + sep + "docs" + sep + "a.txt");
    ASSERT_TRUE(entry_target_path("out", "a/b/", target));
    EXPECT_EQ(std::string(target), "out" + sep + "a" + sep + "b");
    ASSERT_TRUE(entry_target_path("out", "..a/b..", target));  // only exactly two dots lead out
    EXPECT_FALSE(entry_target_path("out", "..", target));
    EXPECT_FALSE(entry_target_path(std::string(250, 'f').c_str(), "long name.txt", target));
}

}  // namespace
}  // namespace test
}  // namespace morvanta
