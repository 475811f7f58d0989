/*
 * Checks the file filter and the output path proposed for a package's stored file name. The path
 * joins a folder, taken from the output field or else from the volume's path, with the stored
 * name's last part; the path style is passed in where separators matter, so Windows rules are
 * tested on every platform.
 */
#include "welder/output_proposal.h"

#include <gtest/gtest.h>

#include "platform/local_path.h"

namespace morvanta {
namespace {

TEST(OutputProposal, FilterFollowsTheSourceExtension) {
    using namespace std::string_literals;
    // The s suffix keeps the embedded zero characters, at which a plain literal would end the
    // comparison text.
    EXPECT_EQ(output_filter("report.doc"), "DOC files (*.doc)\0*.doc\0All files (*.*)\0*.*\0\0"s);
    // Only the last extension counts; the label shows it in capitals, the pattern keeps its case.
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

// Only the final file-name part of the stored name is proposed; a path that
// would not fit 260 characters on Windows never is.
TEST(OutputProposal, OnlyTheStoredNamesFinalPartAndOnlyWhatFits) {
    const PathStyle windows = PathStyle::Windows;
    for (const char *stored : {"..\\..\\x.bin", "C:\\x.bin", "sub\\x.bin", "sub/x.bin", "C:x.bin"})
        EXPECT_EQ(propose_output_path("", "D:\\v\\pack.exe", stored, windows), "D:\\v\\x.bin") << stored;
    // The folder takes 244 characters with its separator, so the 34 of the name make 278: the
    // volume's folder is used instead.
    const std::string deep = "E:\\" + std::string(240, 'd') + "\\old.bin";
    const std::string name = std::string(30, 'n') + ".bin";
    EXPECT_EQ(propose_output_path(deep, "D:\\v\\pack.exe", name.c_str(), windows), "D:\\v\\" + name);
    // Here even the volume's folder is too long, 5 + 258 = 263, so the folder alone is proposed,
    // without a name.
    const std::string huge = std::string(258, 'h');
    EXPECT_EQ(propose_output_path(deep, "D:\\v\\pack.exe", huge.c_str(), windows), "D:\\v\\");
}

}  // namespace
}  // namespace morvanta
