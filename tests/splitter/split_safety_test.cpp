// What a split puts in place: the whole package or nothing. Volumes are
// written into temporary files and take their names only when every one is
// written; a run that ends otherwise leaves the folder as it found it. Every
// name is settled before the first byte; links at the names are replaced,
// never written through.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/splitter/package_walk.h"
#include "tests/splitter/split_support.h"

namespace morvanta {
namespace test {
namespace {

namespace fs = std::filesystem;

// Every file of a folder and its bytes (a link as the text of its target).
std::map<std::string, Bytes> snapshot(const std::string &folder) {
    std::map<std::string, Bytes> files;
    for (const auto &entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink()) {
            const std::string target = fs::read_symlink(entry.path()).string();
            files[name] = Bytes(target.begin(), target.end());
        } else if (entry.is_directory()) {
            files[name + "/"] = Bytes();
        } else {
            files[name] = load_bytes(entry.path().string());
        }
    }
    return files;
}

// The native files, with one fault planned: the n-th write, the n-th
// rename, a read of the source, free space or the longest name.
struct Plan {
    int failing_write = 0, writes = 0;
    int failing_rename = 0, renames = 0;
    bool source_read_fails = false;
    std::string appears;  // a file another program makes when the second volume is begun
    int temps = 0;
    uint64_t free_bytes = 0;  // 0: as the system says
    uint32_t longest = 0;     // 0: as the system says
};
Plan g_plan;

FileOps planned_file_ops() {
    FileOps ops = native_file_ops();
    ops.write = [](FileHandle file, const void *bytes, uint32_t count) {
        return ++g_plan.writes != g_plan.failing_write && native_file_ops().write(file, bytes, count);
    };
    ops.read = [](FileHandle file, void *buffer, uint32_t count) {
        uint64_t size = 0;  // the source is the only file of 10000 bytes
        if (g_plan.source_read_fails && native_file_ops().size(file, &size) && size == 10000) return false;
        return native_file_ops().read(file, buffer, count);
    };
    ops.rename = [](const char *from, const char *to, bool replace) {
        return ++g_plan.renames != g_plan.failing_rename && native_file_ops().rename(from, to, replace);
    };
    ops.create_temp = [](const char *folder, const char *prefix, bool owner_only, char *path) {
        if (++g_plan.temps == 2 && !g_plan.appears.empty()) write_bytes(g_plan.appears, bytes_of("theirs"));
        return native_file_ops().create_temp(folder, prefix, owner_only, path);
    };
    ops.free_space = [](const char *folder, uint64_t *bytes) {
        if (!g_plan.free_bytes) return native_file_ops().free_space && native_file_ops().free_space(folder, bytes);
        *bytes = g_plan.free_bytes;
        return true;
    };
    ops.longest_name = [](const char *folder) {
        return g_plan.longest ? g_plan.longest
                              : native_file_ops().longest_name ? native_file_ops().longest_name(folder) : 0;
    };
    return ops;
}

// 10000 bytes in bare volumes of 4000 bytes: three volumes.
class SplitSafety : public ::testing::Test {
protected:
    SplitSafety() {
        g_plan = Plan();
        f.dress(StubMode::None, StubMode::None);
        f.settings.maxVolumeSize = 4000;
    }
    // An earlier package of other bytes in the output folder.
    void earlier_package() {
        f.script = ScriptedHost();
        f.source = pattern(10000, 99);
        write_bytes(f.settings.sourceFile, f.source);
        ASSERT_EQ(f.split().result, SplitResult::Done);
        f.set_source(10000);
        f.script = ScriptedHost();
    }
    SplitOutcome split_planned() {
        ops = planned_file_ops();
        return f.split(&ops);
    }

    SplitFixture f;
    FileOps ops;
};

// A split over an earlier package that fails or is cancelled anywhere, the
// placing of the volumes included, leaves that package as it was and nothing
// of its own: no volume, no temporary file.
TEST_F(SplitSafety, AFailedSplitLeavesTheEarlierPackageAsItWas) {
    const struct {
        const char *label;
        Plan plan;
        int cancel_at;
        SplitResult result;
    } cases[] = {
        {"a write of the second volume fails (a full disk)", [] { Plan p; p.failing_write = 7; return p; }(), 0,
         SplitResult::VolumeWriteFailed},
        {"the source cannot be read", [] { Plan p; p.source_read_fails = true; return p; }(), 0,
         SplitResult::SourceReadFailed},
        {"the count cannot be written", [] { Plan p; p.failing_write = 16; return p; }(), 0,
         SplitResult::CountPatchFailed},
        {"cancelled at the third volume", Plan(), 7, SplitResult::Cancelled},
        {"the first file cannot be moved aside", [] { Plan p; p.failing_rename = 1; return p; }(), 0,
         SplitResult::VolumeWriteFailed},
        {"the second volume cannot take its name", [] { Plan p; p.failing_rename = 5; return p; }(), 0,
         SplitResult::VolumeWriteFailed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        f.clear_output();
        earlier_package();
        const auto before = snapshot(f.out);
        ASSERT_EQ(before.size(), 3u);
        ASSERT_EQ(walk_package(f.out, "report - 01.mrv").error, "");
        f.script.answers = {OverwriteChoice::YesToAll};
        f.script.cancel_at = c.cancel_at;
        g_plan = c.plan;
        SplitOutcome outcome = split_planned();
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.files_to_replace, 3u);
        EXPECT_TRUE(snapshot(f.out) == before);
        EXPECT_EQ(walk_package(f.out, "report - 01.mrv").data, pattern(10000, 99));
    }
    // Without a fault the same split replaces the package, whole.
    f.clear_output();
    earlier_package();
    f.script.answers = {OverwriteChoice::YesToAll};
    ASSERT_EQ(split_planned().result, SplitResult::Done);
    EXPECT_EQ(snapshot(f.out).size(), 3u);
    EXPECT_TRUE(walk_package(f.out, "report - 01.mrv").data == f.source);
}

#ifndef _WIN32
// A link at a volume's name is replaced by the volume, never written
// through: not to a file outside the folder, not to the package's own first
// volume.
TEST_F(SplitSafety, LinksAtVolumeNamesAreReplacedNeverWrittenThrough) {
    const std::string precious = f.folder.file("precious.txt");
    write_bytes(precious, bytes_of("precious"));
    fs::create_symlink("../precious.txt", f.out_file("report - 02.mrv"));
    fs::create_symlink("report - 01.mrv", f.out_file("report - 03.mrv"));
    f.script.answers = {OverwriteChoice::YesToAll};
    SplitOutcome outcome = f.split();
    ASSERT_EQ(outcome.result, SplitResult::Done) << split_result_message(outcome);
    EXPECT_EQ(load_bytes(precious), bytes_of("precious"));
    for (const char *name : {"report - 02.mrv", "report - 03.mrv"}) EXPECT_FALSE(fs::is_symlink(f.out_file(name)));
    EXPECT_TRUE(walk_package(f.out, "report - 01.mrv").data == f.source);
    EXPECT_EQ(snapshot(f.out).size(), 3u);
}
#endif

// Every name is settled before the first byte: a file answered Cancel, a
// folder, a name the file system cannot hold, a folder without room for the
// new package beside the files it replaces. Each refusal writes nothing.
TEST_F(SplitSafety, NamesAreSettledBeforeTheFirstByte) {
    const struct {
        const char *label;
        Plan plan;
        SplitResult result;
        const char *long_name;
    } cases[] = {
        {"an unrelated file at the third name, answered Cancel", Plan(), SplitResult::Cancelled, ""},
        {"a folder at the second name", Plan(), SplitResult::VolumeNameIsFolder, "report - 02.mrv"},
        {"names over the folder's limit", [] { Plan p; p.longest = 14; return p; }(), SplitResult::VolumePathTooLong,
         "report - 01.mrv"},
        {"no room beside the file replaced", [] { Plan p; p.free_bytes = 10100; return p; }(),
         SplitResult::NoRoomForBoth, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        f.clear_output();
        f.script = ScriptedHost();
        const bool folder = c.result == SplitResult::VolumeNameIsFolder;
        if (folder) fs::create_directory(f.out_file("report - 02.mrv"));
        else write_bytes(f.out_file("report - 03.mrv"), bytes_of("unrelated"));
        const auto before = snapshot(f.out);
        f.script.answers = {c.result == SplitResult::Cancelled ? OverwriteChoice::Cancel : OverwriteChoice::Yes};
        g_plan = c.plan;
        SplitOutcome outcome = split_planned();
        EXPECT_EQ(outcome.result, c.result) << split_result_message(outcome);
        EXPECT_TRUE(snapshot(f.out) == before);
        EXPECT_TRUE(f.script.statuses.empty());  // no volume was begun
        if (c.long_name[0]) {
            EXPECT_EQ(local_file_name(outcome.long_name), c.long_name);
        }
        EXPECT_FALSE(split_result_message(outcome).empty());
    }
    // Where nothing is replaced, no room is asked for: a full disk fails the
    // split as any write does, and nothing is lost.
    f.clear_output();
    g_plan = Plan();
    g_plan.free_bytes = 10100;
    EXPECT_EQ(split_planned().result, SplitResult::Done);
}

// A file that another program puts at a volume's name while the split runs
// is not replaced: the split fails and takes its own files away.
TEST_F(SplitSafety, AFileMadeMeanwhileIsNotReplaced) {
    g_plan.appears = f.out_file("report - 03.mrv");
    SplitOutcome outcome = split_planned();
    EXPECT_EQ(outcome.result, SplitResult::VolumeTaken);
    EXPECT_EQ(local_file_name(outcome.long_name), std::string("report - 03.mrv"));
    EXPECT_TRUE((snapshot(f.out) == std::map<std::string, Bytes>{{"report - 03.mrv", bytes_of("theirs")}}));
}

// On Windows a path holds at most 260 characters: a package whose tenth
// volume's path would have 261 is refused before anything is written
// (elsewhere it is split).
TEST_F(SplitSafety, LaterVolumePathsOver260CharactersAreRefusedFirst) {
    const std::string name = "report - 10.mrv";
    std::string folder = f.out + kPathSeparator;
    folder += std::string(260 - name.size() - folder.size(), 'd');  // the path of volume 10: 261 characters
    ASSERT_TRUE(fs::create_directory(folder));
    f.settings.outputFolder = folder;
    f.settings.firstVolumeFormat = f.settings.nextVolumeFormat = "*n - *d0";
    f.settings.firstVolumeNumber = 8;  // volumes 8, 9 and 10
    SplitOutcome outcome = f.split();
#ifdef _WIN32
    EXPECT_EQ(outcome.result, SplitResult::VolumePathTooLong);
    EXPECT_EQ(outcome.long_name, join_path(folder, name));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(f.script.statuses.empty());
#else
    EXPECT_EQ(outcome.result, SplitResult::Done);
#endif
}

}  // namespace
}  // namespace test
}  // namespace morvanta
