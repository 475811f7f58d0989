// The Windows build of morvanta-cli under the Windows rules for paths: a
// backslash and a forward slash both separate folders, wherever they mix.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"
#include "tests/support/windows_tool_win32.h"

namespace morvanta {
namespace test {
namespace {

DWORD run_tool(const std::string &arguments) { return run_windows_tool(arguments); }

// A package in x\ beside a decoy package of the same names one folder up: the
// weld given "folder\x/first" follows the volumes in x, and the split given a
// source path with both separators takes its file name after the last one.
TEST(CliWindowsPaths, MixedSeparatorsAreBothSeparators) {
    TempFolder folder;
    const std::string top = folder.path();
    CreateDirectoryA((top + "\\x").c_str(), nullptr);
    CreateDirectoryA((top + "\\decoy").c_str(), nullptr);
    const Bytes source = pattern(30000, 1), decoy = pattern(30000, 2);
    ASSERT_TRUE(write_bytes(top + "\\x\\src.bin", source));
    ASSERT_TRUE(write_bytes(top + "\\decoy\\src.bin", decoy));
    const std::string bare = " -s 20K --first-dress bare --next-dress bare";

    // "top\decoy\..\x/src.bin": the file name is src.bin, not "x/src.bin".
    EXPECT_EQ(run_tool("split " + quoted(top + "\\decoy\\..\\x/src.bin") + " -o " + quoted(top + "\\x") + bare), 0u);
    EXPECT_EQ(run_tool("split " + quoted(top + "\\decoy\\src.bin") + " -o " + quoted(top) + bare), 0u);
    ASSERT_FALSE(load_bytes(top + "\\x\\src - 02.mrv").empty());
    ASSERT_FALSE(load_bytes(top + "\\src - 02.mrv").empty());

    EXPECT_EQ(run_tool("weld " + quoted(top + "\\x/src - 01.mrv") + " -o " + quoted(top + "\\out.bin")), 0u);
    EXPECT_EQ(load_bytes(top + "\\out.bin"), source);
    EXPECT_EQ(run_tool("verify -q " + quoted(top + "/x\\src - 01.mrv")), 0u);

    // An output ending in either separator is a folder, made when missing.
    EXPECT_EQ(run_tool("weld " + quoted(top + "\\x/src - 01.mrv") + " -o " + quoted(top + "\\made/deeper/")), 0u);
    EXPECT_EQ(load_bytes(top + "\\made\\deeper\\src.bin"), source);
    // The output named with the other separator is still a volume of the package.
    EXPECT_EQ(run_tool("weld " + quoted(top + "\\x\\src - 01.mrv") + " -f -o " + quoted(top + "/x/src - 02.mrv")), 2u);
    EXPECT_EQ(run_tool("verify -q " + quoted(top + "\\x\\src - 01.mrv")), 0u);
}

// A split whose later volume paths pass 260 characters is refused (exit 2)
// before anything is written: here volume 10's path has 261.
TEST(CliWindowsPaths, LaterVolumePathsOver260AreRefusedFirst) {
    TempFolder folder;
    ASSERT_TRUE(write_bytes(folder.file("srcx.bin"), pattern(10000, 3)));
    const std::string name = "srcx - 10.mrv";  // "srcx - 9.mrv" has 260
    std::string out = folder.path() + "\\";
    out += std::string(260 - name.size() - out.size(), 'd');  // 247 characters
    ASSERT_TRUE(CreateDirectoryA(out.c_str(), nullptr));
    const std::string rules = " -s 4000 --first-dress bare --next-dress bare --first-number 8 --first-rule \"*n - *d0\""
                              " --next-rule \"*n - *d0\"";
    EXPECT_EQ(run_tool("split " + quoted(folder.file("srcx.bin")) + " -o " + quoted(out + "") + rules), 2u);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((out + "\\*").c_str(), &found);
    int files = 0;
    if (search != INVALID_HANDLE_VALUE) {
        do files += (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
        while (FindNextFileA(search, &found));
        FindClose(search);
    }
    EXPECT_EQ(files, 0);
}

}  // namespace
}  // namespace test
}  // namespace morvanta
