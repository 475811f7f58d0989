// A volume swapped for the same volume of another package of the same size
// passes its own checksum; a recovery set beside the first volume shows it.
#include "welder/recovery_check.h"

#include <gtest/gtest.h>

#include "recovery/recovery_set.h"
#include "tests/welder/weld_support.h"

namespace morvanta {
namespace test {
namespace {

// Plans with different seeds differ in their bytes but not in their sizes; the three chunks add up
// to the 30000 source bytes.
PackagePlan plan_of(unsigned seed) {
    PackagePlan plan;
    plan.source = pattern(30000, seed);
    plan.chunks = {10000, 10000, 10000};
    return plan;
}

TEST(RecoveryCheck, ASwappedVolumeIsNamed) {
    TempFolder folder, other;
    const PackagePlan plan = plan_of(1);
    const std::string first = write_package(folder, plan);
    std::string volume;
    // This must run before the set is created below, while the folder holds volumes only.
    EXPECT_EQ(check_against_recovery_set(first, nullptr, nullptr, &volume), RecoveryCheck::NoSet);

    CreateRequest request;
    request.folder = folder.path();
    for (size_t i = 0; i < 3; ++i) request.names.push_back(volume_name(plan, i));
    request.base_name = "pack";
    request.percent = 30;
    ASSERT_EQ(create_recovery_files(request).error, RecoveryError::None);
    EXPECT_EQ(check_against_recovery_set(first, nullptr, nullptr, &volume), RecoveryCheck::AllMatch);

    // The other package goes into its own folder, since its volumes may bear the same names.
    write_package(other, plan_of(2));
    Bytes third = load_bytes(other.file(volume_name(plan, 2)));
    // Equal sizes make sure that the content, not the length, gives the swapped volume away.
    ASSERT_EQ(third.size(), load_bytes(folder.file(volume_name(plan, 2))).size());
    ASSERT_TRUE(write_bytes(folder.file(volume_name(plan, 2)), third));
    EXPECT_EQ(check_against_recovery_set(first, nullptr, nullptr, &volume), RecoveryCheck::Differs);
    // The check reports the full path of the differing volume, here the third, while the message
    // built from it shows the file name alone.
    EXPECT_EQ(volume, folder.file(volume_name(plan, 2)));
    EXPECT_EQ(recovery_differs_message(volume),
              "The volume \"" + volume_name(plan, 2) +
                  "\" differs from its description in the recovery files!\nIt is of another package, or it was "
                  "changed. Nothing was written.");
}

}  // namespace
}  // namespace test
}  // namespace morvanta
