/*
 * Checks from tables of paths how a path is split into folder, file name, base name and extension,
 * and how separators are converted in place. The buffer form and the string form of split_path run
 * over the same rows, so they must agree on folder and base name.
 */
#include "package/paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace morvanta {
namespace {

// The last dot starts the extension, and a drive root keeps its backslash. A slash separates only
// where the path has no backslash: "C:\a/b.txt" gives the file name "a/b.txt", while
// "dir/sub/file.txt" splits at its last slash.
TEST(SplitPath, Parts) {
    const struct {
        const char *path, *folder, *file_name, *base_name, *extension;
    } cases[] = {
        {"C:\\dir\\archive.tar.gz", "C:\\dir", "archive.tar.gz", "archive.tar", "gz"},
        {"file", "", "file", "file", ""},
        {"dir/sub/file.txt", "dir/sub", "file.txt", "file", "txt"},
        {"C:\\dir.x\\file", "C:\\dir.x", "file", "file", ""},
        {"C:\\dir\\", "C:\\dir", "", "", ""},
        {".profile", "", ".profile", "", "profile"},
        {"C:\\a/b.txt", "C:\\", "a/b.txt", "a/b", "txt"},
        {"C:\\file.txt", "C:\\", "file.txt", "file", "txt"},
        {"C:\\", "C:\\", "", "", ""},
        {"C:/", "C:\\", "", "", ""},
        {"name.", "", "name.", "name", ""},
        {"", "", "", "", ""},
    };
    for (const auto &c : cases) {
        // Each output gets exactly the room the interface promises to need.
        const size_t room = std::strlen(c.path) + 1;
        std::unique_ptr<char[]> folder(new char[room]), name(new char[room]), base(new char[room]),
            ext(new char[room]);
        split_path(c.path, folder.get(), name.get(), base.get(), ext.get());
        EXPECT_STREQ(folder.get(), c.folder) << c.path;
        EXPECT_STREQ(name.get(), c.file_name) << c.path;
        EXPECT_STREQ(base.get(), c.base_name) << c.path;
        EXPECT_STREQ(ext.get(), c.extension) << c.path;

        PathParts parts = split_path(std::string(c.path));
        EXPECT_EQ(parts.folder, c.folder) << c.path;
        EXPECT_EQ(parts.base_name, c.base_name) << c.path;
    }
    char base[16];
    split_path("C:\\x\\only.base", nullptr, nullptr, base, nullptr);  // absent outputs are skipped
    EXPECT_STREQ(base, "only");
}

// In plain paths a slash becomes a backslash and a bar a colon. In the rows with "://", the text
// up to it stays as it is; after it a colon becomes a bar, a slash a backslash, and a bar stays.
TEST(ConvertSeparators, FileAndAddressRules) {
    const struct {
        const char *path, *converted;
    } cases[] = {
        {"C:\\Out\\docs/readme.txt", "C:\\Out\\docs\\readme.txt"},
        {"a|b", "a:b"},
        {"C:\\Out\\http://host:80/a|b", "C:\\Out\\http://host|80\\a|b"},
        {"x:/a://b:c", "x:/a://b|c"},
        {"", ""},
    };
    for (const auto &c : cases) {
        std::string path = c.path;
        convert_separators(&path[0]);
        EXPECT_EQ(path, c.converted) << c.path;
    }
}

}  // namespace
}  // namespace morvanta
