#include "welder/output_proposal.h"

#include <gtest/gtest.h>

#include "platform/local_path.h"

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
}

// Both separators part folders on Windows; on POSIX a backslash belongs to the name.
TEST(OutputProposal, FolderFollowsThePlatformsSeparators) {
    const PathStyle windows = PathStyle::Windows, posix = PathStyle::Posix;
    EXPECT_EQ(propose_output_path("", "C:\\pack.exe", "report.doc", windows), "C:\\report.doc");
    EXPECT_EQ(propose_output_path("", "Z:\\dir\\x/pack.exe", "report.doc", windows), "Z:\\dir\\x\\report.doc");
    EXPECT_EQ(propose_output_path("", "/v/a\\b/pack.exe", "report.doc", posix), "/v/a\\b/report.doc");
    EXPECT_EQ(propose_output_path("", "/pack.exe", "report.doc", posix), "/report.doc");
}

}  // namespace
}  // namespace morvanta
