#include "welder/output_proposal.h"

#include <gtest/gtest.h>

#include "platform/path_join.h"

namespace morvanta {
namespace {

TEST(OutputProposal, FilterFollowsTheSourceExtension) {
    using namespace std::string_literals;
    EXPECT_EQ(output_filter("report.doc"), "DOC files (*.doc)\0*.doc\0All files (*.*)\0*.*\0\0"s);
    EXPECT_EQ(output_filter("Archiv.tar.Gz"), "GZ files (*.Gz)\0*.Gz\0All files (*.*)\0*.*\0\0"s);
}

TEST(OutputProposal, FolderComesFromTheOutputFieldUnlessItIsEmpty) {
    std::string volumes = join_path("volumes", "pack.exe");
    std::string old_output = join_path("elsewhere", "old.bin");
    EXPECT_EQ(propose_output_path("", volumes, "report.doc"), join_path("volumes", "report.doc"));
    EXPECT_EQ(propose_output_path(old_output, volumes, "report.doc"), join_path("elsewhere", "report.doc"));
    EXPECT_EQ(propose_output_path("", "C:\\pack.exe", "report.doc"), "C:\\report.doc");
}

}  // namespace
}  // namespace morvanta
