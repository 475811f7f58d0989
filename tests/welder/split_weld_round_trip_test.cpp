// What the split engine writes, the weld engine welds back byte for byte:
// every dress of first and next volumes, with and without a password.
#include <gtest/gtest.h>

#include "tests/splitter/split_support.h"
#include "tests/welder/weld_support.h"
#include "welder/weld_engine.h"

namespace morvanta {
namespace test {
namespace {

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
        split.settings.encrypt = trip.password ? 1 : 0;
        split.settings.password = trip.password ? trip.password : "";
        SplitOutcome made = split.split();
        ASSERT_EQ(made.result, SplitResult::Done) << split_result_message(made);

        RecordingHost recorder;
        Host host = recorder.host();
        WeldState state;
        state.first_volume_path = split.out_file(made.first_volume_name);
        state.output_path = split.folder.file("welded.txt");
        ASSERT_EQ(load_first_volume(&state, &host), 0) << recorder.texts();
        EXPECT_EQ(state.volume_count, made.volumes_written);
        EXPECT_STREQ(state.source_file_name, "report.txt");
        state.password = split.settings.password;
        EXPECT_EQ(weld_package(&state, &host), kWeldDone) << recorder.texts();
        Bytes welded;
        ASSERT_TRUE(read_bytes(state.output_path, &welded));
        EXPECT_TRUE(welded == split.source);

        std::vector<VolumeReport> reports;
        ASSERT_EQ(load_first_volume(&state, &host), 0);
        EXPECT_EQ(verify_package(&state, &host, &reports), kWeldDone);
        EXPECT_EQ(reports.size(), made.volumes_written);
    }
}

}  // namespace
}  // namespace test
}  // namespace morvanta
