// The extraction engine on packages the split engine made: plain and ZIP
// round trips, the password check, the floppy-disk question, the existing
// output, the extract folder, and the temporary file of ZIP mode.
#include <gtest/gtest.h>

#include <cctype>
#include <map>

#include "extractor/extract_words.h"
#include "tests/extractor/extract_support.h"

namespace morvanta {
namespace test {
namespace {

namespace fs = std::filesystem;

TEST(ExtractPackage, PlainPackagesComeBackByteForByte) {
    struct Trip {
        const char *label;
        size_t size;
        const char *password;
    };
    const Trip trips[] = {
        {"empty file", 0, nullptr},
        {"one volume", 3000, nullptr},
        {"several volumes", 70000, nullptr},
        {"encrypted", 70000, "Tr0ub4dor&3"},
    };
    for (const Trip &trip : trips) {
        SCOPED_TRACE(trip.label);
        Extraction x;
        x.split(pattern(trip.size, 3), "data.bin", false, trip.password, 20000);
        EXPECT_EQ(x.state.auto_extract, 0u);
        EXPECT_EQ(x.extract(), ExtractResult::Done);
        EXPECT_TRUE(load_bytes(x.extracted("data.bin")) == x.fixture.source);
        EXPECT_TRUE(x.script.retries.empty());
    }
}

// Volumes are read a piece at a time, whatever their dress: a Headpiece
// larger than the header window (the magic across the window's end), chunks
// of several pieces, next volumes bare, tiny programs or pseudo ZIP files.
TEST(ExtractPackage, EveryDressStreamsVolumesLargerThanAPiece) {
    const StubMode dresses[] = {StubMode::None, StubMode::Executable, StubMode::Custom};
    for (StubMode next : dresses) {
        for (const char *password : {static_cast<const char *>(nullptr), "pw"}) {
            SCOPED_TRACE(int(next));
            SCOPED_TRACE(password ? "encrypted" : "plain");
            Extraction x;
            x.next_dress = next;
            x.headpiece_size = kHeaderWindow - 10;
            x.split(pattern(2 * kReadPiece + 300000, 12), "data.bin", false, password, kReadPiece + 100000);
            EXPECT_EQ(x.state.own.magic, kHeaderWindow - 10);
            EXPECT_EQ(x.extract(), ExtractResult::Done);
            EXPECT_TRUE(load_bytes(x.extracted("data.bin")) == x.fixture.source);
        }
    }
}

// Reads that take the byte at an offset of one file fail.
struct FailingReads {
    static std::string path;
    static uint64_t at, position;
    static std::map<FileHandle, std::string> paths;
    static const FileOps *ops() {
        static FileOps ops = [] {
            FileOps o = native_file_ops();
            o.open_read = [](const char *p) {
                FileHandle f = native_file_ops().open_read(p);
                paths[f] = p;
                return f;
            };
            o.seek = [](FileHandle f, uint64_t offset) {
                position = offset;
                return native_file_ops().seek(f, offset);
            };
            o.read = [](FileHandle f, void *b, uint32_t n) {
                if (paths[f] == path && position <= at && position + n > at) return false;
                position += n;
                return native_file_ops().read(f, b, n);
            };
            o.map_view = nullptr;  // every byte through the reads
            return o;
        }();
        return &ops;
    }
};
std::string FailingReads::path;
uint64_t FailingReads::at = 0, FailingReads::position = 0;
std::map<FileHandle, std::string> FailingReads::paths;

// A read that fails inside a chunk ends the process, leaving no output and
// no temporary file, in whichever volume it fails.
TEST(ExtractPackage, ReadFailureInsideAChunkLeavesNoOutput) {
    for (bool zip : {false, true}) {
        for (const char *failing : {"01", "02"}) {
            SCOPED_TRACE(std::string(zip ? "ZIP mode, volume " : "plain mode, volume ") + failing);
            Extraction x;
            Bytes archive = make_zip({{"a.txt", pattern(3 * kReadPiece, 4)}});
            x.split(archive, zip ? "archive.zip" : "data.bin", zip, nullptr, 2 * kReadPiece);
            x.state.files = FailingReads::ops();
            FailingReads::path = *failing == '0' && failing[1] == '1' ? x.fixture.out_file(x.made.first_volume_name)
                                                                      : x.volume_with(failing);
            FailingReads::at = x.state.data_offset + kReadPiece + 1000;  // in the chunk's second piece
            EXPECT_EQ(x.extract(), ExtractResult::Fatal);
            EXPECT_EQ(x.state.fatal, ExtractFatal::CannotRead);
            FailingReads::path.clear();
            EXPECT_TRUE(x.temporary_empty());
            EXPECT_FALSE(exists(x.extracted("data.bin")));
            EXPECT_FALSE(exists(x.extracted("a.txt")));
            EXPECT_TRUE(temporaries_under(x.extracted("")).empty());
        }
    }
}

TEST(ExtractPackage, WrongPasswordLeavesNoOutputAndNoTemporaryFile) {
    for (bool zip : {false, true}) {
        SCOPED_TRACE(zip ? "ZIP mode" : "plain mode");
        Extraction x;
        Bytes archive = make_zip({{"a.txt", pattern(30000, 4)}, {"b.txt", pattern(30000, 5)}});
        x.split(archive, zip ? "archive.zip" : "data.bin", zip, "right", 20000);
        set_password(&x.state, "wrong");
        EXPECT_EQ(x.extract(), ExtractResult::CrcFailed);
        EXPECT_FALSE(exists(x.extracted("data.bin")));
        EXPECT_FALSE(exists(x.extracted("a.txt")));
        EXPECT_TRUE(x.temporary_empty());

        // The right password after a reload of the own file works.
        x.load();
        EXPECT_EQ(x.extract(), ExtractResult::Done);
        if (zip) EXPECT_TRUE(load_bytes(x.extracted("b.txt")) == pattern(30000, 5));
        else EXPECT_TRUE(load_bytes(x.extracted("data.bin")) == archive);
        EXPECT_TRUE(x.temporary_empty());
    }
}

TEST(ExtractPackage, MissingVolumeAsksForTheFloppyDiskUntilItIsThere) {
    Extraction x;
    x.split(pattern(50000, 6));
    std::string second = x.volume_with("02");
    ASSERT_FALSE(second.empty());
    std::string away = x.fixture.folder.file("away");
    fs::rename(second, away);
    int asked = 0;
    x.script.on_retry = [&] {
        if (++asked == 2) fs::rename(away, second);  // the disk goes in after the first Retry
        return true;
    };
    EXPECT_EQ(x.extract(), ExtractResult::Done);
    ASSERT_EQ(x.script.retries.size(), 2u);
    EXPECT_EQ(x.script.retries[0], Question::InsertNextVolume);
    EXPECT_EQ(x.script.retry_files[0], split_path(second).file_name);
    EXPECT_TRUE(load_bytes(x.extracted("data.bin")) == x.fixture.source);

    // Cancel is fatal; nothing of the output stays.
    x.load();
    fs::remove(x.extracted("data.bin"));
    fs::rename(second, away);
    x.script.on_retry = nullptr;
    EXPECT_EQ(x.extract(), ExtractResult::Fatal);
    EXPECT_EQ(x.state.fatal, ExtractFatal::VolumeRefused);
    EXPECT_FALSE(exists(x.extracted("data.bin")));
    EXPECT_TRUE(temporaries_under(x.extracted("")).empty());
}

// The own file is read again for its chunk: one that changed size since it
// was loaded is fatal (the size box), and nothing is left.
TEST(ExtractPackage, OwnFileThatChangedSinceLoadingEndsTheProcess) {
    Extraction x;
    x.split(pattern(70000, 9));
    const std::string own = std::string(x.state.own_folder) + x.state.own_file_name;
    Bytes bytes = load_bytes(own);
    bytes.push_back('x');
    write_bytes(own, bytes);
    EXPECT_EQ(x.extract(), ExtractResult::Fatal);
    EXPECT_EQ(x.state.fatal, ExtractFatal::ImproperSize);
    EXPECT_FALSE(exists(x.extracted("data.bin")));
    EXPECT_TRUE(temporaries_under(x.extracted("")).empty());
}

// Writes that fail after a number of good ones, and a flush that fails, over FailingReads.
struct FailingWrites {
    static int writes_left;  // -1: every write succeeds
    static bool fail_flush;
    static const FileOps *ops() {
        static FileOps ops = [] {
            FileOps o = *FailingReads::ops();
            o.write = [](FileHandle f, const void *b, uint32_t n) {
                if (writes_left == 0) return false;
                if (writes_left > 0) --writes_left;
                return native_file_ops().write(f, b, n);
            };
            o.flush = [](FileHandle f) { return !fail_flush && native_file_ops().flush(f); };
            return o;
        }();
        return &ops;
    }
};
int FailingWrites::writes_left = -1;
bool FailingWrites::fail_flush = false;

// Every way a plain extraction fails leaves nothing under the output's name,
// a file the user agreed to replace byte for byte as it was, and no
// temporary file.
TEST(ExtractPackage, FailuresLeaveNoOutputAndKeepAnExistingFile) {
    enum class Cause { LaterCrc, MissingLater, Cancel, ReadFailure, WriteFailure, FlushFailure };
    struct Case {
        const char *label;
        Cause cause;
        ExtractResult expected;
    };
    const Case cases[] = {
        {"CRC mismatch in the second volume", Cause::LaterCrc, ExtractResult::CrcFailed},
        {"missing second volume, the question cancelled", Cause::MissingLater, ExtractResult::Fatal},
        {"cancel after the first chunk", Cause::Cancel, ExtractResult::Cancelled},
        {"read failure inside the second chunk", Cause::ReadFailure, ExtractResult::Fatal},
        {"write failure in the second chunk", Cause::WriteFailure, ExtractResult::WriteFailed},
        {"flush failure of the whole file", Cause::FlushFailure, ExtractResult::WriteFailed},
    };
    const Bytes mine = bytes_of("my own file");
    for (const Case &c : cases) {
        for (bool existing : {true, false}) {
            SCOPED_TRACE(std::string(c.label) + (existing ? ", over an existing file" : ""));
            Extraction x;
            x.split(pattern(50000, 9));
            fs::create_directory(x.extracted(""));
            if (existing) write_bytes(x.extracted("data.bin"), mine);
            x.script.confirm_answer = true;
            x.state.files = FailingWrites::ops();
            const std::string second = x.volume_with("02");
            switch (c.cause) {
            case Cause::LaterCrc: {
                Bytes bytes = load_bytes(second);
                bytes[bytes.size() - kTailSize - 10] ^= 0x55;
                write_bytes(second, bytes);
                break;
            }
            case Cause::MissingLater: fs::remove(second); break;
            case Cause::Cancel: x.script.cancel_at = 2; break;
            case Cause::ReadFailure:
                FailingReads::path = second;
                FailingReads::at = load_bytes(second).size() - kTailSize - 10;
                break;
            case Cause::WriteFailure: FailingWrites::writes_left = 1; break;
            case Cause::FlushFailure: FailingWrites::fail_flush = true; break;
            }
            ExtractResult code = x.extract();
            FailingReads::path.clear();
            FailingWrites::writes_left = -1;
            FailingWrites::fail_flush = false;
            EXPECT_EQ(code, c.expected);
            if (existing) {
                EXPECT_TRUE(load_bytes(x.extracted("data.bin")) == mine);
            } else {
                EXPECT_FALSE(exists(x.extracted("data.bin")));
            }
            EXPECT_TRUE(temporaries_under(x.extracted("")).empty());
        }
    }
}

TEST(ExtractPackage, ExistingOutputIsReplacedOnlyWhenTheUserAgrees) {
    Extraction x;
    x.split(pattern(30000, 7));
    fs::create_directory(x.fixture.folder.file("extracted"));
    Bytes mine = bytes_of("my own file");
    write_bytes(x.extracted("data.bin"), mine);
    x.script.confirm_answer = false;
    EXPECT_EQ(x.extract(), ExtractResult::Cancelled);
    ASSERT_EQ(x.script.confirms.size(), 1u);
    EXPECT_EQ(x.script.confirms[0], Question::ReplaceFile);
    EXPECT_EQ(x.script.confirm_files[0], "data.bin");
    EXPECT_TRUE(load_bytes(x.extracted("data.bin")) == mine);

    x.load();
    x.script.confirm_answer = true;
    EXPECT_EQ(x.extract(), ExtractResult::Done);
    EXPECT_TRUE(load_bytes(x.extracted("data.bin")) == x.fixture.source);
}

TEST(ExtractPackage, OnlyTheLastFolderOfTheExtractPathIsCreated) {
    for (bool zip : {false, true}) {
        Extraction x;
        x.split(make_zip({{"a.txt", pattern(10, 1)}}), zip ? "archive.zip" : "data.bin", zip);
        x.set_extract_folder(join_path(x.fixture.folder.file("one"), "two"));
        EXPECT_EQ(x.extract(), ExtractResult::CannotCreateFolder) << (zip ? "ZIP" : "plain");
        EXPECT_FALSE(exists(x.fixture.folder.file("one")));
        EXPECT_TRUE(x.temporary_empty());

        x.load();
        x.set_extract_folder(x.fixture.folder.file("one"));
        EXPECT_EQ(x.extract(), ExtractResult::Done);
        EXPECT_TRUE(exists(join_path(x.fixture.folder.file("one"), zip ? "a.txt" : "data.bin")));
    }
}

TEST(ExtractPackage, CancelAndTemporaryFileFailures) {
    // The cancel flag seen after the first chunk: no output file stays.
    Extraction x;
    x.split(pattern(50000, 8));
    x.script.cancel_at = 2;
    EXPECT_EQ(x.extract(), ExtractResult::Cancelled);
    EXPECT_FALSE(exists(x.extracted("data.bin")));

    // No temporary file can be made in a temporary folder that is gone: 4.
    Extraction z;
    z.split(make_zip({{"a.txt", pattern(10, 1)}}), "archive.zip", true);
    std::snprintf(z.state.temporary_folder, sizeof z.state.temporary_folder, "%s",
                  z.fixture.folder.file("no such folder").c_str());
    EXPECT_EQ(z.extract(), ExtractResult::CannotCreateTemporary);
    EXPECT_EQ(extract_result_message(ExtractResult::CannotCreateTemporary).after, AfterResult::EndsProcess);
}

TEST(ExtractPackage, TemporaryFileTakesThePrefixOfTheSourceName) {
    Extraction x;
    x.split(make_zip({{"a.txt", pattern(10, 1)}}), "ab.zip", true);
    FileOps ops = native_file_ops();
    static std::vector<std::string> made;
    ops.create_temp = [](const char *folder, const char *prefix, bool owner_only, char *path) {
        bool ok = native_file_ops().create_temp(folder, prefix, owner_only, path);
        made.push_back(path);
        return ok;
    };
    x.state.files = &ops;
    EXPECT_EQ(x.extract(), ExtractResult::Done);
    ASSERT_EQ(made.size(), 2u);  // the welded archive's, then the entry's beside its target
    EXPECT_EQ(local_folder(made[1]), x.fixture.folder.file("extracted"));
    EXPECT_EQ(local_file_name(made[1]).substr(0, 3), "a.t");
    std::string name = split_path(made[0]).file_name;
    EXPECT_EQ(name.substr(0, 3), "ab.");
    std::string extension = name.substr(name.size() - 4);
    for (char &c : extension) c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(extension, ".TMP");  // Windows writes it in capitals, Wine in small letters
    EXPECT_TRUE(x.temporary_empty());
}

// Volumes the format does not allow are named, and nothing is left behind.
TEST(ExtractPackage, BrokenVolumesAreRefusedWithTheirName) {
    struct Case {
        const char *label;
        std::function<void(Bytes &)> damage;  // applied to volume 2
        ChainVerdict verdict;
    };
    const Case cases[] = {
        {"no magic", [](Bytes &v) { v.assign(v.size(), 'x'); }, ChainVerdict::NotAVolume},
        {"too short", [](Bytes &v) { v.resize(1700); }, ChainVerdict::TooShort},
        {"name record without end", [](Bytes &v) { std::fill(v.end() - 263, v.end() - 2, 'n'); },
         ChainVerdict::NameWithoutEnd},
        {"name record with a folder", [](Bytes &v) {
             const char name[] = "..\\evil.mrv";
             std::fill(v.end() - 263, v.end() - 2, 0);
             std::copy(name, name + sizeof name - 1, v.end() - 263);
         },
         ChainVerdict::NameNotPlain},
        // Whole in itself, but shorter than the first volume: of another package, or cut.
        {"a byte of its chunk gone", [](Bytes &v) { v.erase(v.begin() + 2000); }, ChainVerdict::OtherPackage},
        {"longer than the first", [](Bytes &v) { v.insert(v.begin() + 2000, 'x'); }, ChainVerdict::OtherPackage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Extraction x;
        x.split(pattern(70000, 9));
        std::string second = x.volume_with("02");
        Bytes v = load_bytes(second);
        c.damage(v);
        write_bytes(second, v);
        EXPECT_EQ(x.extract(), ExtractResult::BrokenVolume);
        EXPECT_EQ(x.state.volume_verdict, c.verdict);
        EXPECT_FALSE(exists(x.extracted("data.bin")));
        EXPECT_EQ(local_file_name(second), x.state.problem_volume);  // the volume the verdict concerns
    }
}

// The name in a volume's next-volume record, replaced.
void set_next_name(const std::string &volume, const std::string &name) {
    Bytes v = load_bytes(volume);
    std::fill(v.end() - 263, v.end() - 2, 0);
    std::copy(name.begin(), name.end(), v.end() - 263);
    write_bytes(volume, v);
}

// Name records that lead back to a volume already welded make a broken
// package, however large the count: the walk stops there and names it.
TEST(ExtractPackage, ChainsThatLoopStopAtTheRepeatedVolume) {
    struct Loop {
        const char *label;
        const char *changed;   // the volume whose record is replaced
        const char *back_to;   // the volume it then names ("" for the first)
    };
    const Loop loops[] = {{"back to the first volume", "02", ""}, {"back to volume 2", "03", "02"}};
    for (const Loop &loop : loops) {
        SCOPED_TRACE(loop.label);
        Extraction x;
        x.split(pattern(70000, 9));
        std::string repeated = *loop.back_to ? split_path(x.volume_with(loop.back_to)).file_name
                                             : x.made.first_volume_name;
        set_next_name(x.volume_with(loop.changed), repeated);
        x.state.volume_count = 1000000;
        EXPECT_EQ(x.extract(), ExtractResult::BrokenVolume);
        EXPECT_EQ(x.state.volume_verdict, ChainVerdict::ReachedTwice);
        EXPECT_EQ(std::string(x.state.problem_volume), repeated);
        EXPECT_FALSE(exists(x.extracted("data.bin")));
    }
}

// An output file that is a volume of the package, by its name or another
// (a hard link), is refused before the overwrite question; nothing changes.
TEST(ExtractPackage, OutputThatIsAVolumeIsRefused) {
    Extraction x;
    x.split(pattern(70000, 10));
    const std::string first = x.fixture.out_file(x.made.first_volume_name);
    const std::string third = x.volume_with("03");
    const Bytes first_bytes = load_bytes(first), third_bytes = load_bytes(third);
    fs::create_directories(x.extracted(""));
    std::error_code linked;
    fs::create_hard_link(third, x.extracted("linked.bin"), linked);
    struct Case {
        std::string folder, name, volume;
    };
    const Case cases[] = {
        {x.fixture.out, x.made.first_volume_name, x.made.first_volume_name},
        {x.fixture.out, split_path(third).file_name, split_path(third).file_name},
        {x.fixture.folder.file("extracted"), "linked.bin", split_path(third).file_name},
    };
    for (const Case &c : cases) {
        if (c.name == "linked.bin" && linked) continue;  // no hard links here
        SCOPED_TRACE(c.name);
        x.load();
        x.script.confirm_answer = true;
        x.set_extract_folder(c.folder);
        std::snprintf(x.state.output_file_name, sizeof x.state.output_file_name, "%s", c.name.c_str());
        EXPECT_EQ(x.extract(), ExtractResult::OutputIsVolume);
        EXPECT_EQ(std::string(x.state.output_volume), c.volume);
        EXPECT_TRUE(x.script.confirms.empty());
        EXPECT_TRUE(load_bytes(first) == first_bytes);
        EXPECT_TRUE(load_bytes(third) == third_bytes);
    }
    ExtractMessage message = extract_result_message(ExtractResult::OutputIsVolume);
    EXPECT_STREQ(message.text, "The output file is a volume of the package!\nPlease choose another output file!");
    EXPECT_EQ(message.after, AfterResult::StaysOpen);
}

TEST(ExtractPackage, ResultMessages) {
    EXPECT_STREQ(extract_result_message(ExtractResult::Done).text, "Extraction successful!");
    EXPECT_EQ(extract_result_message(ExtractResult::Done).after, AfterResult::Closes);
    EXPECT_EQ(extract_result_message(ExtractResult::Cancelled).after, AfterResult::StaysOpen);
    EXPECT_STREQ(extract_result_message(ExtractResult::NoMemory).caption, "Morvanta Extractor12");
    EXPECT_EQ(extract_result_message(ExtractResult::WriteFailed).after, AfterResult::EndsProcess);
    EXPECT_EQ(extract_result_message(ExtractResult::CannotUnpack).after, AfterResult::Closes);
    // No result (the extraction dialog could not be shown): no box, the window stays.
    EXPECT_EQ(extract_result_message(ExtractResult(-1)).text, nullptr);
    EXPECT_EQ(extract_result_message(ExtractResult(-1)).after, AfterResult::StaysOpen);
}

}  // namespace
}  // namespace test
}  // namespace morvanta
