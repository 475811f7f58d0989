// What the extractor window makes of the stored source file name and of its
// path field: a file name only, never a folder the package names, and never
// a path cut short.
#include "extractor/extractor_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/path_join.h"

namespace morvanta {
namespace {

struct Place {
    ExtractorState state;
    ExtractorTexts texts;
    // Folders in the platform's own form, as the window has them.
    explicit Place(const char *stored, const char *folder = "out", uint32_t zip = 0) {
        std::strcpy(state.own_folder, join_path("own", "").c_str());
        std::strcpy(state.extract_folder, folder);
        std::strcpy(texts.header.source_file_name, stored);
        state.auto_extract = zip;
    }
    std::string field() const {
        char text[2 * kMaxPath + 2];
        path_field_text(state, text);
        return text;
    }
};

TEST(ExtractorSetup, OnlyTheStoredNamesFinalPartIsUsed) {
    struct Case {
        const char *stored;
        const char *output;  // null: no usable name, the first volume is broken
    };
    const Case cases[] = {
        {"data.bin", "data.bin"},  {"..\\..\\x.bin", "x.bin"}, {"C:\\x.bin", "x.bin"}, {"sub\\x.bin", "x.bin"},
        {"sub/x.bin", "x.bin"},    {"C:x.bin", "x.bin"},      {"sub\\", nullptr},     {"..", nullptr},
        {"a\\.", nullptr},         {"", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        Place s(c.stored);
        ASSERT_EQ(take_stored_file_name(&s.state, &s.texts), c.output != nullptr);
        if (!c.output) continue;
        EXPECT_STREQ(s.state.output_file_name, c.output);
        EXPECT_EQ(s.field(), join_path("out", c.output));
        EXPECT_STREQ(s.texts.values.source_extension, "bin");
    }
}

// The proposal always fits 260 characters: the own folder where the
// designer's folder makes it too long, else the folder alone.
TEST(ExtractorSetup, TheProposalNeverOffersAPathThatDoesNotFit) {
    const std::string deep = join_path(std::string(120, 'd'), std::string(120, 'e'));
    const std::string name = std::string(30, 'n') + ".bin";
    Place s(name.c_str(), deep.c_str());
    ASSERT_TRUE(take_stored_file_name(&s.state, &s.texts));
    EXPECT_EQ(s.field(), join_path("own", name));

    const std::string huge = std::string(255, 'h') + ".bin";
    Place t(huge.c_str(), deep.c_str());
    ASSERT_TRUE(take_stored_file_name(&t.state, &t.texts));
    EXPECT_LE(t.field().size(), size_t(kMaxPath));
    EXPECT_STREQ(t.state.output_file_name, "");
}

TEST(ExtractorSetup, PathFieldIsTakenWholeOrRefused) {
    Place s("data.bin");
    ASSERT_TRUE(take_stored_file_name(&s.state, &s.texts));
    // A bare name is that name in the proposed folder.
    ASSERT_TRUE(read_path_field(&s.state, &s.texts, "mine.txt"));
    EXPECT_EQ(s.field(), join_path("out", "mine.txt"));
    ASSERT_TRUE(read_path_field(&s.state, &s.texts, "D:\\else\\new.bin"));
    EXPECT_EQ(s.field(), join_path("D:\\else", "new.bin"));
    ASSERT_TRUE(read_path_field(&s.state, &s.texts, "other.txt"));
    EXPECT_EQ(s.field(), join_path("out", "other.txt"));
    // Over 260 characters: refused, nothing taken.
    const std::string too_long = "D:\\" + std::string(272, 'x');
    EXPECT_FALSE(read_path_field(&s.state, &s.texts, too_long.c_str()));
    EXPECT_EQ(s.field(), join_path("out", "other.txt"));
    const std::string bare = std::string(kMaxPath - 2, 'b');  // fits alone, not in the folder
    EXPECT_FALSE(read_path_field(&s.state, &s.texts, bare.c_str()));

    Place z("archive.zip", "out", 1);
    ASSERT_TRUE(take_stored_file_name(&z.state, &z.texts));
    EXPECT_FALSE(read_path_field(&z.state, &z.texts, too_long.c_str()));
    EXPECT_EQ(z.field(), "out");
}

}  // namespace
}  // namespace morvanta
