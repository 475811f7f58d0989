// The place a window is about to write, looked at before the work: each plain
// mistake is told with the path it concerns, and nothing is left behind.
#include "platform/output_place.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/display_name.h"
#include "tests/package/volume_builder.h"
#include "tests/support/temp_folder.h"

namespace morvanta {
namespace test {
namespace {

namespace fs = std::filesystem;

TEST(OutputPlace, PlainMistakesAreToldWithThePathTheyConcern) {
    TempFolder folder;
    ASSERT_TRUE(write_bytes(folder.file("there.bin"), bytes_of("mine")));
    fs::create_directory(folder.file("sub"));
    const std::string sep(1, kPathSeparator);
    // One path to check and the answer expected. The concerned path can differ from the one given:
    // for a file inside "there.bin" it is "there.bin" itself that stands in the way.
    struct Case {
        std::string path;
        bool file;  // a file is wanted, else a folder
        PlaceProblem problem;
        std::string concerned;
    };
    // One missing folder level is accepted, as in "one/new.bin", but two are not: "a/b/x.bin"
    // gives FolderMissing and names "a/b". A trailing separator leaves a file path without a name,
    // yet is fine for a folder. Device names and dropped endings are refused on every platform,
    // since no case depends on the one running.
    const Case cases[] = {
        {folder.file("new.bin"), true, PlaceProblem::None, folder.file("new.bin")},
        {folder.file("there.bin"), true, PlaceProblem::None, folder.file("there.bin")},
        {join_path(folder.file("one"), "new.bin"), true, PlaceProblem::None, join_path(folder.file("one"), "new.bin")},
        {folder.file("sub"), true, PlaceProblem::IsFolder, folder.file("sub")},
        {folder.file("sub") + sep, true, PlaceProblem::NoFileName, folder.file("sub") + sep},
        {join_path(folder.file("sub"), ".."), true, PlaceProblem::NoFileName, join_path(folder.file("sub"), "..")},
        {folder.file("NUL"), true, PlaceProblem::DeviceName, folder.file("NUL")},
        {folder.file("com1.log"), true, PlaceProblem::DeviceName, folder.file("com1.log")},
        {folder.file("keep.txt."), true, PlaceProblem::DroppedEnding, folder.file("keep.txt.")},
        {join_path(folder.file("there.bin"), "x.bin"), true, PlaceProblem::IsFile, folder.file("there.bin")},
        {join_path(join_path(folder.file("a"), "b"), "x.bin"), true, PlaceProblem::FolderMissing,
         join_path(folder.file("a"), "b")},
        {folder.file("sub"), false, PlaceProblem::None, folder.file("sub")},
        {folder.file("fresh") + sep, false, PlaceProblem::None, folder.file("fresh") + sep},
        {folder.file("there.bin"), false, PlaceProblem::IsFile, folder.file("there.bin")},
        {folder.file("aux"), false, PlaceProblem::DeviceName, folder.file("aux")},
        {folder.file("out "), false, PlaceProblem::DroppedEnding, folder.file("out ")},
        {join_path(folder.file("a"), "b"), false, PlaceProblem::FolderMissing, join_path(folder.file("a"), "b")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        char concerned[kMaxPath + 1];
        const FileOps &files = native_file_ops();
        PlaceProblem problem = c.file ? check_output_file(files, c.path.c_str(), concerned)
                                      : check_output_folder(files, c.path.c_str(), concerned);
        EXPECT_EQ(problem, c.problem);
        // The buffer starts uninitialised and is compared only when there is a problem, so the
        // concerned path listed with a None case is not checked.
        if (problem != PlaceProblem::None) {
            EXPECT_EQ(std::string(concerned), c.concerned);
        }
    }
    // Only the file that was there, the folder, and nothing made by a probe.
    size_t count = 0;
    // The cast to void keeps the compiler from warning that entry is unused.
    for (const auto &entry : fs::directory_iterator(folder.path())) ++count, (void)entry;
    EXPECT_EQ(count, 2u);
    // This file was itself checked as an output and accepted, so trying whether it can be replaced
    // must not have emptied it.
    EXPECT_TRUE(load_bytes(folder.file("there.bin")) == bytes_of("mine"));
}

// A folder nothing can be made in, and a file that cannot be opened for
// writing: told straight after the call that failed, nothing changed.
FileOps g_failing;
TEST(OutputPlace, FoldersAndFilesThatCannotBeWritten) {
    TempFolder folder;
    ASSERT_TRUE(write_bytes(folder.file("there.bin"), bytes_of("mine")));
    // Starts from a copy of the working calls, so only those replaced below fail and the rest
    // still act on the real folder.
    g_failing = native_file_ops();
    g_failing.open_write = [](const char *) -> FileHandle { return nullptr; };
    char concerned[kMaxPath + 1];
    // A file that exists is tried by opening it for writing, and the problem names the file
    // itself.
    EXPECT_EQ(check_output_file(g_failing, folder.file("there.bin").c_str(), concerned), PlaceProblem::NotReplaceable);
    EXPECT_EQ(std::string(concerned), folder.file("there.bin"));
    // With open_write still failing, a new name passes: a file that does not exist is not tried
    // that way.
    EXPECT_EQ(check_output_file(g_failing, folder.file("new.bin").c_str(), concerned), PlaceProblem::None);
    g_failing.create_temp = [](const char *, const char *, bool, char *) { return false; };
    // For a new file the trial is a temporary file in its folder. Once that fails, the folder is
    // named and not the file.
    EXPECT_EQ(check_output_file(g_failing, folder.file("new.bin").c_str(), concerned), PlaceProblem::NotWritable);
    EXPECT_EQ(std::string(concerned), folder.path());
    // "new" does not exist yet, so the folder above it is tried and named.
    EXPECT_EQ(check_output_folder(g_failing, folder.file("new").c_str(), concerned), PlaceProblem::NotWritable);
    EXPECT_EQ(std::string(concerned), folder.path());
    EXPECT_TRUE(load_bytes(folder.file("there.bin")) == bytes_of("mine"));
}

// On Windows a path holds 260 characters, and a file's folder leaves room for
// the temporary file written beside it first.
TEST(OutputPlace, PathsThatDoNotFit) {
    // The skip returns from the test at once, so the Windows paths below are not tried elsewhere.
    if (!kLocalPathsLimitedTo260) GTEST_SKIP() << "POSIX paths have no such limit";
    char concerned[kMaxPath + 1];
    const FileOps &files = native_file_ops();
    const std::string base = "C:\\no such folder\\";
    // Padded to exactly kLongestOutputFolder characters, so that one more character is the first
    // length refused. Its parent does not exist, which lets the checks below tell a length problem
    // from a missing folder.
    const std::string folder = base + std::string(kLongestOutputFolder - base.size(), 'f');
    // The folder is one character too long and also missing; TooLong must win, so length is judged
    // before the disk is looked at.
    EXPECT_EQ(check_output_file(files, (folder + "x\\a.bin").c_str(), concerned), PlaceProblem::TooLong);
    // Here the folder is only "C:\", but the whole path has 3 + 258 = 261 characters, one over the
    // limit.
    EXPECT_EQ(check_output_file(files, ("C:\\" + std::string(258, 'n')).c_str(), concerned), PlaceProblem::TooLong);
    EXPECT_EQ(check_output_folder(files, (folder + "x").c_str(), concerned), PlaceProblem::TooLong);
    // The closing separator does not count towards the length: the folder still fits, and the
    // check goes on to find it missing.
    EXPECT_EQ(check_output_folder(files, (folder + "\\").c_str(), concerned), PlaceProblem::FolderMissing);
}

TEST(OutputPlace, TextsNameThePathShortenedInTheMiddle) {
    char text[kPlaceTextSize];
    // The system's message goes on a line of its own after the sentence.
    place_problem_text(PlaceProblem::NotReplaceable, "C:\\out\\a.bin", "Sharing violation.", text);
    EXPECT_STREQ(text, "Cannot replace the file \"C:\\out\\a.bin\"!\nSharing violation.");
    const std::string long_path = "C:\\" + std::string(200, 'd') + "\\report.pdf";
    // The 214-character path is cut to 48: 15 from the front, three dots and 30 from the end,
    // which keeps the drive and the file name readable.
    place_problem_text(PlaceProblem::IsFolder, long_path.c_str(), "", text);
    EXPECT_EQ(std::string(text), "\"C:\\" + std::string(12, 'd') + "..." + std::string(19, 'd') + "\\report.pdf" +
                                     "\" is a folder!\nPlease give the name of a file to write into it.");

    struct Case {
        const char *text, *name, *shown;
    };
    // With a limit of 12 the dots take 3, and the other 9 are shared as 3 from the front and 6
    // from the end: "012...ij.txt". A name within the limit, or one that does not occur in the
    // text, leaves the text as it was.
    const Case cases[] = {
        {"short \"a.txt\" stays", "a.txt", "short \"a.txt\" stays"},
        {"x \"0123456789abcdefghij.txt\" y", "0123456789abcdefghij.txt", "x \"012...ij.txt\" y"},
        {"no name here", "absent-name-that-is-long.txt", "no name here"},
    };
    for (const Case &c : cases) {
        char out[100];
        shorten_name_in(c.text, c.name, 12, out, sizeof out);
        EXPECT_STREQ(out, c.shown);
    }
}

}  // namespace
}  // namespace test
}  // namespace morvanta
