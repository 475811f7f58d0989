#include "splitter/chosen_files.h"

#include <gtest/gtest.h>

#include <string>

#include "package/volume_format.h"
#include "support/temp_folder.h"

namespace morvanta {
namespace {

using test::Bytes;
using test::TempFolder;

Bytes magic() {
    Bytes m(kMagicLength);
    form_magic(m.data());
    return m;
}

TEST(ChosenFiles, CustomStubVerdicts) {
    TempFolder folder;
    const Bytes m = magic();
    Bytes inside = {'M', 'Z', 1, 2, 3};
    inside.insert(inside.end(), m.begin(), m.end());
    inside.push_back(9);
    // The stub ends in all of the magic but its last byte: with the magic
    // written after it, readers find one starting inside the stub. Without
    // the last 13 bytes no magic forms.
    Bytes joint = {'M', 'Z'}, short_joint = {'M', 'Z'};
    joint.insert(joint.end(), m.begin(), m.end() - 1);
    short_joint.insert(short_joint.end(), m.begin(), m.end() - 13);
    const struct {
        const char *name;
        bool create;
        Bytes bytes;
        ChosenFileVerdict verdict;
    } cases[] = {
        {"missing.stu", false, {}, ChosenFileVerdict::StubMissing},
        {"empty.stu", true, {}, ChosenFileVerdict::StubEmpty},
        {"inside.stu", true, inside, ChosenFileVerdict::StubHoldsMagic},
        {"joint.stu", true, joint, ChosenFileVerdict::StubHoldsMagic},
        {"short-joint.stu", true, short_joint, ChosenFileVerdict::Fit},
        {"one.stu", true, {'M'}, ChosenFileVerdict::Fit},
        {"plain.stu", true, Bytes(3000, 'x'), ChosenFileVerdict::Fit},
    };
    for (const auto &c : cases) {
        const std::string path = folder.file(c.name);
        if (c.create) {
            ASSERT_TRUE(test::write_bytes(path, c.bytes)) << c.name;
        }
        EXPECT_EQ(check_custom_stub(path, native_file_ops()), c.verdict) << c.name;
    }
    EXPECT_EQ(check_custom_stub("", native_file_ops()), ChosenFileVerdict::StubMissing);
}

// The source's size comes from a table over the real files with a size of
// the test's choosing: a file of 4 GiB is not made for a test.
uint64_t g_size = 0;
FileOps sized_ops() {
    FileOps ops = native_file_ops();
    ops.size = [](FileHandle, uint64_t *size) {
        *size = g_size;
        return true;
    };
    return ops;
}

TEST(ChosenFiles, SourceOf4294967295BytesOrMoreIsTooLarge) {
    TempFolder folder;
    const std::string source = folder.file("source.bin");
    ASSERT_TRUE(test::write_bytes(source, Bytes(10, 'a')));
    const FileOps ops = sized_ops();
    const struct {
        uint64_t size;
        ChosenFileVerdict verdict;
    } cases[] = {
        {0, ChosenFileVerdict::Fit},
        {4294967294u, ChosenFileVerdict::Fit},
        {4294967295u, ChosenFileVerdict::SourceTooLarge},
        {4294967296ull, ChosenFileVerdict::SourceTooLarge},
        {5ull << 32, ChosenFileVerdict::SourceTooLarge},
    };
    for (const auto &c : cases) {
        g_size = c.size;
        EXPECT_EQ(check_source_file(source, ops), c.verdict) << c.size;
    }
    // What cannot be opened is the split's to name.
    g_size = 5ull << 32;
    EXPECT_EQ(check_source_file(folder.file("absent.bin"), ops), ChosenFileVerdict::Fit);
}

TEST(ChosenFiles, BeforeASplitTheSourceThenTheCustomStubsInUse) {
    TempFolder folder;
    const std::string source = folder.file("source.bin"), good = folder.file("good.stu"),
                      empty = folder.file("empty.stu");
    ASSERT_TRUE(test::write_bytes(source, Bytes(10, 'a')));
    ASSERT_TRUE(test::write_bytes(good, Bytes(100, 'g')));
    ASSERT_TRUE(test::write_bytes(empty, Bytes()));
    PackageSettings s;
    s.sourceFile = source;
    s.firstCusStubFilename = empty;  // chosen, but the stub in use is Headpiece
    s.nextCusStubFilename = folder.file("gone.stu");
    s.headpieceFilename = folder.file("also-gone.stu");  // no custom stub: the split's to check
    EXPECT_EQ(check_chosen_files(s, native_file_ops()).verdict, ChosenFileVerdict::Fit);

    s.headpieceFilename = empty;  // the first volume's custom stub in use
    ChosenFileCheck check = check_chosen_files(s, native_file_ops());
    EXPECT_EQ(check.verdict, ChosenFileVerdict::StubEmpty);
    EXPECT_EQ(check.path, empty);

    s.firstCusStubFilename = s.headpieceFilename = good;
    s.tailpieceFilename = s.nextCusStubFilename;
    check = check_chosen_files(s, native_file_ops());
    EXPECT_EQ(check.verdict, ChosenFileVerdict::StubMissing);
    EXPECT_EQ(check.path, s.nextCusStubFilename);

    // The source comes first.
    const FileOps ops = sized_ops();
    g_size = 4294967295u;
    check = check_chosen_files(s, ops);
    EXPECT_EQ(check.verdict, ChosenFileVerdict::SourceTooLarge);
    EXPECT_EQ(check.path, source);
}

TEST(ChosenFiles, MessageNamesTheFileAndTheReason) {
    const ChosenFileVerdict verdicts[] = {ChosenFileVerdict::StubMissing, ChosenFileVerdict::StubEmpty,
                                          ChosenFileVerdict::StubHoldsMagic, ChosenFileVerdict::SourceTooLarge};
    std::string previous;
    for (ChosenFileVerdict v : verdicts) {
        std::string text = chosen_file_message({v, "C:\\data\\file.stu"});
        EXPECT_EQ(text.rfind("C:\\data\\file.stu\n\n", 0), 0u) << text;
        EXPECT_NE(text, previous);  // each reason its own
        previous = text;
    }
    EXPECT_EQ(chosen_file_message({ChosenFileVerdict::Fit, "x"}), "");
}

}  // namespace
}  // namespace morvanta
