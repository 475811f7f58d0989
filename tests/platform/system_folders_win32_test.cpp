/*
 * Resolves the special folders from the running Windows and checks that four of them are set and
 * have no trailing backslash.
 */
#include "platform/system_folders.h"

#include <gtest/gtest.h>

#include <string>

namespace morvanta {
namespace {

TEST(SystemFolders, ResolvedFromWindows) {
    SpecialValues v;
    resolve_system_folders(nullptr, &v);
    for (const char *folder : {v.system_folder, v.windows_folder, v.temporary_folder, v.documents_folder}) {
        std::string f = folder;
        // Calling back() on an empty string is undefined, so this has to stop the test.
        ASSERT_FALSE(f.empty());
        EXPECT_NE(f.back(), '\\') << f;
    }
    std::string windows = v.windows_folder;
    // The first two characters are the drive: C:\Windows leads to C:\Program Files.
    EXPECT_EQ(std::string(v.program_files_folder), windows.substr(0, 2) + "\\Program Files");
}

}  // namespace
}  // namespace morvanta
