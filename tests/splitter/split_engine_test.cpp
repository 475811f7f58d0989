// The split engine: packages read back byte for byte in every dress, the
// volume sizes, and the existing-file questions.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/splitter/package_walk.h"
#include "tests/splitter/split_support.h"

namespace morvanta {
namespace test {
namespace {

const char kPassword[] = "s3cret";

const char *suffix(StubMode mode) {
    return mode == StubMode::Executable ? ".exe" : mode == StubMode::Custom ? ".zip" : ".mrv";
}

std::string volume_name(int number, StubMode mode) {
    char name[40];
    std::snprintf(name, sizeof name, "report - %02d%s", number, suffix(mode));
    return name;
}

struct RoundTrip {
    const char *name;
    StubMode first, next;
    bool encrypt;
    size_t source_size;
    uint32_t max_volume_size;
    size_t min_volumes;
};

class SplitRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// The fixture dressed, sized and keyed as the case says.
void prepare(SplitFixture *f, const RoundTrip &c) {
    f->dress(c.first, c.next);
    f->set_source(c.source_size);
    f->settings.maxVolumeSize = c.max_volume_size;
    f->settings.encrypt = c.encrypt ? 1 : 0;
    f->settings.password = c.encrypt ? kPassword : "";
}

// Splits, reads the package back through the library and rebuilds every
// volume from its parts: the files must match byte for byte.
TEST_P(SplitRoundTrip, GivesTheSourceBackFromByteExactVolumes) {
    const RoundTrip &c = GetParam();
    SplitFixture f;
    prepare(&f, c);

    SplitOutcome outcome = f.split();
    ASSERT_EQ(outcome.result, SplitResult::Done) << split_result_message(outcome);
    EXPECT_EQ(outcome.first_volume_name, volume_name(1, c.first));

    WalkedPackage walked = walk_package(f.out, outcome.first_volume_name, kPassword);
    ASSERT_EQ(walked.error, "");
    EXPECT_TRUE(walked.data == f.source);
    const size_t count = walked.volumes.size();
    EXPECT_GE(count, c.min_volumes);
    EXPECT_EQ(walked.volume_count, count);
    EXPECT_EQ(outcome.volumes_written, count);
    EXPECT_EQ(f.output_files().size(), count);  // nothing else was written
    EXPECT_EQ(walked.encrypted, c.encrypt);
    EXPECT_EQ(walked.full_form, c.first != StubMode::None);
    EXPECT_EQ(walked.source_file_name, "report.txt");
    EXPECT_EQ(f.script.range, c.source_size);
    EXPECT_EQ(f.script.position, c.source_size);

    const Bytes first_stub = f.stub_bytes(f.settings.headpieceFilename);
    const Bytes next_stub = f.stub_bytes(f.settings.tailpieceFilename);
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        const WalkedVolume &v = walked.volumes[i];
        SCOPED_TRACE(v.name);
        EXPECT_EQ(v.name, volume_name(int(i) + 1, i == 0 ? c.first : c.next));
        if (i + 1 < count)
            EXPECT_EQ(v.bytes.size(), c.max_volume_size);
        else
            EXPECT_LE(v.bytes.size(), c.max_volume_size);

        VolumeParts parts;
        parts.stub = i == 0 ? first_stub : next_stub;
        parts.chunk.assign(f.source.begin() + long(at), f.source.begin() + long(at + v.chunk_length));
        parts.password = c.encrypt ? kPassword : nullptr;
        if (i + 1 < count) parts.next_name = walked.volumes[i + 1].name;
        at += v.chunk_length;
        Bytes expected = i == 0 ? compose_first_volume(parts, f.header_fields(), uint32_t(count))
                                : compose_next_volume(parts, f.settings.nextVolumeMessage);
        EXPECT_TRUE(v.bytes == expected);
    }
    // The count patch: the volume count right after the first stub's magic.
    ASSERT_FALSE(walked.volumes.empty());
    EXPECT_EQ(read_u32(walked.volumes[0].bytes.data() + first_stub.size() + kMagicLength), count);
}

// The source as a pipe shows it: no size (0), read to its end.
FileHandle g_pipe_source = nullptr;
FileOps source_without_size() {
    FileOps ops = native_file_ops();
    ops.open_stream = [](const char *path) { return g_pipe_source = native_file_ops().open_read(path); };
    ops.close = [](FileHandle file) {
        if (file == g_pipe_source) g_pipe_source = nullptr;
        native_file_ops().close(file);
    };
    ops.size = [](FileHandle file, uint64_t *size) {
        return file == g_pipe_source ? (*size = 0, true) : native_file_ops().size(file, size);
    };
    ops.inspect_open = [](FileHandle file, FileInfo *info) {
        if (file != g_pipe_source) return native_file_ops().inspect_open(file, info);
        *info = FileInfo();
        info->kind = FileKind::Pipe;
        return true;
    };
    return ops;
}

// A source read to its end gives the volumes its size gives: a full chunk
// and a look ahead past it tell each volume whether it is the last.
TEST_P(SplitRoundTrip, ASourceWithoutSizeGivesTheSameVolumes) {
    const RoundTrip &c = GetParam();
    SplitFixture f;
    prepare(&f, c);
    SplitOutcome sized = f.split();
    ASSERT_EQ(sized.result, SplitResult::Done) << split_result_message(sized);
    std::vector<Bytes> expected;
    for (const std::string &name : f.output_files()) expected.push_back(load_bytes(f.out_file(name)));
    f.clear_output();

    const FileOps piped = source_without_size();
    SplitOutcome streamed = f.split(&piped);
    ASSERT_EQ(streamed.result, SplitResult::Done) << split_result_message(streamed);
    EXPECT_EQ(streamed.volumes_written, sized.volumes_written);
    const std::vector<std::string> names = f.output_files();
    ASSERT_EQ(names.size(), expected.size());
    for (size_t i = 0; i < names.size(); ++i) EXPECT_TRUE(load_bytes(f.out_file(names[i])) == expected[i]) << names[i];
    EXPECT_EQ(f.script.range, 0u);  // no total to show
    EXPECT_EQ(f.script.position, c.source_size);
}

// Header H = 10478 bytes with these settings: an executable first volume
// needs at least 15816 bytes, a custom one 13016; bare: 2357 first, 2339 next.
const RoundTrip kRoundTrips[] = {
    {"EmptyBare", StubMode::None, StubMode::None, false, 0, 2400, 1},
    {"EmptyExecutable", StubMode::Executable, StubMode::Executable, false, 0, 16000, 1},
    {"OneVolumeExecutable", StubMode::Executable, StubMode::Executable, false, 2000, 16000, 1},
    {"ManyBare", StubMode::None, StubMode::None, false, 10000, 2400, 4},
    {"ManyExecutable", StubMode::Executable, StubMode::Executable, false, 40000, 16000, 4},
    {"ManyCustom", StubMode::Custom, StubMode::Custom, false, 40000, 14000, 4},
    {"ExecutableThenBare", StubMode::Executable, StubMode::None, false, 40000, 16000, 3},
    {"BareThenCustom", StubMode::None, StubMode::Custom, false, 10000, 2600, 4},
    {"CustomThenExecutable", StubMode::Custom, StubMode::Executable, false, 40000, 14000, 3},
    {"EncryptedExecutable", StubMode::Executable, StubMode::Executable, true, 40000, 16000, 4},
    {"EncryptedBare", StubMode::None, StubMode::None, true, 10000, 2400, 4},
    // Chunks of several of the pieces the engine works in, and a part piece.
    {"EncryptedLongChunks", StubMode::None, StubMode::None, true, 1300000, 600000, 3},
    // Bare, n = 10: the first chunk holds 2091 bytes, a last next volume 2370.
    {"LastVolumeExactlyFull", StubMode::None, StubMode::None, false, 2091 + 2370, 2400, 2},
    {"LastVolumeOneByteOver", StubMode::None, StubMode::None, false, 2091 + 2371, 2400, 3},
    // A next volume's full chunk is 2109 bytes: sources that end right after one.
    {"EndsAfterAFullChunk", StubMode::None, StubMode::None, false, 2091 + 2109, 2400, 2},
    {"EndsAfterTwoFullChunks", StubMode::None, StubMode::None, false, 2091 + 2 * 2109, 2400, 3},
    {"EndsAfterTwoFullChunksEncrypted", StubMode::None, StubMode::None, true, 2091 + 2 * 2109, 2400, 3},
};

INSTANTIATE_TEST_SUITE_P(Dresses, SplitRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const ::testing::TestParamInfo<RoundTrip> &info) { return info.param.name; });

#ifndef _WIN32
// A pipe that never ends, and volumes that keep no bytes: 4 GiB pass through
// the checksum, which takes seconds natively (the Windows build skips it).
struct EndlessPipe {
    static constexpr intptr_t kPipe = 1;
    static std::map<std::string, intptr_t> files;  // what the run created, by handle
    static std::vector<std::string> removed;
    static uint64_t given;
    static bool describe(intptr_t handle, FileInfo *info) {
        *info = FileInfo();
        info->kind = handle == kPipe ? FileKind::Pipe : FileKind::Regular;
        info->identified = true;
        info->index = uint64_t(handle);
        return true;
    }
    static FileOps ops() {
        FileOps o = {};
        o.open_read = [](const char *) { return FileHandle(nullptr); };
        o.open_stream = [](const char *path) { return std::string(path) == "pipe" ? FileHandle(kPipe) : nullptr; };
        o.read_up_to = [](FileHandle, void *, uint32_t count, uint32_t *done) {
            given += *done = count;
            return true;
        };
        o.size = [](FileHandle, uint64_t *size) { return *size = 0, true; };
        o.create_temp = [](const char *folder, const char *, bool, char *path) {
            intptr_t handle = intptr_t(kPipe + 1 + files.size() + removed.size());
            std::snprintf(path, kTempPathSize, "%s/end%X.TMP", folder, unsigned(handle));
            files[path] = handle;
            return true;
        };
        o.open_write = [](const char *path) {
            auto made = files.find(path);
            return made == files.end() ? FileHandle(nullptr) : FileHandle(made->second);
        };
        o.write = [](FileHandle, const void *, uint32_t) { return true; };
        o.close = [](FileHandle) {};
        o.remove = [](const char *path) { return removed.push_back(path), files.erase(path) == 1; };
        o.inspect_open = [](FileHandle file, FileInfo *info) {
            return describe(reinterpret_cast<intptr_t>(file), info);
        };
        o.inspect = [](const char *path, bool, FileInfo *info) {
            auto made = files.find(path);
            return made != files.end() && describe(made->second, info);
        };
        return o;
    }
};
std::map<std::string, intptr_t> EndlessPipe::files;
std::vector<std::string> EndlessPipe::removed;
uint64_t EndlessPipe::given = 0;

// A source that reaches 4294967295 bytes cannot be a package: reading stops
// there, and the volumes made from it (their temporary files), and only
// they, are removed.
TEST(SplitSizes, ASourceWithoutSizeStopsAtTheLimitAndRemovesItsVolumes) {
    SplitFixture f;
    f.dress(StubMode::None, StubMode::None);
    f.settings.sourceFile = "pipe";
    f.settings.sourceName = "endless.bin";
    f.settings.outputFolder = "out";
    f.settings.maxVolumeSize = 1u << 30;
    const FileOps endless = EndlessPipe::ops();
    SplitOutcome outcome = f.split(&endless);
    EXPECT_EQ(outcome.result, SplitResult::SourceTooLarge);
    EXPECT_GE(EndlessPipe::given, 0xFFFFFFFFu);  // read no further than the piece that got there
    EXPECT_LT(EndlessPipe::given, 0xFFFFFFFFull + 256 * 1024);
    // Four volumes of a little less than 1 GiB of data each, and the fifth, unfinished.
    EXPECT_EQ(outcome.volumes_written, 4u);
    EXPECT_EQ(outcome.volumes_removed, 5u);
    EXPECT_TRUE(EndlessPipe::files.empty());
    std::vector<std::string> made;
    for (unsigned handle = 2; handle <= 6; ++handle) made.push_back("out/end" + std::to_string(handle) + ".TMP");
    EXPECT_EQ(EndlessPipe::removed, made);
}
#endif

TEST(SplitSizes, MinimumSizesAreTheOverheadPlus2048BytesOfData) {
    struct Case {
        StubMode first, next;
    } cases[] = {{StubMode::Executable, StubMode::Executable},
                 {StubMode::None, StubMode::Executable},
                 {StubMode::None, StubMode::None}};
    for (const Case &c : cases) {
        SplitFixture f;
        f.dress(c.first, c.next);
        f.settings.maxVolumeSize = 1;
        SplitOutcome probe = f.split();
        ASSERT_EQ(probe.result, SplitResult::VolumeSizeTooSmall);
        const uint32_t h = f.header.size, n = 10, m = uint32_t(f.settings.nextVolumeMessage.size());
        const uint32_t first_min = c.first == StubMode::None ? n + 2347 : h + 3000 + 2338;
        const uint32_t next_min = c.next == StubMode::None ? 2339 : m + 1500 + 2339;
        EXPECT_EQ(probe.min_first_volume_size, first_min);
        EXPECT_EQ(probe.min_next_volume_size, next_min);

        // One byte below the larger minimum: refused before any volume is named.
        f.settings.maxVolumeSize = std::max(first_min, next_min) - 1;
        f.script.statuses.clear();
        SplitOutcome below = f.split();
        EXPECT_EQ(below.result, SplitResult::VolumeSizeTooSmall);
        EXPECT_EQ(below.min_first_volume_size, first_min);
        EXPECT_EQ(below.min_next_volume_size, next_min);
        EXPECT_TRUE(f.script.statuses.empty());
        EXPECT_TRUE(f.output_files().empty());
        EXPECT_NE(split_result_message(below).find(std::to_string(std::max(first_min, next_min)) + " bytes."),
                  std::string::npos);
    }
}

TEST(SplitSizes, FirstChunkHolds2048BytesAtTheMinimumFirstVolumeSize) {
    SplitFixture f;
    f.dress(StubMode::Executable, StubMode::Executable);
    f.settings.maxVolumeSize = 1;
    const uint32_t minimum = f.split().min_first_volume_size;
    f.settings.maxVolumeSize = minimum;
    f.set_source(20000);
    SplitOutcome outcome = f.split();
    ASSERT_EQ(outcome.result, SplitResult::Done);
    WalkedPackage walked = walk_package(f.out, outcome.first_volume_name);
    ASSERT_EQ(walked.error, "");
    EXPECT_EQ(walked.volumes[0].chunk_length, 2048u);
    EXPECT_EQ(walked.volumes[0].bytes.size(), minimum);
}

// A bare first volume has an overhead of n + 38 bytes when it is the only
// one, yet it is split unless 4 more bytes are free.
TEST(SplitSizes, BareFirstVolumeSplitsUnlessFourBytesAreSpare) {
    const uint32_t max = 2400, n = 10;
    const struct {
        size_t source;
        size_t volumes;
    } cases[] = {{max - n - 42, 1}, {max - n - 41, 2}, {max - n - 40, 2}};
    for (const auto &c : cases) {
        SplitFixture f;
        f.dress(StubMode::None, StubMode::None);
        f.settings.maxVolumeSize = max;
        f.set_source(c.source);
        SplitOutcome outcome = f.split();
        ASSERT_EQ(outcome.result, SplitResult::Done);
        WalkedPackage walked = walk_package(f.out, outcome.first_volume_name);
        ASSERT_EQ(walked.error, "");
        EXPECT_EQ(walked.volumes.size(), c.volumes) << "source of " << c.source << " bytes";
        EXPECT_TRUE(walked.data == f.source);
    }
}

TEST(SplitSizes, StatusNamesEachVolumeAsItIsMade) {
    SplitFixture f;
    f.dress(StubMode::None, StubMode::Executable);
    f.settings.maxVolumeSize = 4000;
    ASSERT_EQ(f.split().result, SplitResult::Done);
    ASSERT_GE(f.script.statuses.size(), 2u);
    EXPECT_EQ(f.script.statuses[0], Activity::MakingVolume);
    EXPECT_EQ(f.script.statuses[1], Activity::MakingVolume);
    EXPECT_EQ(f.script.status_subjects[0], "report - 01.mrv");
    EXPECT_EQ(f.script.status_subjects[1], "report - 02.exe");
}

class SplitExistingFile : public ::testing::Test {
protected:
    SplitExistingFile() {
        f.dress(StubMode::None, StubMode::None);
        f.settings.maxVolumeSize = 4000;  // 10000 bytes give three volumes
    }
    void existing(const std::string &name) { write_bytes(f.out_file(name), old_bytes); }
    bool untouched(const std::string &name) { return load_bytes(f.out_file(name)) == old_bytes; }
    void expect_package(const SplitOutcome &outcome, const std::string &first) {
        ASSERT_EQ(outcome.result, SplitResult::Done) << split_result_message(outcome);
        EXPECT_EQ(outcome.first_volume_name, first);
        WalkedPackage walked = walk_package(f.out, first);
        ASSERT_EQ(walked.error, "");
        EXPECT_TRUE(walked.data == f.source);
    }

    SplitFixture f;
    const Bytes old_bytes = bytes_of("an older file");
};

TEST_F(SplitExistingFile, YesReplacesTheFileAndAsksAgainForTheNext) {
    existing("report - 01.mrv");
    existing("report - 02.mrv");
    f.script.answers = {OverwriteChoice::Yes, OverwriteChoice::Yes};
    expect_package(f.split(), "report - 01.mrv");
    ASSERT_EQ(f.script.questions.size(), 2u);
    EXPECT_EQ(f.script.questions[0].name, "report - 01.mrv");
    EXPECT_TRUE(f.script.questions[0].skip_offered);
    EXPECT_EQ(f.script.questions[1].name, "report - 02.mrv");
    EXPECT_FALSE(f.script.questions[1].skip_offered);  // never for a next volume
}

TEST_F(SplitExistingFile, YesToAllAsksNoMore) {
    existing("report - 01.mrv");
    existing("report - 02.mrv");
    existing("report - 03.mrv");
    f.script.answers = {OverwriteChoice::YesToAll};
    expect_package(f.split(), "report - 01.mrv");
    EXPECT_EQ(f.script.questions.size(), 1u);
}

TEST_F(SplitExistingFile, SkipRenumbersTheWholePackage) {
    existing("report - 01.mrv");
    existing("report - 02.mrv");
    f.script.answers = {OverwriteChoice::Skip, OverwriteChoice::Skip};
    expect_package(f.split(), "report - 03.mrv");
    ASSERT_EQ(f.script.questions.size(), 2u);
    EXPECT_EQ(f.script.questions[1].name, "report - 02.mrv");
    EXPECT_TRUE(f.script.questions[1].skip_offered);
    EXPECT_TRUE(untouched("report - 01.mrv"));
    EXPECT_TRUE(untouched("report - 02.mrv"));
    EXPECT_EQ(f.output_files(), (std::vector<std::string>{"report - 01.mrv", "report - 02.mrv", "report - 03.mrv",
                                                          "report - 04.mrv", "report - 05.mrv"}));
}

// The files at the volumes' names are asked about before any volume is
// begun: Cancel leaves the file and writes nothing.
TEST_F(SplitExistingFile, CancelLeavesTheFileAndWritesNothing) {
    existing("report - 02.mrv");
    f.script.answers = {OverwriteChoice::Cancel};
    SplitOutcome outcome = f.split();
    EXPECT_EQ(outcome.result, SplitResult::Cancelled);
    EXPECT_TRUE(untouched("report - 02.mrv"));
    EXPECT_EQ(outcome.volumes_written, 0u);
    EXPECT_TRUE(f.script.statuses.empty());
    EXPECT_EQ(f.output_files(), std::vector<std::string>{"report - 02.mrv"});
}

// Skip is offered only when the first rule holds "*d", "*h" or "*a", letter
// case counting, and the next number gives another name ("*a" alone is the
// package name: Skip would meet the same file forever); a Skip that was not
// offered cancels.
TEST_F(SplitExistingFile, SkipOnlyForARuleWithANumber) {
    const struct {
        const char *rule, *file;
        bool skip;
    } cases[] = {{"*n - *h2", "report - 01.mrv", true},
                 {"*n", "report.mrv", false},
                 {"*n - *D2", "report - D2.mrv", false},
                 {"*a", "Annual.mrv", false}};
    for (const auto &c : cases) {
        SplitFixture g;
        g.settings.firstVolumeFormat = c.rule;
        g.dress(StubMode::None, StubMode::None);
        write_bytes(g.out_file(c.file), old_bytes);
        g.script.answers = {OverwriteChoice::Skip};
        SplitOutcome outcome = g.split();
        ASSERT_GE(g.script.questions.size(), 1u) << c.rule;
        EXPECT_EQ(g.script.questions[0].skip_offered, c.skip) << c.rule;
        if (!c.skip) {
            EXPECT_EQ(outcome.result, SplitResult::Cancelled) << c.rule;
            EXPECT_EQ(g.script.questions.size(), 1u) << c.rule;
        }
    }
}

// Rules that give two volumes one name, where the file system takes them for
// one (Windows ignores letter case and trailing dots), are refused before
// anything is written or asked, even with every question answered Yes to all.
TEST_F(SplitExistingFile, RulesGivingTwoVolumesOneNameAreRefused) {
#ifdef _WIN32
    const bool windows = true;
#else
    const bool windows = false;
#endif
    const struct {
        const char *first_rule, *first_ext, *next_rule, *next_ext, *repeated;
        bool refused;
    } cases[] = {
        {"*n - *d2", "mrv", "*n part", "mrv", "report part.mrv", true},    // the second and third volume
        {"*n - 02", "mrv", "*n - *d2", "mrv", "report - 02.mrv", true},    // the first and the second
        {"*n - *d2", "mrv", "*n - 03", "mrv", "report - 03.mrv", true},
        {"*a", "mrv", "*n - *d2", "mrv", "", false},  // a name of its own; Skip not offered, see above
        {"REPORT - 02", "mrv", "*n - *d2", "mrv", "report - 02.mrv", windows},
        {"*n - 02", "MRV", "*n - *d2", "mrv", "report - 02.mrv", windows},
        {"*n - 02.", "", "*n - *d2", "", "report - 02", windows},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.first_rule) + "." + c.first_ext + " / " + c.next_rule + "." + c.next_ext);
        SplitFixture g;
        g.dress(StubMode::None, StubMode::None);
        g.settings.maxVolumeSize = 4000;
        g.settings.firstVolumeFormat = c.first_rule;
        g.settings.firstVolumeFormatExt = c.first_ext;
        g.settings.nextVolumeFormat = c.next_rule;
        g.settings.nextVolumeFormatExt = c.next_ext;
        g.script.answers.assign(3, OverwriteChoice::YesToAll);
        SplitOutcome outcome = g.split();
        EXPECT_TRUE(g.script.questions.empty());
        if (!c.refused) {
            EXPECT_EQ(outcome.result, SplitResult::Done);
            continue;
        }
        EXPECT_EQ(outcome.result, SplitResult::VolumeNameRepeated);
        EXPECT_EQ(outcome.long_name, c.repeated);
        EXPECT_TRUE(g.output_files().empty());
        EXPECT_NE(split_result_message(outcome).find(c.repeated), std::string::npos);
        EXPECT_FALSE(split_result_is_fatal(outcome.result));
        EXPECT_EQ(split_result_icon(outcome.result), BoxIcon::Warning);
    }
}

// The names of other files that the run writes are no volume's to take.
TEST_F(SplitExistingFile, VolumeTakingAnotherFilesNameIsRefused) {
    static std::vector<uint64_t> seen;
    SplitInput input;
    f.settings.nextVolumeFormat = "report*d0";
    f.settings.nextVolumeFormatExt = "par2";
    f.script.answers.assign(3, OverwriteChoice::YesToAll);
    Host host = f.script.host();
    input.settings = &f.settings;
    input.host = &host;
    input.other_files = [](void *, const std::string &, const std::vector<uint64_t> &sizes) {
        seen = sizes;
        return std::vector<std::string>{"report.par2", "report3.par2"};
    };
    SplitOutcome outcome = split_package(input);
    EXPECT_EQ(outcome.result, SplitResult::VolumeNameRepeated);
    EXPECT_TRUE(outcome.repeats_other_file);
    EXPECT_EQ(outcome.long_name, "report3.par2");
    EXPECT_TRUE(f.output_files().empty());
    // 3691 and 3709 bytes of data in the first two, the last 2600 and 30 more.
    EXPECT_EQ(seen, (std::vector<uint64_t>{4000, 4000, 2630}));
}

}  // namespace
}  // namespace test
}  // namespace morvanta
