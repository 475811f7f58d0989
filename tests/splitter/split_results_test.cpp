// Every result code of the split engine, each reached by a real condition
// where one can be made, otherwise by a file layer that fails on purpose.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <vector>

#include "platform/local_path.h"
#include "tests/splitter/split_support.h"

namespace morvanta {
namespace test {
namespace {

// The native files, except where a fault is planned: matched by the end of
// the path (a file name), or by counting writes.
struct Faults {
    std::string open_read, size, read, open_write, seek;  // the end of a path, or empty
    uint64_t reported_size = 0;                           // with size_lies: what size() reports
    bool size_lies = false;
    int failing_write = 0;  // the n-th write fails (1 = the first); 0: none
    int writes = 0;
    int failing_open_write = 0, open_writes = 0;  // the n-th open_write fails
    int reads_before_failure = 0;  // reads of the `read` file that succeed before they fail
};
Faults g_faults;

struct FaultyHandle {
    FileHandle inner;
    std::string path;
};

bool names(const std::string &path, const std::string &name) {
    return !name.empty() && path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0;
}

FileHandle wrap(FileHandle inner, const char *path) { return inner ? new FaultyHandle{inner, path} : nullptr; }
FaultyHandle *unwrap(FileHandle file) { return static_cast<FaultyHandle *>(file); }

const FileOps &faulty_file_ops() {
    static const FileOps ops = {
        [](const char *path) -> FileHandle {
            if (names(path, g_faults.open_read)) return nullptr;
            return wrap(native_file_ops().open_read(path), path);
        },
        [](const char *path) { return wrap(native_file_ops().create_write(path), path); },
        [](const char *path) -> FileHandle {
            if (names(path, g_faults.open_write) || ++g_faults.open_writes == g_faults.failing_open_write) return nullptr;
            return wrap(native_file_ops().open_write(path), path);
        },
        [](FileHandle file, uint64_t *size) {
            if (names(unwrap(file)->path, g_faults.size)) {
                if (!g_faults.size_lies) return false;
                *size = g_faults.reported_size;
                return true;
            }
            return native_file_ops().size(unwrap(file)->inner, size);
        },
        [](FileHandle file, void *buffer, uint32_t count) {
            if (names(unwrap(file)->path, g_faults.read) && g_faults.reads_before_failure-- <= 0) return false;
            return native_file_ops().read(unwrap(file)->inner, buffer, count);
        },
        [](FileHandle file, const void *buffer, uint32_t count) {
            if (++g_faults.writes == g_faults.failing_write) return false;
            return native_file_ops().write(unwrap(file)->inner, buffer, count);
        },
        [](FileHandle file, uint64_t offset) {
            if (names(unwrap(file)->path, g_faults.seek)) return false;
            return native_file_ops().seek(unwrap(file)->inner, offset);
        },
        [](FileHandle file) {
            native_file_ops().close(unwrap(file)->inner);
            delete unwrap(file);
        },
        native_file_ops().remove,
        native_file_ops().folder_exists,
        native_file_ops().create_folder,
        native_file_ops().inspect,
        [](FileHandle file, FileInfo *info) { return native_file_ops().inspect_open(unwrap(file)->inner, info); },
        native_file_ops().create_temp,
        native_file_ops().rename,
    };
    return ops;
}

// Allocations fail from the n-th on (1 = the first); 0: never.
int g_failing_allocation = 0;
int g_allocations = 0;
void *counted_malloc(size_t size) {
    if (++g_allocations >= g_failing_allocation && g_failing_allocation > 0) return nullptr;
    return std::malloc(size);
}

class SplitResults : public ::testing::Test {
protected:
    SplitResults() {
        g_faults = Faults();
        g_failing_allocation = g_allocations = 0;
        f.dress(StubMode::Executable, StubMode::Executable);
        f.settings.maxVolumeSize = 16000;  // 40000 bytes: four volumes
        f.set_source(40000);
    }
    SplitOutcome split_with_faults() {
        f.clear_output();
        return f.split(&faulty_file_ops());
    }
    SplitFixture f;
};

TEST_F(SplitResults, UnreadableStubs) {
    f.settings.headpieceFilename = f.folder.file("missing.stu");
    EXPECT_EQ(f.split().result, SplitResult::StubUnreadable);
    f.dress(StubMode::Executable, StubMode::Executable);
    f.settings.tailpieceFilename = f.folder.file("missing.stu");
    EXPECT_EQ(f.split().result, SplitResult::StubUnreadable);
    // An empty stub would leave the magic at offset 0, where readers see a bare volume.
    f.dress(StubMode::Executable, StubMode::Executable);
    write_bytes(f.settings.headpieceFilename, Bytes());
    EXPECT_EQ(f.split().result, SplitResult::StubUnreadable);

    f.set_source(40000);
    write_bytes(f.settings.headpieceFilename, pattern(3000, 11));
    g_faults.read = "Tailpiece.stu";
    EXPECT_EQ(split_with_faults().result, SplitResult::StubUnreadable);
    EXPECT_TRUE(f.output_files().empty());
}

TEST_F(SplitResults, StubSizeUnknown) {
    g_faults.size = "Headpiece.stu";
    EXPECT_EQ(split_with_faults().result, SplitResult::StubSizeUnknown);
    g_faults.size_lies = true;  // a stub of 4 GiB cannot be one
    g_faults.reported_size = uint64_t(1) << 32;
    EXPECT_EQ(split_with_faults().result, SplitResult::StubSizeUnknown);
}

// Memory is taken three times whatever the volume size: the two stubs, then
// one buffer for every chunk, once the first volume is begun. A failure
// leaves nothing.
TEST_F(SplitResults, OutOfMemoryForAStubOrTheChunkBuffer) {
    for (int failing : {1, 2, 3}) {  // first stub, next stub, the chunk buffer
        g_failing_allocation = failing;
        g_allocations = 0;
        f.clear_output();
        SplitOutcome outcome = f.split(nullptr, counted_malloc);
        EXPECT_EQ(outcome.result, SplitResult::OutOfMemory) << "allocation " << failing;
        EXPECT_EQ(outcome.volumes_written, 0u);
        EXPECT_TRUE(f.output_files().empty());
    }
    g_failing_allocation = 4;
    g_allocations = 0;
    f.clear_output();
    EXPECT_EQ(f.split(nullptr, counted_malloc).result, SplitResult::Done);
    EXPECT_EQ(g_allocations, 3);
    EXPECT_TRUE(split_result_is_fatal(SplitResult::OutOfMemory));
}

// A stub is searched for the magic only from 27 bytes on, and one holding it
// anywhere stops the run before anything is written.
TEST_F(SplitResults, StubsHoldingTheMagic) {
    Bytes magic = magic_bytes();
    Bytes with_magic = pattern(500, 3);
    with_magic.insert(with_magic.end(), magic.begin(), magic.end());
    write_bytes(f.settings.headpieceFilename, with_magic);
    EXPECT_EQ(f.split().result, SplitResult::FirstVolumeStubHasMagic);
    write_bytes(f.settings.headpieceFilename, pattern(3000, 11));
    write_bytes(f.settings.tailpieceFilename, magic);
    EXPECT_EQ(f.split().result, SplitResult::NextVolumeStubHasMagic);
    EXPECT_TRUE(f.output_files().empty());

    write_bytes(f.settings.tailpieceFilename, pattern(26, 4));
    EXPECT_EQ(f.split().result, SplitResult::Done);
}

// A stub whose last bytes and the magic written after it form a magic that
// starts inside the stub would make readers misread every volume: refused
// before anything is written, like a stub that holds the magic.
TEST_F(SplitResults, StubsEndingInTheMagicsBeginning) {
    Bytes magic = magic_bytes();
    for (size_t cut : {size_t(1), size_t(13)}) {  // all of the magic but its last 1 or 13 bytes
        SCOPED_TRACE(cut);
        Bytes ending = pattern(300, 5);
        ending.insert(ending.end(), magic.begin(), magic.end() - long(cut));
        f.clear_output();
        write_bytes(f.settings.headpieceFilename, ending);
        write_bytes(f.settings.tailpieceFilename, pattern(3000, 11));
        EXPECT_EQ(f.split().result, cut == 1 ? SplitResult::FirstVolumeStubHasMagic : SplitResult::Done);
        f.clear_output();
        write_bytes(f.settings.headpieceFilename, pattern(3000, 12));
        write_bytes(f.settings.tailpieceFilename, Bytes(ending.end() - 26, ending.end()));  // a stub of 26 bytes
        EXPECT_EQ(f.split().result, cut == 1 ? SplitResult::NextVolumeStubHasMagic : SplitResult::Done);
        if (cut == 1) {
            EXPECT_TRUE(f.output_files().empty());
        }
    }
}

TEST_F(SplitResults, SourceProblems) {
    std::filesystem::remove(f.settings.sourceFile);
    EXPECT_EQ(f.split().result, SplitResult::SourceUnopenable);
    EXPECT_FALSE(split_result_is_fatal(SplitResult::SourceUnopenable));

    f.set_source(40000);
    g_faults.size = "report.txt";
    EXPECT_EQ(split_with_faults().result, SplitResult::SourceTooLarge);
    g_faults = Faults();
    g_faults.read = "report.txt";
    EXPECT_EQ(split_with_faults().result, SplitResult::SourceReadFailed);
    EXPECT_TRUE(split_result_is_fatal(SplitResult::SourceTooLarge));
}

// Chunks of several pieces: a source that fails at any of its reads ends the
// split, which leaves nothing, whichever volume it was at.
TEST_F(SplitResults, SourceReadFailingPartWayThroughAChunk) {
    f.dress(StubMode::None, StubMode::None);
    f.settings.firstVolumeFormatExt = f.settings.nextVolumeFormatExt = "bin";
    f.settings.maxVolumeSize = 600000;  // three pieces a chunk
    f.set_source(1000000);
    const struct {
        int good_reads;
        size_t volumes_left;  // the last one empty
    } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.good_reads);
        g_faults = Faults();
        g_faults.read = "report.txt";
        g_faults.reads_before_failure = c.good_reads;
        SplitOutcome outcome = split_with_faults();
        EXPECT_EQ(outcome.result, SplitResult::SourceReadFailed);
        EXPECT_EQ(outcome.volumes_written, c.volumes_left - 1);
        EXPECT_EQ(outcome.volumes_removed, c.volumes_left);
        EXPECT_TRUE(f.output_files().empty());
    }
}

TEST_F(SplitResults, SourceNameOver260CharactersIsRefused) {
    f.settings.sourceFile = join_path(f.folder.path(), std::string(261, 'n'));
    SplitOutcome outcome = f.split();
    EXPECT_EQ(outcome.result, SplitResult::SourceNameTooLong);
    EXPECT_TRUE(f.output_files().empty());
    EXPECT_NE(split_result_message(outcome).find("longer than 260"), std::string::npos);
}

// A source of 4294967295 bytes does not fit; a sparse file costs no disk.
TEST_F(SplitResults, SourceOf4GiBMinusOneIsTooLarge) {
    std::filesystem::resize_file(f.settings.sourceFile, 0xFFFFFFFFull);
    EXPECT_EQ(f.split().result, SplitResult::SourceTooLarge);
    std::filesystem::resize_file(f.settings.sourceFile, 0);
}

TEST_F(SplitResults, VolumeCannotBeCreated) {
    // The output "folder" is a file: no volume can be created in it.
    f.settings.outputFolder = f.settings.sourceFile;
    EXPECT_EQ(f.split().result, SplitResult::VolumeWriteFailed);
}

// A write that fails part-way leaves nothing: the volumes were temporary
// files, and none took its name.
TEST_F(SplitResults, VolumeWriteFailsPartWay) {
    g_faults.failing_write = 9;  // six writes make the first volume; the third of the second fails
    SplitOutcome outcome = split_with_faults();
    EXPECT_EQ(outcome.result, SplitResult::VolumeWriteFailed);
    EXPECT_EQ(outcome.volumes_written, 1u);
    EXPECT_EQ(outcome.volumes_removed, 2u);
    EXPECT_EQ(outcome.long_name, f.out_file("report - 02.exe"));  // the volume being made
    EXPECT_TRUE(f.output_files().empty());
}

// The count goes into the first volume's temporary file, opened again (the
// fifth file opened for writing, after the four volumes) at the end.
TEST_F(SplitResults, CountPatchFails) {
    g_faults.failing_open_write = 5;
    EXPECT_EQ(split_with_faults().result, SplitResult::CountPatchFailed);
    g_faults = Faults();
#ifdef _WIN32
    g_faults.seek = ".tmp";  // as GetTempFileNameA names them
#else
    g_faults.seek = ".TMP";
#endif
    EXPECT_EQ(split_with_faults().result, SplitResult::CountPatchFailed);
    g_faults = Faults();
    g_faults.failing_write = 6 + 6 + 6 + 5 + 1;  // the count, after four volumes (the last has no record)
    SplitOutcome outcome = split_with_faults();
    EXPECT_EQ(outcome.result, SplitResult::CountPatchFailed);
    EXPECT_EQ(outcome.long_name, f.out_file("report - 01.exe"));
    EXPECT_TRUE(f.output_files().empty());
}

// A cancel at each of the engine's tests ends the run there and leaves
// nothing.
TEST_F(SplitResults, CancelAtEveryTestPoint) {
    ASSERT_EQ(f.split().result, SplitResult::Done);
    const int tests = f.script.cancel_tests;
    ASSERT_GE(tests, 15);  // step 1, two stubs, then three or four per volume
    for (int at = 1; at <= tests; ++at) {
        SplitFixture g;
        g.dress(StubMode::Executable, StubMode::Executable);
        g.settings.maxVolumeSize = 16000;
        g.set_source(40000);
        g.script.cancel_at = at;
        SplitOutcome outcome = g.split();
        EXPECT_EQ(outcome.result, SplitResult::Cancelled) << "cancel test " << at;
        EXPECT_TRUE(g.output_files().empty());
    }
}

TEST_F(SplitResults, VolumeNameTooLong) {
    // The first volume's own name.
    f.settings.firstVolumeFormat = std::string(257, 'v');  // + ".exe" = 261 characters
    SplitOutcome outcome = f.split();
    EXPECT_EQ(outcome.result, SplitResult::VolumeNameTooLong);
    EXPECT_EQ(outcome.long_name.size(), 261u);
    EXPECT_TRUE(f.output_files().empty());
    EXPECT_NE(split_result_message(outcome).find("longer than 260 characters"), std::string::npos);

    // The name its record would hold, checked before the volume is made.
    f.settings.firstVolumeFormat = "*n - *d2";
    f.settings.nextVolumeFormat = std::string(251, 'w') + "*n";  // 251 + 6 + 4 = 261
    EXPECT_EQ(f.split().result, SplitResult::VolumeNameTooLong);
    EXPECT_TRUE(f.output_files().empty());

    // A next rule that outgrows the record only at volume number 10: every
    // name is made before the first volume is begun.
    f.settings.nextVolumeFormat = std::string(255, 'w') + "*d0";  // + ".exe": 260 characters up to number 9
    f.settings.firstVolumeNumber = 8;
    SplitOutcome late = f.split();
    EXPECT_EQ(late.result, SplitResult::VolumeNameTooLong);
    EXPECT_EQ(late.volumes_written, 0u);
    EXPECT_EQ(late.long_name, std::string(255, 'w') + "10.exe");
    EXPECT_TRUE(f.output_files().empty());
}

TEST_F(SplitResults, VolumeNamesThatAreNotPlainFileNames) {
    // Each rule would put a volume where readers never look for it.
    struct Case {
        const char *first_rule, *next_rule;
    };
    const Case cases[] = {
        {"sub\\*n - *d2", "*n - *d2"},
        {"sub/*n", "*n - *d2"},
        {"C:*n", "*n - *d2"},
        {"*n - *d2", "..\\*n - *d2"},  // the first volume's record would name it
    };
    // Names Windows makes no file of, in either rule: refused there as well.
    const Case windows_cases[] = {
        {"*n? - *d2", "*n - *d2"}, {"*n<*d2>", "*n - *d2"}, {"\"*n\" *d2", "*n - *d2"},
        {"*n - *d2", "*n | *d2"},  {"*n - *d2", "*n >*d2"},  {"NUL", "*n - *d2"},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    if (kLocalPathStyle == PathStyle::Windows) all.insert(all.end(), std::begin(windows_cases), std::end(windows_cases));
    for (const auto &c : all) {
        f.settings.firstVolumeFormat = c.first_rule;
        f.settings.nextVolumeFormat = c.next_rule;
        SplitOutcome outcome = f.split();
        EXPECT_EQ(outcome.result, SplitResult::VolumeNameNotPlain) << c.first_rule << " / " << c.next_rule;
        EXPECT_TRUE(f.output_files().empty()) << c.first_rule;
        EXPECT_NE(split_result_message(outcome).find(outcome.long_name), std::string::npos);
        EXPECT_FALSE(split_result_is_fatal(outcome.result));
    }
}

// No answer lets a volume replace the file it is cut from: not a rule that
// gives the source's own name, not another name of the same file (a hard
// link), not a next volume. It is refused before any volume is written.
TEST_F(SplitResults, VolumeThatIsTheSourceIsRefused) {
    struct Case {
        const char *label;
        const char *first_rule, *next_rule;
        bool into_source_folder;  // otherwise into the output folder, where "vol.bin" links to the source
        uint32_t written;
    };
    const Case cases[] = {
        {"the first volume", "report", "*n - *d2", true, 0},
        {"a hard link", "vol", "*n - *d2", false, 0},
        {"a next volume", "*n - *d2", "report", true, 0},
    };
    std::error_code linked;
    std::filesystem::create_hard_link(f.settings.sourceFile, f.out_file("vol.bin"), linked);
    f.dress(StubMode::None, StubMode::None);
    f.settings.firstVolumeFormatExt = f.settings.nextVolumeFormatExt = "bin";
    f.settings.maxVolumeSize = 6000;
    for (const Case &c : cases) {
        if (!c.into_source_folder && linked) continue;
        SCOPED_TRACE(c.label);
        f.settings.nextVolumeFormatExt = c.next_rule == std::string("report") ? "txt" : "bin";
        f.settings.firstVolumeFormatExt = c.first_rule == std::string("report") ? "txt" : "bin";
        f.settings.firstVolumeFormat = c.first_rule;
        f.settings.nextVolumeFormat = c.next_rule;
        f.settings.outputFolder = c.into_source_folder ? f.folder.path() : f.out;
        f.script.answers.assign(4, OverwriteChoice::YesToAll);
        f.script.questions.clear();
        SplitOutcome outcome = f.split();
        EXPECT_EQ(outcome.result, SplitResult::VolumeIsSource);
        EXPECT_EQ(outcome.volumes_written, c.written);
        EXPECT_EQ(load_bytes(f.settings.sourceFile), f.source);
        EXPECT_TRUE(f.script.questions.empty());
        EXPECT_FALSE(split_result_is_fatal(outcome.result));
    }
}

TEST(SplitResultTable, FatalResultsAreTheStubSourceSizeAndMemoryFailures) {
    for (int code = 0; code <= 22; ++code) {
        SplitResult r = SplitResult(code);
        bool fatal = code == 1 || code == 2 || code == 3 || code == 4 || code == 5 || code == 7;
        EXPECT_EQ(split_result_is_fatal(r), fatal) << code;
        SplitOutcome outcome;
        outcome.result = r;
        EXPECT_FALSE(split_result_message(outcome).empty()) << code;
    }
}

}  // namespace
}  // namespace test
}  // namespace morvanta
