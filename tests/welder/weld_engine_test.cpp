// The weld engine on real files: packages of every shape weld back byte for
// byte, every result code is reached, and malformed volumes are refused
// without a read outside their buffers.
#include "welder/weld_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "package/paths.h"
#include "package/volume_reader.h"
#include "tests/welder/weld_support.h"
#include "welder/weld_words.h"

namespace morvanta {
namespace test {
namespace {

// An end that is no result of the engine's: the first volume did not load.
constexpr WeldResult kNotLoaded = WeldResult(-1);

// The operating system's files, with faults on request and a log of opened paths.
struct FaultyFiles {
    static int writes_left;  // writes that succeed before every further one fails; -1: all succeed
    // Each switch makes the operation of its name report failure without calling the system.
    // fail_read also stops mapped views, which would otherwise deliver the bytes by another way.
    static bool fail_size, fail_read, fail_flush;
    // Filled by open_read alone, before the file is opened, so attempts that fail are in it too.
    static std::vector<std::string> opened;
    // Reads of the file at this path that take the byte at this offset fail (empty: none do).
    static std::string fail_reads_of;
    // Counted from the start of the file, not of the chunk, so tests add the length of whatever
    // stands before the chunk.
    static uint64_t fail_reads_at;
    // Tells read and map_view which file a handle belongs to. Entries are not removed on close; a
    // handle value used again is overwritten by the next open_read.
    static std::map<FileHandle, std::string> paths;
    // One value serves all files. Opening does not set it back, so a fault by offset hits the
    // right byte when the file was sought before it is read.
    static uint64_t position;  // of the file last read or sought

    // The switches are static and outlast a test, so SetUp calls this before each one. A loop that
    // arms different faults must call it per case as well. fail_reads_at needs no reset, as it has
    // no effect while fail_reads_of is empty.
    static void reset() {
        writes_left = -1;
        fail_size = fail_read = fail_flush = false;
        opened.clear();
        fail_reads_of.clear();
    }
    static const FileOps *ops() {
        // The table is built once, on the first call, and the pointer to it stays good for the
        // whole run. Operations not replaced below remain the system's own.
        static FileOps ops = [] {
            FileOps o = native_file_ops();
            o.open_read = [](const char *path) {
                opened.push_back(path);
                FileHandle f = native_file_ops().open_read(path);
                paths[f] = path;
                return f;
            };
            o.seek = [](FileHandle f, uint64_t offset) {
                position = offset;
                return native_file_ops().seek(f, offset);
            };
            // With writes_left at 1 the first write goes through and lowers it to 0, and from then
            // on writes fail. A value of -1 passes both tests and is never lowered.
            o.write = [](FileHandle f, const void *b, uint32_t n) {
                if (writes_left == 0) return false;
                if (writes_left > 0) --writes_left;
                return native_file_ops().write(f, b, n);
            };
            o.size = [](FileHandle f, uint64_t *s) { return !fail_size && native_file_ops().size(f, s); };
            o.flush = [](FileHandle f) { return !fail_flush && native_file_ops().flush(f); };
            o.read = [](FileHandle f, void *b, uint32_t n) {
                // Fails when the byte at fail_reads_at lies in the range from position up to, but
                // not including, position + n. A read of 500 bytes at 1000 covers 1000 to 1499: a
                // fault at 1499 stops it, one at 1500 does not. The position then stays where it
                // was.
                if (!fail_reads_of.empty() && paths[f] == fail_reads_of && position <= fail_reads_at &&
                    position + n > fail_reads_at)
                    return false;
                // Moves on by the bytes asked for, whatever the system's read then returns.
                position += n;
                return !fail_read && native_file_ops().read(f, b, n);
            };
            // A view of bytes whose read fails cannot be had either (the engine then reads them).
            o.map_view = [](FileHandle f, uint64_t offset, uint32_t n, FileView *view) {
                // The same range test as in read, with the view's own offset in place of position.
                // The two must agree, or a fault would stop one way to the bytes and leave the
                // other open.
                if (fail_read || (!fail_reads_of.empty() && paths[f] == fail_reads_of && offset <= fail_reads_at &&
                                  offset + n > fail_reads_at))
                    return false;
                return native_file_ops().map_view(f, offset, n, view);
            };
            return o;
        }();
        return &ops;
    }
};
// Static members need these definitions outside the class. The starting values match those that
// reset() sets.
int FaultyFiles::writes_left = -1;
bool FaultyFiles::fail_size = false;
bool FaultyFiles::fail_read = false;
bool FaultyFiles::fail_flush = false;
std::vector<std::string> FaultyFiles::opened;
std::string FaultyFiles::fail_reads_of;
uint64_t FaultyFiles::fail_reads_at = 0;
std::map<FileHandle, std::string> FaultyFiles::paths;
uint64_t FaultyFiles::position = 0;

// Welds run on real files in a temporary folder, with the fault table between the engine and the
// system. The recorder stands in for the user: it answers questions and keeps what it was asked
// and told.
class WeldTest : public ::testing::Test {
protected:
    void SetUp() override {
        FaultyFiles::reset();
        state.files = FaultyFiles::ops();
        host = recorder.host();
    }

    // Loads the first volume and welds it into output (in the temp folder by default).
    WeldResult weld(const std::string &first, const std::string &output, const char *password = nullptr) {
        // The tests call this for the usual sequence: paths, load, password, weld. A test that
        // must change something between loading and welding does the steps itself.
        state.first_volume_path = first;
        state.output_path = output;
        // A load that fails gets a value of its own, so a test that expects a result of the weld
        // cannot pass because the first volume was refused.
        if (!load_first_volume(&state)) return kNotLoaded;
        // A null password becomes an empty string, for packages that are not encrypted.
        state.password = password ? password : "";
        return weld_package(&state, &host);
    }
    WeldResult weld(const std::string &first) { return weld(first, folder.file("out.bin")); }

    Bytes output() {
        Bytes bytes;
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and cannot
        // stand in a function that returns one. If the read fails, the test is marked as failed
        // and goes on with what was read.
        EXPECT_TRUE(read_bytes(folder.file("out.bin"), &bytes));
        return bytes;
    }

    TempFolder folder;
    RecordingHost recorder;
    Host host;
    // One state serves all welds of a test, so several tests also show that a new load clears what
    // an earlier run left behind.
    WeldState state;
};

// The seed changes the length too: stub(1) has 3001 bytes and stub(2) has 3002, so a mix-up of
// first and next stubs shifts what follows.
Bytes stub(unsigned seed) { return pattern(3000 + seed, seed); }

// Empty chunks leave the whole source in one volume. A null password means not encrypted, and an
// empty one is a password. stored_count goes to the plan as it is; the row that stores 0 must weld
// like a package of one volume.
struct RoundTrip {
    const char *label;
    size_t size;
    std::vector<uint32_t> chunks;
    bool first_stub, next_stub;
    const char *password;
    int64_t stored_count;
};

TEST_F(WeldTest, EveryPackageShapeWeldsBackByteForByte) {
    const RoundTrip cases[] = {
        {"empty file", 0, {}, true, false, nullptr, -1},
        {"empty file, bare", 0, {}, false, false, nullptr, -1},
        {"one volume", 1000, {}, true, false, nullptr, -1},
        {"count 0 (never patched)", 1000, {}, true, false, nullptr, 0},
        {"bare volumes", 10000, {4000, 4000, 2000}, false, false, nullptr, -1},
        // The first volume's header (10 KiB of pictures) makes the bare next volumes' chunks longer.
        {"executable first, bare next", 40000, {4000, 4000, 2000}, true, false, nullptr, -1},
        {"bare first, dressed next", 10000, {4000, 4000, 2000}, false, true, nullptr, -1},
        {"all dressed", 10000, {4000, 4000, 2000}, true, true, nullptr, -1},
        {"empty last chunk", 8000, {4000, 4000, 0}, true, true, nullptr, -1},
        {"encrypted", 10000, {4000, 4000, 2000}, true, true, "s3cret", -1},
        {"encrypted, bare", 10000, {6000, 4000}, false, false, "p\xE9ss w\xF6rd", -1},
        {"encrypted, empty password", 5000, {3000, 2000}, true, false, "", -1},
        {"encrypted, one volume", 700, {}, false, false, "x", -1},
        // Chunks of several of the pieces the engine works in, and a part piece.
        {"encrypted, long chunks", 1300000, {600000, 600000, 100000}, true, false, "s3cret", -1},
    };
    for (const RoundTrip &c : cases) {
        SCOPED_TRACE(c.label);
        // A folder per case, so volumes of an earlier package with the same names cannot fill in
        // for missing ones.
        TempFolder here;
        PackagePlan plan;
        plan.source = pattern(c.size, 3);
        plan.chunks = c.chunks;
        if (c.first_stub) plan.first_stub = stub(1);
        if (c.next_stub) plan.next_stub = stub(2);
        plan.password = c.password;
        plan.stored_count = c.stored_count;
        std::string first = write_package(here, plan);

        // A fresh state instead of the fixture's, so no name, count or flag of the previous case
        // can make this one pass.
        WeldState fresh;
        fresh.files = FaultyFiles::ops();
        fresh.first_volume_path = first;
        fresh.output_path = here.file("welded.doc");
        ASSERT_TRUE(load_first_volume(&fresh));
        EXPECT_STREQ(fresh.source_file_name, "report.doc");
        // The flag follows whether there is a password at all, so the row with the empty password
        // must load as encrypted.
        EXPECT_EQ(fresh.encrypted, c.password ? 1 : 0);
        fresh.password = c.password ? c.password : "";
        // The recorder is shared by all cases and has to start each one from zero.
        recorder.progress = 0;
        EXPECT_EQ(weld_package(&fresh, &host), WeldResult::Done);
        Bytes welded;
        ASSERT_TRUE(read_bytes(here.file("welded.doc"), &welded));
        EXPECT_TRUE(welded == plan.source);
        // Progress must end at exactly the source's size: 10000 for chunks of 4000, 4000 and 2000,
        // and 0 for the empty file.
        EXPECT_EQ(recorder.progress, c.size);
    }
}

// A stub of its kind: a program ("MZ") or a pseudo ZIP file ("PK").
Bytes stub_of(const char *kind, size_t size) {
    Bytes bytes = pattern(size, 9);
    // A search for the magic looks for its first character, so a stray one in the pattern could
    // make the stub itself a candidate.
    std::replace(bytes.begin(), bytes.end(), uint8_t('|'), uint8_t('-'));  // no magic's first character
    // Set after the replacement, so the two letters of the kind stay as given. The size must be at
    // least 2.
    bytes[0] = uint8_t(kind[0]);
    bytes[1] = uint8_t(kind[1]);
    return bytes;
}

// Volumes are read a piece at a time, whatever their dress: a first stub
// larger than the header window, with the magic across the window's end;
// chunks of several pieces; a header larger than the window.
TEST_F(WeldTest, EveryDressStreamsVolumesLargerThanAPiece) {
    struct Dress {
        const char *label;
        Bytes first_stub, next_stub;
    };
    // Empty bytes mean a volume without a stub. A first stub of kHeaderWindow - 10 bytes puts the
    // start of the magic 10 bytes before the window's end.
    const Dress dresses[] = {
        {"bare", {}, {}},
        {"stub first volume, bare next", stub_of("MZ", kHeaderWindow - 10), {}},
        {"tiny-program next volumes", stub_of("MZ", kHeaderWindow - 10), stub_of("MZ", 1500)},
        {"pseudo-ZIP next volumes", stub_of("PK", 200), stub_of("PK", kHeaderWindow + 3000)},
    };
    for (const Dress &d : dresses) {
        // The cast gives both elements of the list the same type. A plain nullptr beside a string
        // literal would not let the compiler work out the list's type.
        for (const char *password : {static_cast<const char *>(nullptr), "s3cret"}) {
            SCOPED_TRACE(std::string(d.label) + (password ? ", encrypted" : ""));
            TempFolder here;
            PackagePlan plan;
            plan.source = pattern(2 * kReadPiece + 90000, 4);
            // The chunks add up to the source: twice kReadPiece + 5000, then 80000, is 2 *
            // kReadPiece + 90000. The first two each need a second piece of 5000 bytes.
            plan.chunks = {kReadPiece + 5000, kReadPiece + 5000, 80000};
            plan.first_stub = d.first_stub;
            plan.next_stub = d.next_stub;
            plan.password = password;
            plan.leftside = pattern(kHeaderWindow, 6);  // a full header larger than the window
            std::string first = write_package(here, plan);

            WeldState fresh;
            fresh.files = FaultyFiles::ops();
            fresh.first_volume_path = first;
            fresh.output_path = here.file("welded.doc");
            ASSERT_TRUE(load_first_volume(&fresh));
            fresh.password = password ? password : "";
            EXPECT_EQ(weld_package(&fresh, &host), WeldResult::Done);
            EXPECT_TRUE(load_bytes(here.file("welded.doc")) == plan.source);

            std::vector<VolumeReport> reports;
            // Verification runs straight after the weld on the same state, without loading the
            // first volume again, so it must find its own way back to the start of the chain.
            EXPECT_EQ(verify_package(&fresh, &host, &reports), WeldResult::Done);
            EXPECT_EQ(reports.size(), 3u);
        }
    }
}

// A read that fails inside a chunk ends the process and leaves no output, in
// whichever volume it fails.
TEST_F(WeldTest, ReadFailureInsideAChunkLeavesNoOutput) {
    // Index 0 is the volume already loaded, index 1 one that the weld reaches through the chain.
    for (size_t failing : {size_t(0), size_t(1)}) {
        for (const char *password : {static_cast<const char *>(nullptr), "pw"}) {
            SCOPED_TRACE(std::to_string(failing + 1) + (password ? ", encrypted" : ""));
            TempFolder here;
            PackagePlan plan;
            plan.source = pattern(3 * kReadPiece, 5);
            // Together the chunks make 3 * kReadPiece. Both are longer than one piece, so the
            // fault can fall after a first piece that was read without trouble.
            plan.chunks = {kReadPiece + 100, 2 * kReadPiece - 100};
            plan.first_stub = stub(1);
            plan.password = password;
            std::string first = write_package(here, plan);
            state.first_volume_path = first;
            state.output_path = here.file("out.bin");
            ASSERT_TRUE(load_first_volume(&state));
            state.password = password ? password : "";

            // Armed after the load, so the weld is what meets the fault. The first chunk has
            // kReadPiece + 100 bytes, which leaves 100 for its second piece, and the fault sits 50
            // bytes into that.
            FaultyFiles::fail_reads_of = here.file(volume_name(plan, failing));
            // In the chunk's second piece (a bare next volume's chunk starts after the magic and a zero byte).
            FaultyFiles::fail_reads_at = (failing == 0 ? state.data_offset : kMagicLength + 1) + kReadPiece + 50;
            // A volume that is there but cannot be read is Fatal, unlike a missing or malformed
            // one, which gives VolumeLoadFailed. The cause is then in state.fatal, not in
            // state.problem.
            EXPECT_EQ(weld_package(&state, &host), WeldResult::Fatal);
            EXPECT_EQ(state.fatal, WeldFatal::CannotRead);
            FaultyFiles::fail_reads_of.clear();
            EXPECT_FALSE(exists(here.file("out.bin")));
            // The output's name alone would not show a half-written file left under a temporary
            // name, so the folder is searched for those too.
            EXPECT_TRUE(temporaries_under(here.path()).empty());
        }
    }
}

TEST_F(WeldTest, WrongPasswordFailsTheCrcAndLeavesNoOutput) {
    PackagePlan plan;
    plan.source = pattern(9000);
    plan.chunks = {5000, 4000};
    plan.password = "right";
    // A wrong password has no result of its own here: it shows as a chunk that does not match its
    // CRC.
    EXPECT_EQ(weld(write_package(folder, plan), folder.file("out.bin"), "wrong"), WeldResult::CrcFailed);
    EXPECT_FALSE(exists(folder.file("out.bin")));
}

TEST_F(WeldTest, MissingSecondVolumeLeavesNoOutput) {
    PackagePlan plan;
    plan.source = pattern(9000);
    plan.chunks = {5000, 4000};
    std::string first = write_package(folder, plan);
    // The first volume stays whole, so the weld gets through its chunk before it finds the second
    // one gone.
    std::filesystem::remove(folder.file(volume_name(plan, 1)));
    EXPECT_EQ(weld(first), WeldResult::VolumeLoadFailed);
    EXPECT_EQ(state.problem.verdict, ChainVerdict::Missing);
    // problem.first tells whether the fault lies with the first volume. Here it is false, and the
    // path is that of the volume looked for.
    EXPECT_FALSE(state.problem.first);
    EXPECT_EQ(state.problem.path, folder.file(volume_name(plan, 1)));
    EXPECT_FALSE(exists(folder.file("out.bin")));
}

// The first volume is read again for its chunk: one that changed size since
// it was loaded is no longer the volume its header described.
TEST_F(WeldTest, FirstVolumeThatChangedSinceLoadingIsRefused) {
    PackagePlan plan;
    plan.source = pattern(9000);
    plan.chunks = {5000, 4000};
    std::string first = write_package(folder, plan);
    state.first_volume_path = first;
    state.output_path = folder.file("out.bin");
    ASSERT_TRUE(load_first_volume(&state));
    Bytes bytes = load_bytes(first);
    // One byte more is enough to make the size differ from the one seen at loading.
    bytes.push_back('x');
    write_bytes(first, bytes);
    // weld_package is called directly, because the fixture's weld() would load the file again and
    // see just the new size.
    EXPECT_EQ(weld_package(&state, &host), WeldResult::VolumeLoadFailed);
    EXPECT_EQ(state.problem.verdict, ChainVerdict::ImproperSize);
    EXPECT_TRUE(state.problem.first);
    EXPECT_EQ(state.problem.path, first);
    EXPECT_FALSE(exists(folder.file("out.bin")));
}

// A folder at a next volume's name is no volume to ask for again: the box names it.
TEST_F(WeldTest, FolderAtANextVolumeNameIsNamed) {
    PackagePlan plan;
    plan.source = pattern(9000);
    plan.chunks = {5000, 4000};
    std::string first = write_package(folder, plan);
    // The file has to go first, as a folder cannot be created over it.
    std::filesystem::remove(folder.file(volume_name(plan, 1)));
    std::filesystem::create_directory(folder.file(volume_name(plan, 1)));
    EXPECT_EQ(weld(first), WeldResult::VolumeLoadFailed);
    // A verdict other than Missing, so that something of the wrong kind at the path is told apart
    // from nothing at all.
    EXPECT_EQ(state.problem.verdict, ChainVerdict::NotRegularFile);
    EXPECT_EQ(state.problem.path, folder.file(volume_name(plan, 1)));
    EXPECT_FALSE(exists(folder.file("out.bin")));
}

TEST_F(WeldTest, ExistingOutputIsReplacedOnlyWhenTheUserAgrees) {
    PackagePlan plan;
    plan.source = pattern(4000);
    std::string first = write_package(folder, plan);
    Bytes old = bytes_of("the user's own file");
    ASSERT_TRUE(write_bytes(folder.file("out.bin"), old));

    // The same weld runs twice, first with the user saying no. The old file must then be
    // unchanged, down to the byte.
    recorder.confirm_answer = false;
    EXPECT_EQ(weld(first), WeldResult::Cancelled);
    EXPECT_TRUE(output() == old);
    // One question per weld, and it carries the bare file name and not the path.
    ASSERT_EQ(recorder.questions.size(), 1u);
    EXPECT_EQ(recorder.questions[0].question, Question::ReplaceFile);
    EXPECT_EQ(recorder.questions[0].file_name, "out.bin");

    recorder.confirm_answer = true;
    EXPECT_EQ(weld(first), WeldResult::Done);
    EXPECT_TRUE(output() == plan.source);
}

TEST_F(WeldTest, OnlyTheLastMissingFolderIsCreated) {
    PackagePlan plan;
    plan.source = pattern(4000);
    std::string first = write_package(folder, plan);
    std::string one_missing = join_path(folder.file("new"), "out.bin");
    // Two folders are missing on this path, a and b inside it. The weld must refuse without
    // leaving a behind as a half-made path.
    std::string two_missing = join_path(join_path(folder.file("a"), "b"), "out.bin");

    EXPECT_EQ(weld(first, two_missing), WeldResult::CannotCreateFolder);
    EXPECT_FALSE(exists(folder.file("a")));
    // A name without a folder part is refused like a folder that cannot be made, and nothing
    // appears in the current directory.
    EXPECT_EQ(weld(first, "bare-name.bin"), WeldResult::CannotCreateFolder);
    EXPECT_FALSE(exists("bare-name.bin"));
    // With a single folder missing the weld creates it and goes on.
    EXPECT_EQ(weld(first, one_missing), WeldResult::Done);
    Bytes welded;
    ASSERT_TRUE(read_bytes(one_missing, &welded));
    EXPECT_TRUE(welded == plan.source);
}

TEST_F(WeldTest, FailedWriteLeavesNoOutput) {
    PackagePlan plan;
    plan.source = pattern(9000);
    plan.chunks = {3000, 3000, 3000};
    std::string first = write_package(folder, plan);
    // The first write succeeds and the next one fails, so the weld has already put out some bytes
    // that it must remove again.
    FaultyFiles::writes_left = 1;
    EXPECT_EQ(weld(first), WeldResult::WriteFailed);
    EXPECT_FALSE(exists(folder.file("out.bin")));
}

// A chunk goes out in pieces before its check is known: a failed write, or
// a chunk that then fails its check, leaves nothing of them.
TEST_F(WeldTest, FailedWriteInsideALongChunk) {
    PackagePlan plan;
    plan.source = pattern(700000);
    // The first chunk is far longer than the 3000-byte ones of the test above, so that it is
    // written in more than one piece.
    plan.chunks = {600000, 100000};
    plan.password = "right";
    std::string first = write_package(folder, plan);

    FaultyFiles::writes_left = 1;
    EXPECT_EQ(weld(first, folder.file("out.bin"), "right"), WeldResult::WriteFailed);
    EXPECT_FALSE(exists(folder.file("out.bin")));

    // The same write limit, now with a wrong password as well. The result must name the CRC
    // mismatch and not the failed write, since the password is what the user can put right.
    FaultyFiles::writes_left = 1;
    EXPECT_EQ(weld(first, folder.file("wrong.bin"), "wrong"), WeldResult::CrcFailed);
    EXPECT_FALSE(exists(folder.file("wrong.bin")));
}

TEST_F(WeldTest, CancelDeletesTheOutput) {
    PackagePlan plan;
    plan.source = pattern(9000);
    plan.chunks = {3000, 3000, 3000};
    std::string first = write_package(folder, plan);

    // weld() loads the first volume after the flag is set, so this also needs load_first_volume to
    // leave cancel alone.
    state.cancel = 1;  // before anything: nothing is created
    EXPECT_EQ(weld(first), WeldResult::Cancelled);
    EXPECT_FALSE(exists(folder.file("out.bin")));

    state.cancel = 0;
    recorder.cancel_at_progress = &state.cancel;  // pressed while the first chunk is written
    EXPECT_EQ(weld(first), WeldResult::Cancelled);
    // The recorder is not reset between the two welds. A count of 1 therefore shows both that the
    // first weld reported no progress and that the second stopped after its first report.
    EXPECT_EQ(recorder.progress_calls, 1);
    EXPECT_FALSE(exists(folder.file("out.bin")));
}

// Every way a weld fails leaves nothing under the output's name, a file the
// user agreed to replace byte for byte as it was, and no temporary file.
TEST_F(WeldTest, FailuresLeaveNoOutputAndKeepAnExistingFile) {
    // What goes wrong in a case. The switch below turns each cause into a damaged or missing
    // volume, a fault switch or a cancel.
    enum class Cause { LaterCrc, MissingLater, Cancel, ReadFailure, WriteFailure, FlushFailure };
    struct Case {
        const char *label;
        Cause cause;
        WeldResult expected;
    };
    const Case cases[] = {
        {"CRC mismatch in the last volume", Cause::LaterCrc, WeldResult::CrcFailed},
        {"missing last volume", Cause::MissingLater, WeldResult::VolumeLoadFailed},
        {"cancel after the first chunk", Cause::Cancel, WeldResult::Cancelled},
        {"read failure inside the second chunk", Cause::ReadFailure, WeldResult::Fatal},
        {"write failure in the second chunk", Cause::WriteFailure, WeldResult::WriteFailed},
        {"flush failure of the whole file", Cause::FlushFailure, WeldResult::WriteFailed},
    };
    const Bytes old = bytes_of("the user's own file");
    for (const Case &c : cases) {
        // Each cause runs with and without a file at the output, since cleaning up must not
        // confuse the user's file with the weld's own.
        for (bool existing : {true, false}) {
            SCOPED_TRACE(std::string(c.label) + (existing ? ", over an existing file" : ""));
            // SetUp ran once for the whole test, so faults armed by the previous case have to be
            // cleared here.
            FaultyFiles::reset();
            TempFolder here;
            PackagePlan plan;
            plan.source = pattern(9000);
            plan.chunks = {3000, 3000, 3000};
            std::string first = write_package(here, plan);
            if (existing) {
                ASSERT_TRUE(write_bytes(here.file("out.bin"), old));
            }
            // The user agrees to the replacement, so the old file survives because the weld failed
            // and not because the answer was no.
            recorder.confirm_answer = true;
            recorder.cancel_at_progress = nullptr;
            // A cancelled case leaves the flag at 1, which would end the next weld before it
            // began.
            state.cancel = 0;
            switch (c.cause) {
            case Cause::LaterCrc: {
                Bytes last = load_bytes(here.file(volume_name(plan, 2)));
                // The volumes are bare, so the chunk starts after the magic and a zero byte. This
                // changes the chunk's eleventh byte; XOR with a value other than zero always gives
                // a different byte.
                last[kMagicLength + 1 + 10] ^= 0x55;
                ASSERT_TRUE(write_bytes(here.file(volume_name(plan, 2)), last));
                break;
            }
            case Cause::MissingLater: std::filesystem::remove(here.file(volume_name(plan, 2))); break;
            case Cause::Cancel: recorder.cancel_at_progress = &state.cancel; break;
            case Cause::ReadFailure:
                // The second volume, 100 bytes into its chunk, so the first chunk has already been
                // welded when the read fails.
                FaultyFiles::fail_reads_of = here.file(volume_name(plan, 1));
                FaultyFiles::fail_reads_at = kMagicLength + 1 + 100;
                break;
            // One write is let through for the first chunk, and the next one fails.
            case Cause::WriteFailure: FaultyFiles::writes_left = 1; break;
            case Cause::FlushFailure: FaultyFiles::fail_flush = true; break;
            }
            EXPECT_EQ(weld(first, here.file("out.bin")), c.expected);
            if (existing) {
                // Still the old bytes, not a part of the new ones: the file may be replaced only
                // once the whole weld has succeeded.
                EXPECT_TRUE(load_bytes(here.file("out.bin")) == old);
            } else {
                EXPECT_FALSE(exists(here.file("out.bin")));
            }
            EXPECT_TRUE(temporaries_under(here.path()).empty());
        }
    }
    recorder.cancel_at_progress = nullptr;
}

// A file that appears at the output while the weld runs, where none was when
// it began, is not replaced: nobody agreed to it.
TEST_F(WeldTest, AFileThatAppearsMeanwhileStays) {
    // Static, so that the hook below can name it without capturing anything.
    static std::string intruder;
    PackagePlan plan;
    plan.source = pattern(9000);
    plan.chunks = {3000, 3000, 3000};
    std::string first = write_package(folder, plan);
    intruder = folder.file("out.bin");
    // Runs while the weld reports progress, after it has looked for an existing output and found
    // none. The check for the file keeps later calls from writing it again.
    recorder.at_progress = [] {
        if (!exists(intruder)) write_bytes(intruder, bytes_of("another program's"));
    };
    EXPECT_EQ(weld(first), WeldResult::OutputAppeared);
    // The hook is taken out once the weld is over.
    recorder.at_progress = nullptr;
    EXPECT_TRUE(output() == bytes_of("another program's"));
    // No question was asked: nothing was there at the start, and a file that turns up later ends
    // the weld instead.
    EXPECT_TRUE(recorder.questions.empty());
    EXPECT_TRUE(temporaries_under(folder.path()).empty());
}

TEST_F(WeldTest, UnreadableVolumesAreReported) {
    PackagePlan plan;
    plan.source = pattern(4000);
    std::string first = write_package(folder, plan);
    state.first_volume_path = first;

    // The file opens but its size cannot be had. This counts as a fault of the volume, so problem
    // is set and fatal stays None.
    FaultyFiles::fail_size = true;
    EXPECT_FALSE(load_first_volume(&state));
    EXPECT_EQ(state.problem.verdict, ChainVerdict::ImproperSize);
    EXPECT_EQ(state.fatal, WeldFatal::None);

    FaultyFiles::fail_size = false;
    FaultyFiles::fail_read = true;  // opened, but cannot be read: fatal
    EXPECT_FALSE(load_first_volume(&state));
    EXPECT_EQ(state.fatal, WeldFatal::CannotRead);

    FaultyFiles::fail_read = false;
    // The same state still holds CannotRead from the load before. Expecting None below shows that
    // each load starts by clearing it.
    state.first_volume_path = folder.file("nothing here.exe");
    EXPECT_FALSE(load_first_volume(&state));
    EXPECT_EQ(state.fatal, WeldFatal::None);
    EXPECT_EQ(state.problem.verdict, ChainVerdict::Missing);
    EXPECT_TRUE(state.problem.first);
}

// A first volume rewritten by hand: each refusal with its message, and no
// read outside the image (AddressSanitizer watches the exact-size buffers).
struct BadFirstVolume {
    const char *label;
    Bytes volume;
    ChainVerdict verdict;
};

// Builds the magic, a 4-byte count, a 4-byte encrypted flag, the name and then tail zero bytes.
// The name gets no zero byte of its own: std::string("a.txt", 6) brings one along, "abc" with a
// tail of 0 has none, and the 300-letter name is ended by the tail.
Bytes bare_first_with_name(const std::string &name_bytes, size_t tail, uint32_t count = 1, uint32_t flag = 0) {
    Bytes v = magic_bytes();
    uint8_t n[4];
    write_u32(n, count);
    v.insert(v.end(), n, n + 4);
    write_u32(n, flag);
    v.insert(v.end(), n, n + 4);
    v.insert(v.end(), name_bytes.begin(), name_bytes.end());
    v.resize(v.size() + tail, 0);
    return v;
}

// Builds a stub, the magic, a 4-byte 1, a 4-byte name length and then tail letters. The length is
// whatever the caller claims and need not match the tail.
Bytes dressed_first_with_name_length(uint32_t length, size_t tail) {
    Bytes v = stub(5);
    Bytes m = magic_bytes();
    v.insert(v.end(), m.begin(), m.end());
    uint8_t n[4];
    write_u32(n, 1);
    v.insert(v.end(), n, n + 4);
    write_u32(n, length);
    v.insert(v.end(), n, n + 4);
    // With a length of 300 and a tail of 400, the bytes after the name are still letters. Read as
    // the next length, "aaaa" is 0x61616161, or 1633771873, far past the end of the volume.
    v.resize(v.size() + tail, 'a');
    return v;
}

TEST_F(WeldTest, MalformedFirstVolumesAreRefused) {
    PackagePlan two;
    two.source = pattern(600);
    two.chunks = {300, 300};
    // The stub makes package[1] a dressed next volume, which is whole in itself but stands where a
    // first one is expected.
    two.next_stub = stub(3);
    std::vector<Bytes> package = compose_package(two);
    PackagePlan long_name = two;
    long_name.first_stub = stub(4);
    long_name.source_name = std::string(300, 'n');

    // The last two rows differ in their count. With 1 the volume needs no name record, and a tail
    // of 1 byte is too short for the trailer. With 2 it must also hold the name of the next
    // volume, for which 200 bytes are not enough.
    const BadFirstVolume cases[] = {
        {"no magic", pattern(5000), ChainVerdict::NotAVolume},
        {"empty file", Bytes(), ChainVerdict::NotAVolume},
        {"encrypted flag 2", bare_first_with_name(std::string("a.txt", 6), 10, 1, 2), ChainVerdict::NotFirstVolume},
        {"a dressed next volume", package[1], ChainVerdict::NotFirstVolume},
        {"source name length past the end", dressed_first_with_name_length(5000, 100), ChainVerdict::NotFirstVolume},
        {"source name over 260, then a length past the end", dressed_first_with_name_length(300, 400),
         ChainVerdict::NotFirstVolume},
        {"source name over 260, dressed", compose_package(long_name)[0], ChainVerdict::LongSourceName},
        {"source name over 260, bare", bare_first_with_name(std::string(300, 'n'), 10), ChainVerdict::LongSourceName},
        {"bare name without its zero byte", bare_first_with_name("abc", 0), ChainVerdict::TooShort},
        {"header cut short", magic_bytes(), ChainVerdict::TooShort},
        {"no room for the trailer", bare_first_with_name(std::string("a.txt", 6), 1), ChainVerdict::TooShort},
        {"no room for the name record", bare_first_with_name(std::string("a.txt", 6), 200, 2), ChainVerdict::TooShort},
    };
    for (const BadFirstVolume &c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(write_bytes(folder.file("first.mrv"), c.volume));
        state.first_volume_path = folder.file("first.mrv");
        EXPECT_FALSE(load_first_volume(&state));
        EXPECT_FALSE(state.first_loaded);
        // A refused volume leaves nothing half-read in the state. The row with encrypted flag 2
        // holds a count of 1, yet both values must be 0 afterwards.
        EXPECT_EQ(state.volume_count, 0u);
        EXPECT_EQ(state.encrypted, 0);
        // Malformed contents are a problem of the volume, never fatal, as the file itself could be
        // read.
        EXPECT_EQ(state.fatal, WeldFatal::None);
        EXPECT_EQ(state.problem.verdict, c.verdict);
        EXPECT_TRUE(state.problem.first);
        EXPECT_EQ(state.problem.path, folder.file("first.mrv"));
    }
}

// A chain that leads astray: the weld ends with code 4 after the first chunk,
// says which volume is at fault, and never opens a file outside the folder.
struct BadChain {
    const char *label;
    std::string second_name;  // written into the first volume's name record
    Bytes second_volume;      // written under that name when it is a plain name
    ChainVerdict verdict;
};

TEST_F(WeldTest, BrokenChainsEndTheWeldSafely) {
    PackagePlan plan;
    plan.source = pattern(6000);
    plan.chunks = {3000, 3000};
    plan.names = {"first.mrv", "second.mrv"};
    std::vector<Bytes> package = compose_package(plan);
    // The magic and the zero byte after it, with nothing left for a chunk.
    Bytes second_tiny = magic_bytes();
    second_tiny.push_back(0);
    Bytes dressed_cut = stub(4);  // a stub, the magic, and a message without its zero byte
    // end() - 1 leaves out the zero byte of second_tiny, so the letters that follow are read as a
    // message that never ends.
    dressed_cut.insert(dressed_cut.end(), second_tiny.begin(), second_tiny.end() - 1);
    dressed_cut.insert(dressed_cut.end(), 50, 'm');

    const BadChain cases[] = {
        {"up a folder", "..\\second.mrv", {}, ChainVerdict::NameNotPlain},
        {"into a folder", "sub/second.mrv", {}, ChainVerdict::NameNotPlain},
        {"a drive", "C:second.mrv", {}, ChainVerdict::NameNotPlain},
        {"dot dot", "..", {}, ChainVerdict::NameNotPlain},
        {"empty", "", {}, ChainVerdict::NameNotPlain},
        // Windows' paths end at 260 characters; a POSIX path goes on (the volume is just not there).
        {"path over 260", std::string(255, 'v'), {}, kLocalPathsLimitedTo260 ? ChainVerdict::PathTooLong : ChainVerdict::Missing},
        {"no volume", "second.mrv", pattern(2000), ChainVerdict::NotAVolume},
        {"too short for its chunk", "second.mrv", second_tiny, ChainVerdict::TooShort},
        {"message without an end", "second.mrv", dressed_cut, ChainVerdict::TooShort},
    };
    for (const BadChain &c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder here;
        // A copy, so each case changes the first volume as it was composed and not as the case
        // before left it.
        Bytes first = package[0];
        // The name record lies just before the volume's last 2 bytes, so its start is counted back
        // from the end.
        uint8_t *record = first.data() + first.size() - kNameRecordSize - 2;
        // Cleared first, because a shorter name would leave the end of the old one: ".." over
        // "second.mrv" would read "..cond.mrv". The zeros also end the new name.
        std::fill(record, record + kNameRecordSize, 0);
        std::copy(c.second_name.begin(), c.second_name.end(), record);
        ASSERT_TRUE(write_bytes(here.file("first.mrv"), first));
        // Rows without a second volume write none, so their verdict has to come from the name or
        // from the missing file.
        if (!c.second_volume.empty()) {
            ASSERT_TRUE(write_bytes(here.file("second.mrv"), c.second_volume));
        }

        FaultyFiles::opened.clear();
        EXPECT_EQ(weld(here.file("first.mrv"), here.file("out.bin")), WeldResult::VolumeLoadFailed);
        EXPECT_EQ(state.problem.verdict, c.verdict);
        EXPECT_FALSE(exists(here.file("out.bin")));
        EXPECT_TRUE(temporaries_under(here.path()).empty());
        // The log also holds the first volume, opened by the load inside weld(). A name with a
        // folder in it that was followed would show here as a path outside the case's folder.
        for (const std::string &path : FaultyFiles::opened)
            EXPECT_EQ(split_path(path).folder, here.path()) << path;
    }
}

// POSIX folders go deeper than 260 characters: a next volume's path is
// refused only beyond 4095, and the message says so.
TEST_F(WeldTest, NextVolumePathOverThePosixLimitNamesThatLimit) {
    if (kLocalPathsLimitedTo260) GTEST_SKIP() << "Windows paths end at 260 characters";
    PackagePlan plan;
    plan.source = pattern(6000);
    plan.chunks = {3000, 3000};
    plan.names = {"first.mrv", std::string(255, 'v')};
    TempFolder here;
    // The loop adds 2 characters at a time until the folder, a slash and the 255-letter name pass
    // the limit. With 4095 that is at 3840 or 3841 characters, so the path of first.mrv, 10
    // characters more, still fits.
    std::string deep = here.path();
    while (deep.size() + 1 + 255 <= kLongestVolumePath) deep += "/.";  // the same folder, a longer path
    std::vector<Bytes> package = compose_package(plan);
    // Both volumes are written through the short path, as the long one is meant to be too long for
    // the second.
    ASSERT_TRUE(write_bytes(here.file("first.mrv"), package[0]));
    // The second volume really exists, so the verdict can come only from the length of its path
    // and not from a missing file.
    ASSERT_TRUE(write_bytes(here.file(plan.names[1]), package[1]));

    EXPECT_EQ(weld(deep + "/first.mrv", here.file("out.bin")), WeldResult::VolumeLoadFailed);
    EXPECT_EQ(state.problem.verdict, ChainVerdict::PathTooLong);
    // The message must give the limit that applies here, not the 260 characters of Windows.
    EXPECT_NE(broken_volume_reason(state.problem).find("\" is longer than 4095 characters."), std::string::npos)
        << broken_volume_reason(state.problem);
}

TEST_F(WeldTest, NameRecordWithoutAnEndIsRefused) {
    PackagePlan plan;
    plan.source = pattern(6000);
    plan.chunks = {3000, 3000};
    std::vector<Bytes> package = compose_package(plan);
    Bytes first = package[0];
    // Fills the record to its last byte, so no zero byte ends the name. The last 2 bytes of the
    // volume stay as they were.
    std::fill(first.end() - 2 - kNameRecordSize, first.end() - 2, 'x');
    ASSERT_TRUE(write_bytes(folder.file("first.mrv"), first));
    // The result is not kNotLoaded, so the load accepts this volume and the weld finds the fault
    // when it needs the next name.
    EXPECT_EQ(weld(folder.file("first.mrv")), WeldResult::VolumeLoadFailed);
    EXPECT_EQ(state.problem.verdict, ChainVerdict::NameWithoutEnd);
    // The record stands in the first volume, so that is the one named, not the second.
    EXPECT_TRUE(state.problem.first);
}

// A volume of another length than the first (the last: longer) is of another
// package, or cut: the weld and verify stop there and name it.
TEST_F(WeldTest, AVolumeOfAnotherLengthEndsTheWalk) {
    PackagePlan plan;
    plan.source = pattern(12000);
    plan.chunks = {4000, 4000, 4000};
    struct Case {
        const char *label;
        size_t index;  // the volume changed
        int by;        // bytes added to its chunk (removed when negative)
    };
    // A middle volume is wrong with one byte more or less. The last one holds what is left and may
    // be shorter than the first, so its row adds 400 bytes to make it longer.
    const Case cases[] = {
        {"a middle volume cut", 1, -1},
        {"a middle volume longer", 1, 1},
        {"a last volume longer than the first", 2, 400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder here;
        std::vector<Bytes> volumes = compose_package(plan);
        // The cases rest on this: before the change a middle volume is as long as the first, so a
        // single byte makes the difference.
        ASSERT_EQ(volumes[0].size(), volumes[1].size());
        Bytes &changed = volumes[c.index];
        // A by of -1 removes the one byte at offset 100, since subtracting it puts the end of the
        // range at 101. A positive by inserts that many letters at the same place.
        if (c.by < 0) changed.erase(changed.begin() + 100, changed.begin() + 100 - c.by);
        else changed.insert(changed.begin() + 100, size_t(c.by), 'x');
        for (size_t i = 0; i < volumes.size(); ++i) write_bytes(here.file(volume_name(plan, i)), volumes[i]);
        const std::string bad = here.file(volume_name(plan, c.index));

        EXPECT_EQ(weld(here.file(volume_name(plan, 0)), here.file("out.bin")), WeldResult::VolumeLoadFailed);
        // The change also damages the chunk, but the verdict must speak of the length and not of
        // the CRC.
        EXPECT_EQ(state.problem.verdict, ChainVerdict::OtherPackage);
        EXPECT_EQ(state.problem.path, bad);
        EXPECT_FALSE(exists(here.file("out.bin")));

        std::vector<VolumeReport> reports;
        ASSERT_TRUE(load_first_volume(&state));
        EXPECT_EQ(verify_package(&state, &host, &reports), WeldResult::VolumeLoadFailed);
        // The reports end with the bad volume: changing index 1 gives 2 reports, changing index 2
        // gives 3.
        ASSERT_EQ(reports.size(), c.index + 1);
        EXPECT_EQ(reports.back().status, VolumeStatus::Broken);
        EXPECT_EQ(reports.back().problem.verdict, ChainVerdict::OtherPackage);
        EXPECT_EQ(reports.back().path, bad);
    }
}

TEST_F(WeldTest, VerifyNamesEveryBadVolume) {
    PackagePlan plan;
    plan.source = pattern(12000);
    plan.chunks = {3000, 3000, 3000, 3000};
    std::vector<Bytes> volumes = compose_package(plan);
    // One flipped bit leaves the length as it was, so the volume passes the length check and fails
    // just its CRC.
    volumes[1][100] ^= 0x40;  // damage inside volume 2's chunk
    for (size_t i = 0; i < volumes.size(); ++i) write_bytes(folder.file(volume_name(plan, i)), volumes[i]);
    state.first_volume_path = folder.file(volume_name(plan, 0));
    std::vector<VolumeReport> reports;

    ASSERT_TRUE(load_first_volume(&state));
    // Unlike a weld, verification goes on after a CRC mismatch. Volumes 3 and 4 still get their
    // reports, and the result tells that something was wrong.
    EXPECT_EQ(verify_package(&state, &host, &reports), WeldResult::CrcFailed);
    ASSERT_EQ(reports.size(), 4u);
    const VolumeStatus damaged[] = {VolumeStatus::Ok, VolumeStatus::CrcMismatch, VolumeStatus::Ok, VolumeStatus::Ok};
    for (size_t i = 0; i < 4; ++i) {
        // Reports count volumes from 1, while the vector counts from 0.
        EXPECT_EQ(reports[i].number, i + 1);
        EXPECT_EQ(reports[i].path, folder.file(volume_name(plan, i)));
        EXPECT_EQ(reports[i].status, damaged[i]);
    }

    // Volume 2 is still damaged. With volume 3 gone as well, the broken chain decides the result
    // over the mismatch.
    std::filesystem::remove(folder.file(volume_name(plan, 2)));
    ASSERT_TRUE(load_first_volume(&state));
    EXPECT_EQ(verify_package(&state, &host, &reports), WeldResult::VolumeLoadFailed);
    // The vector still held 4 reports from the run before, so verify_package must start it afresh.
    // Volume 4 gets no report, as the walk ends at the missing one before it.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[2].status, VolumeStatus::Missing);
    EXPECT_EQ(reports[2].problem.verdict, ChainVerdict::Missing);
    EXPECT_FALSE(exists(folder.file("out.bin")));
}

}  // namespace
}  // namespace test
}  // namespace morvanta
