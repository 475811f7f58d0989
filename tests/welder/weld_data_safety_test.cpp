// The weld never loses or damages a user's file: it refuses to write over a
// volume of its own package, stops at chains that loop, removes after a
// failure only the regular file it wrote, and asks before replacing anything
// the file system says is there.
#include <gtest/gtest.h>

#include <numeric>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/local_path.h"
#include "tests/welder/weld_support.h"
#include "welder/weld_engine.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace morvanta {
namespace test {
namespace {

namespace fs = std::filesystem;

class WeldSafety : public ::testing::Test {
protected:
    void SetUp() override {
        plan.source = pattern(9000);
        plan.chunks = {3000, 3000, 3000};
        host = recorder.host();
    }

    // Writes the plan's first `count` volumes (all by default) and loads the first.
    void write(size_t count = 0) {
        std::vector<Bytes> volumes = compose_package(plan);
        if (count == 0) count = volumes.size();
        for (size_t i = 0; i < count; ++i) write_bytes(folder.file(volume_name(plan, i)), volumes[i]);
        state.first_volume_path = folder.file(volume_name(plan, 0));
        ASSERT_TRUE(load_first_volume(&state));
    }
    WeldResult weld_into(const std::string &output) {
        state.output_path = output;
        return weld_package(&state, &host);
    }
    std::string volume(size_t index) const { return folder.file(volume_name(plan, index)); }

    TempFolder folder;
    PackagePlan plan;
    RecordingHost recorder;
    Host host;
    WeldState state;
};

// Any volume of the package, by its own name or another (a hard link), is
// refused before the question and before anything is opened for writing.
TEST_F(WeldSafety, OutputThatIsAVolumeIsRefused) {
    write();
    std::vector<Bytes> before;
    for (size_t i = 0; i < 3; ++i) before.push_back(load_bytes(volume(i)));
    std::error_code linked;
    fs::create_hard_link(volume(1), folder.file("other name.bin"), linked);
    const std::string outputs[] = {volume(0), volume(1), volume(2), folder.file("other name.bin")};
    for (const std::string &output : outputs) {
        if (output == folder.file("other name.bin") && linked) continue;
        SCOPED_TRACE(output);
        recorder.confirm_answer = true;
        ASSERT_TRUE(load_first_volume(&state));
        EXPECT_EQ(weld_into(output), WeldResult::OutputIsVolume);
        EXPECT_TRUE(recorder.questions.empty());
        EXPECT_FALSE(state.output_volume.empty());
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(load_bytes(volume(i)), before[i]) << "volume " << i + 1;
    }
}

// Name records that lead back to a volume already welded make a broken
// package: weld and verify stop there and name it, however large the count.
TEST_F(WeldSafety, ChainsThatLoopStopAtTheRepeatedVolume) {
    struct Loop {
        const char *label;
        std::vector<std::string> names;  // of the volumes; the last one written names a volume before it
        const char *repeated;
    };
    const Loop loops[] = {
        {"back to volume 2", {"first.mrv", "second.mrv", "third.mrv", "second.mrv"}, "second.mrv"},
        {"back to the first volume", {"first.mrv", "second.mrv", "first.mrv"}, "first.mrv"},
    };
    for (const Loop &loop : loops) {
        SCOPED_TRACE(loop.label);
        TempFolder here;
        PackagePlan looping = plan;
        looping.names = loop.names;
        looping.chunks.assign(loop.names.size(), 2000);
        looping.source = pattern(2000 * loop.names.size());
        looping.stored_count = 1000000;
        std::vector<uint32_t> chunks;
        std::vector<Bytes> volumes = compose_package(looping, &chunks);
        for (size_t i = 0; i + 1 < volumes.size(); ++i) write_bytes(here.file(loop.names[i]), volumes[i]);
        state.first_volume_path = here.file("first.mrv");

        ASSERT_TRUE(load_first_volume(&state));
        EXPECT_EQ(weld_into(here.file("out.bin")), WeldResult::VolumeLoadFailed);
        EXPECT_EQ(state.problem.verdict, ChainVerdict::ReachedTwice);
        EXPECT_EQ(local_file_name(state.problem.path), loop.repeated);
        EXPECT_EQ(state.output_verified, std::accumulate(chunks.begin(), chunks.end() - 1, uint64_t(0)));

        std::vector<VolumeReport> reports;
        ASSERT_TRUE(load_first_volume(&state));
        EXPECT_EQ(verify_package(&state, &host, &reports), WeldResult::VolumeLoadFailed);
        ASSERT_EQ(reports.size(), loop.names.size());
        EXPECT_EQ(reports.back().status, VolumeStatus::Broken);
        EXPECT_EQ(reports.back().path, here.file(loop.repeated));
    }
}

// The welder steps over a default extract path of any length; only the
// extractor, which uses it, holds it to 260 characters.
TEST_F(WeldSafety, LongDefaultExtractPathIsSteppedOver) {
    plan.first_stub = pattern(700, 9);
    plan.next_stub = pattern(700, 9);  // next volumes as long as the first: its message makes up the header
    plan.extract_path = std::string(300, 'x');
    write();
    EXPECT_EQ(weld_into(folder.file("out.bin")), WeldResult::Done);
    EXPECT_EQ(load_bytes(folder.file("out.bin")), plan.source);
}

// The standard output (here a file the test opened) takes the chunks; after a
// failure nothing is removed, and the verified bytes are told.
TEST_F(WeldSafety, StreamOutputIsNeverRemoved) {
    write();
    Bytes damaged = load_bytes(volume(2));
    damaged[500] ^= 1;
    write_bytes(volume(2), damaged);
    const FileOps &files = native_file_ops();
    std::string stream_path = folder.file("stream.bin");
    state.output_stream = files.create_write(stream_path.c_str());
    ASSERT_NE(state.output_stream, nullptr);
    EXPECT_EQ(weld_into("-"), WeldResult::CrcFailed);
    files.close(state.output_stream);
    std::vector<uint32_t> chunks;
    compose_package(plan, &chunks);
    const uint64_t verified = uint64_t(chunks[0]) + chunks[1];
    EXPECT_EQ(state.output_verified, verified);
    Bytes streamed = load_bytes(stream_path);
    ASSERT_GE(streamed.size(), verified);
    EXPECT_TRUE(std::equal(streamed.begin(), streamed.begin() + long(verified), plan.source.begin()));
}

#ifndef _WIN32
// After a CRC failure nothing the user had is touched: a link the user named
// is followed once, up front, and the file it names stays as it was, as does
// the link; a device node the user named is written into, never removed.
TEST_F(WeldSafety, CleanupRemovesOnlyTheFileItWrote) {
    write();
    Bytes damaged = load_bytes(volume(1));
    damaged[100] ^= 1;
    write_bytes(volume(1), damaged);
    recorder.confirm_answer = true;

    write_bytes(folder.file("target.bin"), bytes_of("the user's file"));
    fs::create_symlink("target.bin", folder.file("link.bin"));
    state.output_named = true;
    EXPECT_EQ(weld_into(folder.file("link.bin")), WeldResult::CrcFailed);
    EXPECT_TRUE(fs::is_symlink(folder.file("link.bin")));
    EXPECT_EQ(load_bytes(folder.file("target.bin")), bytes_of("the user's file"));
    EXPECT_TRUE(temporaries_under(folder.path()).empty());

    if (geteuid() != 0) GTEST_SKIP() << "a device node needs root";
    std::string node = folder.file("null-device");
    ASSERT_EQ(mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ASSERT_TRUE(load_first_volume(&state));
    EXPECT_EQ(weld_into(node), WeldResult::CrcFailed);
    struct stat st;
    ASSERT_EQ(lstat(node.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A link at the output's name is followed only when the user named that
// path; a name the weld chose (beside the volumes, in a folder) replaces the
// link and never writes through it.
TEST_F(WeldSafety, ALinkIsFollowedOnlyWhenTheUserNamedIt) {
    write();
    recorder.confirm_answer = true;
    for (bool named : {false, true}) {
        SCOPED_TRACE(named);
        TempFolder outside;
        write_bytes(outside.file("target.bin"), bytes_of("the user's file"));
        fs::remove(folder.file("out.bin"));
        fs::create_symlink(outside.file("target.bin"), folder.file("out.bin"));
        state.output_named = named;
        ASSERT_TRUE(load_first_volume(&state));
        EXPECT_EQ(weld_into(folder.file("out.bin")), WeldResult::Done);
        EXPECT_EQ(fs::is_symlink(folder.file("out.bin")), named);
        EXPECT_EQ(load_bytes(outside.file("target.bin")), named ? plan.source : bytes_of("the user's file"));
        EXPECT_EQ(load_bytes(folder.file("out.bin")), plan.source);
    }
}

// What the file system says is there is there, whether it can be read or not
// (as root every file can be read; the case shows the fault for other users).
TEST_F(WeldSafety, ExistingMeansThereNotReadable) {
    write();
    std::string locked = folder.file("locked.bin");
    write_bytes(locked, bytes_of("write-only"));
    chmod(locked.c_str(), 0222);
    EXPECT_EQ(weld_into(locked), WeldResult::Cancelled);
    EXPECT_EQ(recorder.questions.size(), 1u);
    chmod(locked.c_str(), 0644);
    EXPECT_EQ(load_bytes(locked), bytes_of("write-only"));
}

// POSIX paths have no 260-character limit: a package deep in folders welds.
TEST_F(WeldSafety, DeepFoldersWeld) {
    fs::path deep = folder.path();
    while (deep.string().size() <= 300) deep /= std::string(60, 'd');
    fs::create_directories(deep);
    std::vector<Bytes> volumes = compose_package(plan);
    for (size_t i = 0; i < volumes.size(); ++i) write_bytes((deep / volume_name(plan, i)).string(), volumes[i]);
    state.first_volume_path = (deep / volume_name(plan, 0)).string();
    ASSERT_TRUE(load_first_volume(&state));
    EXPECT_EQ(weld_into((deep / "out.bin").string()), WeldResult::Done);
    EXPECT_EQ(load_bytes((deep / "out.bin").string()), plan.source);
}
#endif

}  // namespace
}  // namespace test
}  // namespace morvanta
