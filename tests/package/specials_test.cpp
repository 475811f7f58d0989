#include "package/specials.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "package/system_folders.h"

namespace morvanta {
namespace {

SpecialValues values_with(const char *package_name) {
    SpecialValues v;
    v.package_name = package_name;
    set_source_values(&v, "C:\\Data\\report.txt");
    set_preview_folders(&v);
    return v;
}

std::string expand_growable(const std::string &text, const SpecialValues &v) {
    // The block is exactly as long as the text, so any write the expansion
    // makes without enlarging it first is a heap overflow.
    char *block = static_cast<char *>(std::malloc(text.size() + 1));
    std::memcpy(block, text.c_str(), text.size() + 1);
    uint32_t length = expand_specials(&block, uint32_t(text.size()), ExpandMode::Growable, 0, v);
    std::string result(block, length);
    EXPECT_EQ(block[length], 0) << text;
    std::free(block);
    return result;
}

constexpr char kGuardByte = '\x5C';

struct InPlaceResult {
    uint32_t length;
    std::string text;  // what the buffer holds afterwards
    bool guard_intact;
};

// Expands in a buffer of `capacity` bytes that a guard region follows.
InPlaceResult expand_in_place(const std::string &text, uint32_t capacity, const SpecialValues &v) {
    const size_t guard = 300;
    std::vector<char> buffer(capacity + guard, kGuardByte);
    std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
    char *p = buffer.data();
    uint32_t length = expand_specials(&p, uint32_t(text.size()), ExpandMode::InPlace, capacity, v);
    InPlaceResult r{length, std::string(buffer.data()), true};
    for (size_t i = capacity; i < buffer.size(); ++i) r.guard_intact &= buffer[i] == kGuardByte;
    return r;
}

TEST(ExpandSpecials, SequencesInBothModes) {
    const struct {
        const char *text, *package_name, *expanded;
    } cases[] = {
        {"**", "Pk", "*"},
        {"**a", "Pk", "*a"},
        {"***a", "Pk", "*Pk"},
        {"****", "Pk", "**"},
        {"end*", "Pk", "end*"},
        {"*z *N * x", "Pk", "*z *N * x"},
        {"*a*n", "", "report"},
        {"*a**", "", "*"},
        {"[*a]", "x*ny", "[x*ny]"},
        {"*A", "my pack 1", "MY PACK 1"},
        {"*A-*a", "\xE9t\xE9 z", "\xE9T\xE9 Z-\xE9t\xE9 z"},
        {"*n.*x", "Pk", "report.txt"},
        {"*w\\*s", "Pk", "C:\\Windows\\C:\\Windows\\System"},
        {"*p|*t|*d", "Pk", "C:\\Program Files|C:\\Windows\\Temp|C:\\My Documents"},
        {"", "Pk", ""},
    };
    for (const auto &c : cases) {
        SpecialValues v = values_with(c.package_name);
        EXPECT_EQ(expand_growable(c.text, v), c.expanded) << c.text;
        InPlaceResult r = expand_in_place(c.text, kExtractPathBuffer, v);
        EXPECT_EQ(r.length, std::strlen(c.expanded)) << c.text;
        EXPECT_EQ(r.text, c.expanded) << c.text;
        EXPECT_TRUE(r.guard_intact) << c.text;
        EXPECT_STREQ(v.package_name, c.package_name);  // "*A" converts a copy
    }
}

TEST(ExpandSpecials, GrowableTextGrowsFarPastItsStart) {
    std::string text, expected;
    for (int i = 0; i < 500; ++i) text += "*t.", expected += "C:\\Windows\\Temp.";
    EXPECT_EQ(expand_growable(text, values_with("Pk")), expected);
}

// An in-place expansion that would not fit its buffer is refused and leaves
// the text as it was; nothing is written past the buffer.
TEST(ExpandSpecials, InPlaceRefusesWhatDoesNotFit) {
    const SpecialValues v = values_with("Pk");  // "*p" is 16 characters
    const std::string pairs(260, '*');
    const struct {
        std::string text;
        bool fits;
    } cases[] = {
        {"*p" + std::string(247, 'x'), true},   // 263 characters and the terminator
        {"*p" + std::string(248, 'x'), false},  // 264 characters
        {"*p*p*p" + std::string(215, 'x'), true},
        {"*p*p*p" + std::string(216, 'x'), false},
        // Shrinks to 146 characters in the end, but "*p" first pushes the
        // unexpanded pairs past the buffer.
        {"*p" + pairs, false},
        {pairs + "*p", true},
    };
    for (const auto &c : cases) {
        InPlaceResult r = expand_in_place(c.text, kExtractPathBuffer, v);
        EXPECT_TRUE(r.guard_intact) << c.text;
        if (c.fits) {
            EXPECT_EQ(r.length, r.text.size()) << c.text;
        } else {
            EXPECT_EQ(r.length, kExpansionTooLong) << c.text;
            EXPECT_EQ(r.text, c.text);
        }
    }
}

// A growable block that cannot be enlarged stops the expansion with
// kExpansionNoMemory and the place of the sequence being replaced (the
// extractor's box is named by it). Real allocation failure cannot be forced
// portably; an enlargement past 4 GiB takes the same path. The stated length
// is a lie the expansion never reaches: it stops before anything past the
// first sequence is read.
TEST(ExpandSpecials, MemoryFailureNamesTheSequence) {
    const SpecialValues v = values_with("Pk");
    const char *sequences[] = {"**", "*a", "*A", "*n", "*x", "*p", "*w", "*s", "*t", "*d"};
    for (int i = 0; i < 10; ++i) {
        char *block = static_cast<char *>(std::malloc(3));
        std::memcpy(block, sequences[i], 3);
        int place = -1;
        EXPECT_EQ(expand_specials(&block, UINT32_MAX - 1, ExpandMode::Growable, 0, v, &place), kExpansionNoMemory)
            << sequences[i];
        EXPECT_EQ(place, i) << sequences[i];
        std::free(block);
    }
}

TEST(DefaultExtractPath, AbsoluteOrBesideTheExtractor) {
    SpecialValues v = values_with("");
    fill_system_folders(&v, "C:\\WINDOWS\\SYSTEM32", "C:\\WINDOWS", "C:\\TEMP\\", "C:\\Docs");
    const char *own = "D:\\Downloads\\";
    const struct {
        const char *stored, *folder;
    } cases[] = {
        {"*p\\Tools", "C:\\Program Files\\Tools"},
        {"Output", "D:\\Downloads\\Output"},
        {"\\Out", "\\Out"},
        {"", "D:\\Downloads\\"},
        {"*a", "D:\\Downloads\\"},
        {"E:", "E:"},
        {"E", "D:\\Downloads\\E"},
        {"ab\\c", "ab\\c"},  // a backslash third counts as absolute
        {"*t\\x", "C:\\TEMP\\x"},
    };
    for (const auto &c : cases) {
        char out[kExtractPathBuffer];
        ASSERT_TRUE(resolve_default_extract_path(c.stored, own, v, out)) << c.stored;
        EXPECT_STREQ(out, c.folder) << c.stored;
    }

    // Too long for a path: refused, the output untouched.
    const std::string relative(260 - std::strlen(own) + 1, 'r');
    const std::string absolute = "*p\\" + std::string(260 - 17, 'a');  // 260 once expanded
    const struct {
        std::string stored;
        bool ok;
    } limits[] = {
        {relative.substr(1), true}, {relative, false}, {absolute, true}, {absolute + "a", false},
        {"*p*p*p*p*p*p*p*p*p*p*p*p*p*p*p*p*p", false},  // 272 once expanded
    };
    for (const auto &c : limits) {
        char out[kExtractPathBuffer] = "untouched";
        EXPECT_EQ(resolve_default_extract_path(c.stored.c_str(), own, v, out), c.ok) << c.stored;
        if (c.ok) {
            EXPECT_LE(std::strlen(out), 260u);
        } else {
            EXPECT_STREQ(out, "untouched");
        }
    }
}

TEST(SystemFolders, TrailingBackslashAndFallbacks) {
    SpecialValues v;
    fill_system_folders(&v, "C:\\WINNT\\System32\\", "D:\\WINNT", "C:\\TEMP\\", "C:\\Users\\me\\Documents\\");
    EXPECT_STREQ(v.system_folder, "C:\\WINNT\\System32");
    EXPECT_STREQ(v.windows_folder, "D:\\WINNT");
    EXPECT_STREQ(v.temporary_folder, "C:\\TEMP");
    EXPECT_STREQ(v.documents_folder, "C:\\Users\\me\\Documents");
    EXPECT_STREQ(v.program_files_folder, "D:\\Program Files");

    fill_system_folders(&v, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(v.system_folder, "C:\\Windows\\System");
    EXPECT_STREQ(v.windows_folder, "C:\\Windows");
    EXPECT_STREQ(v.temporary_folder, "C:\\Windows\\Temp");
    EXPECT_STREQ(v.documents_folder, "C:\\My Documents");
    EXPECT_STREQ(v.program_files_folder, "C:\\Program Files");

    fill_system_folders(&v, nullptr, "E:\\", nullptr, nullptr);  // the root loses its backslash
    EXPECT_STREQ(v.windows_folder, "E:");
    EXPECT_STREQ(v.program_files_folder, "E:\\Program Files");

    const std::string longest(261, 'f');
    fill_system_folders(&v, longest.c_str(), longest.c_str(), longest.c_str(), longest.c_str());
    EXPECT_EQ(std::string(v.temporary_folder), longest);
    EXPECT_EQ(std::string(v.program_files_folder), "fff\\Program Files");
}

TEST(SpecialValues, SourceAndPreviewValues) {
    SpecialValues v;
    set_source_values(&v, "C:\\dir.d\\archive.tar.gz");
    EXPECT_STREQ(v.source_name, "archive.tar");
    EXPECT_STREQ(v.source_extension, "gz");
    set_source_values(&v, nullptr);  // no source file chosen yet
    EXPECT_STREQ(v.source_name, "");
    EXPECT_STREQ(v.source_extension, "");
}

}  // namespace
}  // namespace morvanta
