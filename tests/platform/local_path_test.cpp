#include "platform/local_path.h"

#include <gtest/gtest.h>

namespace morvanta {
namespace {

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
        EXPECT_EQ(local_folder(c.path, c.style), c.folder);
        EXPECT_STREQ(local_file_name(c.path, c.style), c.name);
    }
}

TEST(LocalPath, JoinsWithTheSeparatorOfThePlatform) {
    EXPECT_EQ(join_path("Z:\\dir\\x", "v.mrv", PathStyle::Windows), "Z:\\dir\\x\\v.mrv");
    EXPECT_EQ(join_path("dir/", "v.mrv", PathStyle::Windows), "dir/v.mrv");
    EXPECT_EQ(join_path("C:", "v.mrv", PathStyle::Windows), "C:v.mrv");
    EXPECT_EQ(join_path("a\\", "v.mrv", PathStyle::Posix), "a\\/v.mrv");
    EXPECT_EQ(join_path("/", "v.mrv", PathStyle::Posix), "/v.mrv");
    EXPECT_EQ(join_path("", "v.mrv", PathStyle::Posix), "v.mrv");
    EXPECT_TRUE(ends_with_separator("out\\", PathStyle::Windows));
    EXPECT_FALSE(ends_with_separator("out\\", PathStyle::Posix));
}

}  // namespace
}  // namespace morvanta
