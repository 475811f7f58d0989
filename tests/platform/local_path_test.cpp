/*
 * Checks the splitting, joining and comparing of local paths under Windows and POSIX rules. The
 * style is passed to each style-dependent call, so both sets of rules are tested on whichever
 * platform runs the tests. Splitting and joining fit together: a folder comes back without its
 * last separator unless it is a root, and joining puts one in only where it is needed. The last
 * two tests cover names that Windows treats as equal, reserves or alters.
 */
#include "platform/local_path.h"

#include <gtest/gtest.h>

#include <string>

namespace morvanta {
namespace {

// The folder and name expected when path is split at its last separator; name is empty when the
// path ends in one.
struct PathCase {
    PathStyle style;
    const char *path, *folder, *name;
};

// Windows parts folders at either separator and keeps drive roots whole; POSIX
// parts them only at "/", so "a\b" is one name there.
TEST(LocalPath, TakesPathsApartByThePlatformsRules) {
    const PathStyle w = PathStyle::Windows, p = PathStyle::Posix;
    const PathCase cases[] = {
        {w, "Z:\\dir\\x/src - 01.mrv", "Z:\\dir\\x", "src - 01.mrv"},
        {w, "Z:\\..\\t1/src.bin", "Z:\\..\\t1", "src.bin"},
        {w, "C:\\file.txt", "C:\\", "file.txt"},
        {w, "C:file.txt", "C:", "file.txt"},
        {w, "\\file.txt", "\\", "file.txt"},
        {w, "dir/", "dir", ""},
        {w, "file", "", "file"},
        {p, "/v/a\\b/src - 01.mrv", "/v/a\\b", "src - 01.mrv"},
        {p, "a\\b.bin", "", "a\\b.bin"},
        {p, "C:\\in\\data.zip", "", "C:\\in\\data.zip"},
        {p, "/file", "/", "file"},
        {p, "dir//sub/", "dir//sub", ""},
    };
    for (const PathCase &c : cases) {
        SCOPED_TRACE(c.path);
        // Only the last separator goes, so "dir//sub/" gives "dir//sub" with the double one kept.
        // "C:file.txt" is split after the colon although it has no separator.
        EXPECT_EQ(local_folder(c.path, c.style), c.folder);
        EXPECT_STREQ(local_file_name(c.path, c.style), c.name);
    }
}

TEST(LocalPath, JoinsWithTheSeparatorOfThePlatform) {
    EXPECT_EQ(join_path("Z:\\dir\\x", "v.mrv", PathStyle::Windows), "Z:\\dir\\x\\v.mrv");
    EXPECT_EQ(join_path("dir/", "v.mrv", PathStyle::Windows), "dir/v.mrv");
    // A bare drive gets no separator, because "C:v.mrv" is relative to the drive's current folder
    // while "C:\v.mrv" is in its root.
    EXPECT_EQ(join_path("C:", "v.mrv", PathStyle::Windows), "C:v.mrv");
    // The backslash is an ordinary character on POSIX, so the folder does not yet end in a
    // separator and "/" is added.
    EXPECT_EQ(join_path("a\\", "v.mrv", PathStyle::Posix), "a\\/v.mrv");
    EXPECT_EQ(join_path("/", "v.mrv", PathStyle::Posix), "/v.mrv");
    // An empty folder must add nothing, or the result would be "/v.mrv", a file in the root.
    EXPECT_EQ(join_path("", "v.mrv", PathStyle::Posix), "v.mrv");
    EXPECT_TRUE(ends_with_separator("out\\", PathStyle::Windows));
    EXPECT_FALSE(ends_with_separator("out\\", PathStyle::Posix));
}

// Which names one file answers to: on Windows letter case and trailing dots
// and spaces make no difference, on POSIX every byte does.
TEST(LocalPath, FileNameKeysMatchWhereTheFileSystemDoes) {
    // In "report . " a mixed run of spaces and dots is dropped, not just one character. The \xE9
    // and \xC9 pair requires case folding beyond the ASCII letters.
    const struct {
        const char *a, *b;
        bool same_on_windows, same_on_posix;
    } cases[] = {
        {"Report - 01.mrv", "report - 01.MRV", true, false},
        {"report - 01.", "report - 01", true, false},
        {"report . ", "report", true, false},
        {"r\xE9sum\xE9.mrv", "R\xC9SUM\xC9.mrv", true, false},
        {"report - 01.mrv", "report - 01.mrv", true, true},
        {"report - 01.mrv", "report - 02.mrv", false, false},
        {"a.b", "a_b", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        // Only the equality of two keys is tested, so the form of a key may change as long as the
        // same names still match.
        EXPECT_EQ(file_name_key(c.a, PathStyle::Windows) == file_name_key(c.b, PathStyle::Windows), c.same_on_windows);
        EXPECT_EQ(file_name_key(c.a, PathStyle::Posix) == file_name_key(c.b, PathStyle::Posix), c.same_on_posix);
    }
}

// Names Windows opens as devices, or stores other than written, are told
// apart from the ordinary names that merely look like them.
TEST(LocalPath, WindowsDeviceNamesAndDroppedEndings) {
    // A device name is judged by the part before the first dot, without trailing spaces and in
    // either letter case: "NUL .txt" counts as NUL. COM and LPT need exactly one digit after them,
    // so "COM", "LPTA" and "COM10" are ordinary.
    const struct {
        const char *name;
        bool device, dropped_ending;
    } cases[] = {
        {"NUL", true, false},        {"nul.txt", true, false},      {"Con", true, false},
        {"COM1", true, false},       {"lpt9.log", true, false},     {"AUX.tar.gz", true, false},
        {"CONIN$", true, false},     {"conout$.x", true, false},    {"NUL .txt", true, false},
        {"PRN.", true, true},        {"aux ", true, true},          {"COM10", false, false},
        {"NULL", false, false},      {"CONSOLE.txt", false, false}, {"xNUL", false, false},
        {"COM", false, false},       {"LPTA", false, false},        {"trail.", false, true},
        {"trail ", false, true},     {"keep.txt", false, false},    {".", false, true},
        {"", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_windows_device_name(c.name), c.device);
        // This looks only at the last character and is independent of the device check: "PRN." is
        // both, "trail." only this one. An empty name has no last character and gives false.
        EXPECT_EQ(has_windows_dropped_ending(c.name), c.dropped_ending);
    }
}

}  // namespace
}  // namespace morvanta
