// ZIP mode: the welded archive unpacked into the extract folder, entry by
// entry, with the file-exists question, the progress, and the refusals of
// entries that would lead outside the folder.
#include <gtest/gtest.h>

#include <cctype>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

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
    EXPECT_EQ(x.extract(), ExtractResult::Done);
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
    EXPECT_EQ(x.script.statuses[0], x.fixture.folder.file("extracted"));
    EXPECT_EQ(x.script.statuses[1], "a.txt");
    EXPECT_EQ(x.script.statuses[2], x.extracted("docs"));
}

// Staged in the extract folder itself (as the tool stages it), the archive
// is unpacked there, the folder made first, and only its entries stay.
TEST(UnpackZip, AnArchiveStagedInTheExtractFolderIsUnpackedThere) {
    Extraction x;
    x.split(make_zip({{"a.txt", pattern(50, 1)}}), "archive.zip", true);
    std::snprintf(x.state.temporary_folder, sizeof x.state.temporary_folder, "%s", x.state.extract_folder);
    EXPECT_EQ(x.extract(), ExtractResult::Done);
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(x.extracted(""))) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"a.txt"});
}

#ifndef _WIN32
// An entry is unpacked through a temporary file, but ends up with the access
// of any new file in its folder (the process's umask), not the temporary
// file's owner-only mode.
TEST(UnpackZip, EntriesGetTheAccessOfNewFiles) {
    const mode_t mask = ::umask(022);
    Extraction x;
    x.split(make_zip({{"a.txt", pattern(10, 1)}}), "archive.zip", true);
    EXPECT_EQ(x.extract(), ExtractResult::Done);
    EXPECT_EQ(fs::status(x.extracted("a.txt")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    ::umask(mask);
}
#endif

TEST(UnpackZip, ExistingFilesAskedYesToAllSkipAndCancel) {
    Extraction x;
    Bytes zip = make_zip({{"docs/", {}}, {"docs/a.txt", pattern(100, 1)}, {"docs/b.txt", pattern(100, 2)},
                          {"docs/c.txt", pattern(100, 3)}});
    x.split(zip, "archive.zip", true);
    ASSERT_EQ(x.extract(), ExtractResult::Done);
    Bytes mine = bytes_of("mine");
    for (const char *name : {"a.txt", "b.txt", "c.txt"}) write_bytes(x.extracted(join_path("docs", name)), mine);

    // Skip on every file: nothing written, the progress still reaches its end.
    x.load();
    x.script = ExtractHost();
    x.script.overwrite_answers = {OverwriteChoice::Skip, OverwriteChoice::Skip, OverwriteChoice::Skip};
    EXPECT_EQ(x.extract(), ExtractResult::Done);
    EXPECT_EQ(x.script.overwrites, (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(x.script.position, 5u);
    EXPECT_TRUE(load_bytes(x.extracted(join_path("docs", "c.txt"))) == mine);

    // Cancel on the second: the first is replaced, the rest untouched, no temporary file.
    x.load();
    x.script = ExtractHost();
    x.script.overwrite_answers = {OverwriteChoice::Yes, OverwriteChoice::Cancel};
    EXPECT_EQ(x.extract(), ExtractResult::Cancelled);
    EXPECT_TRUE(load_bytes(x.extracted(join_path("docs", "a.txt"))) == pattern(100, 1));
    EXPECT_TRUE(load_bytes(x.extracted(join_path("docs", "b.txt"))) == mine);
    EXPECT_TRUE(x.temporary_empty());

    // Yes to all answers for every further file.
    x.load();
    x.script = ExtractHost();
    x.script.overwrite_answers = {OverwriteChoice::YesToAll};
    EXPECT_EQ(x.extract(), ExtractResult::Done);
    EXPECT_EQ(x.script.overwrites.size(), 1u);
    EXPECT_TRUE(load_bytes(x.extracted(join_path("docs", "c.txt"))) == pattern(100, 3));
    EXPECT_TRUE(temporaries_under(x.extracted("")).empty());
}

// An entry goes through a temporary file beside its target: asked about only
// when it is whole, and put in place only when the answer allows it.
TEST(UnpackZip, EachAnswerLeavesNoTemporaryFile) {
    const Bytes mine = bytes_of("mine"), theirs = pattern(300000, 7);  // several pieces and a part
    const struct {
        OverwriteChoice answer;
        ExtractResult result;
        bool replaced;
    } cases[] = {
        {OverwriteChoice::Yes, ExtractResult::Done, true},
        {OverwriteChoice::Skip, ExtractResult::Done, false},
        {OverwriteChoice::Cancel, ExtractResult::Cancelled, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.answer));
        Extraction x;
        x.split(make_zip({{"big.bin", theirs}}), "archive.zip", true, nullptr, 200000);
        fs::create_directory(x.extracted(""));
        write_bytes(x.extracted("big.bin"), mine);
        x.script.overwrite_answers = {c.answer};
        EXPECT_EQ(x.extract(), c.result);
        EXPECT_EQ(x.script.overwrites, std::vector<std::string>{"big.bin"});
        EXPECT_TRUE(load_bytes(x.extracted("big.bin")) == (c.replaced ? theirs : mine));
        EXPECT_TRUE(temporaries_under(x.extracted("")).empty());
        EXPECT_TRUE(x.temporary_empty());
    }
}

// A damaged entry is never asked about and leaves nothing, not even where a
// file of its name was: that one stays as it was.
TEST(UnpackZip, DamagedEntryLeavesNothing) {
    Extraction x;
    x.split(make_zip({{"good.txt", pattern(70000, 1)}, {"bad.bin", pattern(150000, 2), true}}), "archive.zip", true,
            nullptr, 100000);
    fs::create_directory(x.extracted(""));
    write_bytes(x.extracted("bad.bin"), bytes_of("mine"));
    x.script.overwrite_answers = {OverwriteChoice::Yes};
    EXPECT_EQ(x.extract(), ExtractResult::CannotUnpack);
    EXPECT_TRUE(x.script.overwrites.empty());
    EXPECT_TRUE(load_bytes(x.extracted("good.txt")) == pattern(70000, 1));
    EXPECT_TRUE(load_bytes(x.extracted("bad.bin")) == bytes_of("mine"));
    EXPECT_TRUE(temporaries_under(x.extracted("")).empty());
    EXPECT_TRUE(x.temporary_empty());
}

// An entry that cannot be written or put in place loses nothing: the
// temporary file goes, a file of its name stays.
TEST(UnpackZip, WriteAndPlaceFailuresLeaveNoTemporaryFile) {
    static FileHandle entry_file;
    static int good_writes;
    FileOps failing = native_file_ops();
    failing.open_write = [](const char *path) { return entry_file = native_file_ops().open_write(path); };
    failing.write = [](FileHandle file, const void *bytes, uint32_t count) {
        if (file == entry_file && good_writes-- <= 0) return false;
        return native_file_ops().write(file, bytes, count);
    };
    for (int writes : {0, 2}) {  // the first piece, the third
        SCOPED_TRACE(writes);
        Extraction x;
        x.split(make_zip({{"big.bin", pattern(300000, 7)}}), "archive.zip", true, nullptr, 200000);
        fs::create_directory(x.extracted(""));
        write_bytes(x.extracted("big.bin"), bytes_of("mine"));
        entry_file = nullptr;
        good_writes = writes;
        x.state.files = &failing;
        x.script.overwrite_answers = {OverwriteChoice::Yes};
        EXPECT_EQ(x.extract(), ExtractResult::WriteFailed);
        EXPECT_TRUE(x.script.overwrites.empty());
        EXPECT_TRUE(load_bytes(x.extracted("big.bin")) == bytes_of("mine"));
        EXPECT_TRUE(temporaries_under(x.extracted("")).empty());
    }
    // A folder where the entry's file would go: not asked about, not replaced.
    Extraction x;
    x.split(make_zip({{"a.txt", pattern(10, 1)}}), "archive.zip", true);
    fs::create_directories(x.extracted(join_path("a.txt", "inner")));
    EXPECT_EQ(x.extract(), ExtractResult::CannotCreateOutput);
    EXPECT_TRUE(fs::is_directory(x.extracted(join_path("a.txt", "inner"))));
    EXPECT_TRUE(temporaries_under(x.extracted("")).empty());
}

// A fatal end while an entry or the plain output is being written removes
// its temporary file.
TEST(UnpackZip, FatalEndRemovesTheEntrysTemporaryFile) {
    for (bool entry : {true, false}) {
        SCOPED_TRACE(entry);
        Extraction x;
        x.split(make_zip({{"a.txt", pattern(10, 1)}}), "archive.zip", true);
        fs::create_directory(x.extracted(""));
        PendingOutput &pending = entry ? x.state.entry_pending : x.state.output_pending;
        ASSERT_TRUE(begin_output(native_file_ops(), &pending, x.extracted("a.txt").c_str()));
        end_extractor(&x.state, ExtractFatal::CannotRead);
        EXPECT_EQ(x.state.fatal, ExtractFatal::CannotRead);
        EXPECT_TRUE(temporaries_under(x.extracted("")).empty());
        EXPECT_EQ(pending.file, nullptr);
        EXPECT_FALSE(fs::exists(x.extracted("a.txt")));
    }
}

TEST(UnpackZip, BrokenAndHostileArchivesWriteNothingOutside) {
    struct Case {
        const char *label;
        std::vector<ZipEntry> entries;
        ExtractResult expected;
    };
    const Case cases[] = {
        {"no entries: a valid archive, unpacked to nothing", {}, ExtractResult::Done},
        {"CRC-32 damaged", {{"a.txt", pattern(500, 1), true}}, ExtractResult::CannotUnpack},
        {"dot-dot component", {{"ok.txt", pattern(5, 1)}, {"../escape.txt", pattern(5, 2)}}, ExtractResult::CannotUnpack},
        {"dot-dot inside", {{"a/../../escape.txt", pattern(5, 2)}}, ExtractResult::CannotUnpack},
        {"dot-dot with backslashes", {{"a\\..\\..\\escape.txt", pattern(5, 2)}}, ExtractResult::CannotUnpack},
        {"absolute with a slash", {{"/tmp/escape.txt", pattern(5, 2)}}, ExtractResult::CannotUnpack},
        {"absolute with a backslash", {{"\\escape.txt", pattern(5, 2)}}, ExtractResult::CannotUnpack},
        {"drive colon", {{"C:escape.txt", pattern(5, 2)}}, ExtractResult::CannotUnpack},
        {"name over 260 characters", {{std::string(300, 'n'), pattern(5, 2)}}, ExtractResult::CannotUnpack},
        // A 5-byte stored entry that states 3.75 GB: refused when its bytes
        // run out, nothing kept (it once took that much memory first).
        {"stored entry stating more than it holds", {{"big.txt", pattern(5, 2), false, 0xF0000000u}},
         ExtractResult::CannotUnpack},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Extraction x;
        x.split(make_zip(c.entries), "archive.zip", true);
        EXPECT_EQ(x.extract(), c.expected);
        EXPECT_TRUE(x.temporary_empty());
        EXPECT_TRUE(temporaries_under(x.extracted("")).empty());
        EXPECT_FALSE(exists(x.fixture.folder.file("escape.txt")));
        EXPECT_FALSE(exists(join_path(x.fixture.out, "escape.txt")));
    }
    // Not a ZIP archive at all.
    Extraction x;
    x.split(pattern(3000, 4), "archive.zip", true);
    EXPECT_EQ(x.extract(), ExtractResult::CannotUnpack);
    EXPECT_TRUE(x.temporary_empty());
}

// Names Windows would not keep as written (a device, a dropped ending, dots
// only, an earlier entry's name in other letter case) are refused by name before anything of that entry is written; the
// entries before it stay. Never a question about a file that is not there.
TEST(UnpackZip, NamesWindowsWouldNotKeepAreRefusedByName) {
    struct Case {
        const char *entry;
        EntryRefusal why;
    };
    const Case cases[] = {
        {"CON", EntryRefusal::DeviceName},         {"NUL.txt", EntryRefusal::DeviceName},
        {"sub/aux", EntryRefusal::DeviceName},     {"COM1.log", EntryRefusal::DeviceName},
        {"lpt9/x.txt", EntryRefusal::DeviceName},  {"keep.txt.", EntryRefusal::DroppedEnding},
        {"keep.txt ", EntryRefusal::DroppedEnding}, {"dir./x.txt", EntryRefusal::DroppedEnding},
        {".../x.txt", EntryRefusal::DotsOnly},     {"./x.txt", EntryRefusal::DotsOnly},
        {"../x.txt", EntryRefusal::LeadsOutside},
        // Windows would make it the file of the entry before it.
        {"KEEP.TXT", EntryRefusal::SameAsEarlier},  {"Keep.txt", EntryRefusal::SameAsEarlier},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        Extraction x;
        x.split(make_zip({{"keep.txt", pattern(20, 1)}, {c.entry, pattern(30, 2)}, {"after.txt", pattern(5, 3)}}),
                "archive.zip", true);
        EXPECT_EQ(x.extract(), ExtractResult::CannotUnpack);
        EXPECT_EQ(x.state.entry_refusal, c.why);
        EXPECT_EQ(std::string(x.state.refused_entry), c.entry);
        EXPECT_TRUE(x.script.overwrites.empty());
        EXPECT_TRUE(load_bytes(x.extracted("keep.txt")) == pattern(20, 1));
        EXPECT_FALSE(exists(x.extracted("after.txt")));
        EXPECT_TRUE(temporaries_under(x.extracted("")).empty());
        EXPECT_TRUE(x.temporary_empty());
        char text[kEntryTextSize];
        entry_refusal_message(&x.state, text);
        EXPECT_EQ(std::string(text), "The entry \"" + std::string(c.entry) + "\" cannot be unpacked under its name!\n" +
                                         entry_refusal_reason(c.why) + "\nNothing of it was written.");
    }
}

// A name flagged as UTF-8 is written in the system's form: on Windows the
// ANSI code page, a name it cannot hold refused by name; on POSIX the bytes.
TEST(UnpackZip, Utf8NamesAreWrittenInTheSystemsForm) {
    const uint16_t kUtf8 = 1 << 11;
    Extraction x;
    x.split(make_zip({{"caf\xC3\xA9.txt", pattern(9, 1), false, 0, kUtf8}, {"plain\xE9.txt", pattern(8, 2)}}),
            "archive.zip", true);
    EXPECT_EQ(x.extract(), ExtractResult::Done);
#ifdef _WIN32
    // What the code page makes of it, as the system itself converts it.
    char local[32] = {};
    BOOL substituted = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, L"caf\u00E9.txt", -1, local, sizeof local, nullptr, &substituted);
    if (!substituted) EXPECT_TRUE(load_bytes(x.extracted(local)) == pattern(9, 1));
#else
    EXPECT_TRUE(load_bytes(x.extracted("caf\xC3\xA9.txt")) == pattern(9, 1));
#endif
    EXPECT_FALSE(exists(x.extracted("caf\xC3\x83\xC2\xA9.txt")));  // never the UTF-8 bytes read as ANSI
    // An unflagged name is taken as it is stored.
    EXPECT_TRUE(load_bytes(x.extracted("plain\xE9.txt")) == pattern(8, 2));

    // Invalid UTF-8, and (where the code page cannot hold it) a Greek capital omega.
    std::vector<std::string> refused = {"bad\xC3.txt"};
#ifdef _WIN32
    char omega[8];
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, L"\u03A9", -1, omega, sizeof omega, nullptr, &substituted);
    if (substituted) refused.push_back("\xCE\xA9mega.txt");
#endif
    for (const std::string &name : refused) {
        SCOPED_TRACE(name);
        Extraction y;
        y.split(make_zip({{name, pattern(9, 1), false, 0, kUtf8}}), "archive.zip", true);
        EXPECT_EQ(y.extract(), ExtractResult::CannotUnpack);
        EXPECT_EQ(y.state.entry_refusal, EntryRefusal::NotInCodePage);
        EXPECT_TRUE(std::filesystem::is_empty(y.extracted("")));
    }
}

// Archives written without folder entries: the folders come with the files,
// inside the extract folder only.
TEST(UnpackZip, FoldersWithoutTheirEntriesAreMadeInside) {
    Extraction x;
    x.split(make_zip({{"docs/sub/a.txt", pattern(50, 1)}, {"docs/b.txt", pattern(60, 2)}, {"x/y/z/", {}}}),
            "archive.zip", true);
    EXPECT_EQ(x.extract(), ExtractResult::Done);
    EXPECT_TRUE(load_bytes(x.extracted(join_path(join_path("docs", "sub"), "a.txt"))) == pattern(50, 1));
    EXPECT_TRUE(load_bytes(x.extracted(join_path("docs", "b.txt"))) == pattern(60, 2));
    EXPECT_TRUE(fs::is_directory(x.extracted(join_path(join_path("x", "y"), "z"))));
    EXPECT_TRUE(x.temporary_empty());
}

// A level of an entry's path that is a file, or a link (even to a folder),
// is never gone through: the extraction ends with 6 naming it, and nothing
// appears where the link leads.
TEST(UnpackZip, ALinkOrFileInAnEntrysPathIsNotGoneThrough) {
    struct Case {
        const char *label;
        const char *entry;
        bool link;
    };
    const Case cases[] = {
        {"file in the way", "docs/a.txt", false},
        {"file in the way of a folder entry", "docs/", false},
#ifndef _WIN32
        {"link to a folder outside", "docs/a.txt", true},
        {"link under a folder entry", "docs/inner/", true},
#endif
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Extraction x;
        x.split(make_zip({{c.entry, std::string(c.entry).back() == '/' ? Bytes() : pattern(40, 3)}}), "archive.zip",
                true);
        fs::create_directory(x.extracted(""));
        std::string outside = x.fixture.folder.file("outside");
        fs::create_directory(outside);
        if (c.link) fs::create_directory_symlink(outside, x.extracted("docs"));
        else write_bytes(x.extracted("docs"), bytes_of("mine"));
        EXPECT_EQ(x.extract(), ExtractResult::CannotCreateFolder);
        EXPECT_EQ(std::string(x.state.failed_path), x.extracted("docs"));
        EXPECT_TRUE(fs::is_empty(outside));
        if (!c.link) {
            EXPECT_TRUE(load_bytes(x.extracted("docs")) == bytes_of("mine"));
        }
        EXPECT_TRUE(temporaries_under(x.extracted("")).empty());
        EXPECT_TRUE(x.temporary_empty());
    }
}

TEST(UnpackZip, TargetPaths) {
    char target[kMaxPath + 1];
    std::string sep(1, kPathSeparator);
    ASSERT_TRUE(entry_target_path("out", "docs/a.txt", target));
    EXPECT_EQ(std::string(target), "out" + sep + "docs" + sep + "a.txt");
    ASSERT_TRUE(entry_target_path("out", "a/b/", target));
    EXPECT_EQ(std::string(target), "out" + sep + "a" + sep + "b");
    ASSERT_TRUE(entry_target_path("out", "..a/b", target));  // only exactly two dots lead out
    EXPECT_FALSE(entry_target_path("out", "..", target));
    EXPECT_FALSE(entry_target_path(std::string(250, 'f').c_str(), "long name.txt", target));
}

}  // namespace
}  // namespace test
}  // namespace morvanta
