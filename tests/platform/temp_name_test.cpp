// The names of the engines' temporary files on POSIX, and what a later run
// makes of the ones a killed run left.
#include "platform/temp_name.h"

#include <gtest/gtest.h>

#include "platform/file.h"
#include "support/temp_folder.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#endif

namespace morvanta {
namespace {

TEST(TempNameTest, NamesReadBackAsTheyWereMade) {
    const struct {
        const char *prefix;
        TempNameParts parts;
        uint32_t serial;
        const char *name;
    } cases[] = {
        {"src - 01.exe", {0x5F3A9C01, 0x1F2E}, 7, "src~5F3A9C01.1F2E.7.TMP"},
        {"a", {1, 2}, 0, "a~1.2.0.TMP"},
        {"", {0xFFFFFFFF, 0xFFFFFFFF}, 0xFFFFFFFF, "~FFFFFFFF.FFFFFFFF.FFFFFFFF.TMP"},
        {"~.~", {3, 4}, 5, "~.~~3.4.5.TMP"},  // separators in the prefix
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(temp_file_name(c.prefix, c.parts, c.serial), c.name);
        TempNameParts read;
        ASSERT_TRUE(parse_temp_file_name(c.name, &read));
        EXPECT_EQ(read.host, c.parts.host);
        EXPECT_EQ(read.process, c.parts.process);
    }
}

TEST(TempNameTest, OtherNamesAreNotTaken) {
    for (const char *name : {"srcA1B2.TMP", "src~1.2.3.tmp", "long~1.2.3.TMP", "src~1.2.TMP", "src~1.2.3.TMP.part",
                             "src~G.2.3.TMP", "src~1.2.123456789.TMP", "src~1..3.TMP", "src~.2.3.TMP", ".TMP", ""}) {
        SCOPED_TRACE(name);
        TempNameParts read;
        EXPECT_FALSE(parse_temp_file_name(name, &read));
    }
}

#ifndef _WIN32
// A process that has ended (its number is free again).
uint32_t ended_process() {
    pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return uint32_t(child);
}

// What a killed run left is removed when the next one makes a temporary
// file in that folder; nothing else is: a live process's file, another
// host's, a folder or a link of that name, or any other name.
TEST(TempNameTest, TheNextRunRemovesOnlyWhatAKilledRunLeft) {
    namespace fs = std::filesystem;
    test::TempFolder folder;
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    const uint32_t here = host_tag(host), gone = ended_process();
    const std::string left = temp_file_name("dat", {here, gone}, 3);
    const std::string running = temp_file_name("dat", {here, uint32_t(getppid())}, 3);
    const std::string elsewhere = temp_file_name("dat", {here + 1, gone}, 3);
    const std::string folder_named = temp_file_name("dat", {here, gone}, 4);
    const std::string link_named = temp_file_name("dat", {here, gone}, 5);
    for (const std::string &name : {left, running, elsewhere, std::string("datA1B2.TMP"), std::string("keep.bin")})
        ASSERT_TRUE(test::write_bytes(folder.file(name), test::Bytes(10, 1)));
    fs::create_directory(folder.file(folder_named));
    fs::create_symlink("keep.bin", folder.file(link_named));

    char made[kTempPathSize];
    ASSERT_TRUE(native_file_ops().create_temp(folder.path().c_str(), "data.bin", false, made));
    EXPECT_TRUE(fs::exists(made));
    EXPECT_FALSE(fs::exists(folder.file(left)));
    for (const std::string &name : {running, elsewhere, std::string("datA1B2.TMP"), std::string("keep.bin"),
                                    folder_named, link_named})
        EXPECT_TRUE(fs::exists(fs::symlink_status(folder.file(name)))) << name;
}
#endif

}  // namespace
}  // namespace morvanta
