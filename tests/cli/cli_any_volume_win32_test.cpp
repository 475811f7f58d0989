// The Windows build of morvanta-cli given any volume of a package: it starts
// from the first volume whose chain of names leads there, under the Windows
// rules for names (a name that differs in case is the same file).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"
#include "tests/support/windows_tool_win32.h"

namespace morvanta {
namespace test {
namespace {

TEST(CliAnyVolume, EveryCommandStartsFromTheFirstVolume) {
    TempFolder folder;
    const std::string top = folder.path();
    const Bytes source = pattern(70000, 4);
    ASSERT_TRUE(write_bytes(folder.file("src.bin"), source));
    ASSERT_EQ(run_windows_tool("split " + quoted(folder.file("src.bin")) + " -o " + quoted(top) +
                               " -s 20K --first-dress bare --next-dress bare"),
              0u);
    // Volume 2 under another case: the record of volume 1 still leads to it.
    ASSERT_TRUE(MoveFileA(folder.file("src - 02.mrv").c_str(), folder.file("SRC - 02.MRV").c_str()));

    struct Case {
        const char *label;
        std::string arguments;
        DWORD exit_code;
    };
    const Case cases[] = {
        {"info from volume 3", "info " + quoted(folder.file("src - 03.mrv")), 0},
        {"verify from the last volume", "verify -q " + quoted(folder.file("src - 04.mrv")), 0},
        {"weld from volume 2", "weld " + quoted(folder.file("SRC - 02.MRV")) + " -o " + quoted(folder.file("out.bin")), 0},
        {"a file that is no volume", "verify -q " + quoted(folder.file("src.bin")), 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(run_windows_tool(c.arguments), c.exit_code);
    }
    EXPECT_EQ(load_bytes(folder.file("out.bin")), source);

    // Two first volumes lead to volume 3: refused, nothing written.
    ASSERT_TRUE(CopyFileA(folder.file("src - 01.mrv").c_str(), folder.file("src - 01 again.mrv").c_str(), TRUE));
    EXPECT_EQ(run_windows_tool("weld " + quoted(folder.file("src - 03.mrv")) + " -o " + quoted(folder.file("two.bin"))),
              2u);
    EXPECT_EQ(GetFileAttributesA(folder.file("two.bin").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace test
}  // namespace morvanta
