// Finding the first volume of a package from any of its volumes: by the
// chain of name records read backwards through the files beside it.
#include "package/first_volume_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/folder_list.h"
#include "tests/package/volume_builder.h"
#include "tests/support/temp_folder.h"

namespace morvanta {
namespace test {
namespace {

// First is a bare first volume with the short header, Dressed one with a stub and therefore the
// full header, Next a bare later volume, and Junk plain bytes without the magic.
enum class Kind { First, Dressed, Next, Junk };

// One file of a folder: a volume `size` bytes long whose record names `next`
// (none: the last), or plain bytes.
struct FolderFile {
    const char *name;
    Kind kind;
    // Length of the whole file, not of its data chunk; a volume needs at least the room its
    // header, record and trailer take.
    uint32_t size;
    const char *next;
    uint32_t count;  // First, Dressed: the volume count in the header
};

// Builds a volume twice: once with an empty chunk to learn what everything around the data takes,
// then with a chunk that fills the rest up to the asked size.
Bytes compose(const FolderFile &made) {
    VolumeParts parts;
    parts.next_name = made.next ? made.next : "";
    // Any stub that is not empty makes compose_first_volume write the full header instead of the
    // short one.
    if (made.kind == Kind::Dressed) parts.stub = bytes_of("MZ stub of the first volume");
    HeaderFields fields;
    fields.source_file_name = "notes.txt";
    // Captures by reference, so the second call sees the chunk set after the first.
    auto build = [&] {
        return made.kind == Kind::Next ? compose_next_volume(parts, "Insert the next disk") :
               compose_first_volume(parts, fields, made.count);
    };
    if (made.kind == Kind::Junk) return Bytes(made.size, 'j');
    size_t overhead = build().size();
    // Both sizes are unsigned: a size below the overhead would wrap to a huge chunk.
    parts.chunk = Bytes(made.size - overhead, 'd');
    return build();
}

// A package of four volumes, 1000 bytes each but the last.
const FolderFile kV1{"a - 01.mrv", Kind::First, 1000, "a - 02.mrv", 4};
const FolderFile kV2{"a - 02.mrv", Kind::Next, 1000, "a - 03.mrv", 0};
const FolderFile kV3{"a - 03.mrv", Kind::Next, 1000, "a - 04.mrv", 0};
const FolderFile kV4{"a - 04.mrv", Kind::Next, 400, nullptr, 0};

TEST(FirstVolumeSearchTest, TheChainOfNamesLeadsBackToOneFirstVolume) {
    struct Case {
        const char *label;
        std::vector<FolderFile> files;
        const char *given;
        FirstVolumeSearch result;
        const char *first, *other;
        // Place of the given volume in the chain, counted from 1; 0 unless the result is Found.
        uint32_t number;
    };
    // With "b - 01.mrv" naming "a - 03.mrv", the given file would be volume 2 of 4 and need 900
    // bytes, but it has 1000, so only the chain 01, 02, 03 remains and the number is 3. With a
    // count of 2, the same chain would make it volume 3 of 2, so nothing is found.
    const Case cases[] = {
        {"a middle volume", {kV1, kV2, kV3, kV4}, "a - 03.mrv", FirstVolumeSearch::Found, "a - 01.mrv", "", 3},
        {"the last volume, shorter", {kV1, kV2, kV3, kV4}, "a - 04.mrv", FirstVolumeSearch::Found, "a - 01.mrv", "", 4},
        {"the second volume", {kV1, kV2, kV3, kV4}, "a - 02.mrv", FirstVolumeSearch::Found, "a - 01.mrv", "", 2},
        {"a dressed first volume",
         {{"a - 01.exe", Kind::Dressed, 1000, "a - 02.mrv", 4}, kV2, kV3, kV4},
         "a - 03.mrv", FirstVolumeSearch::Found, "a - 01.exe", "", 3},
        {"the first volume itself", {kV1, kV2, kV3, kV4}, "a - 01.mrv", FirstVolumeSearch::Given, "", "", 0},
        {"no volume at all", {kV1, kV2, {"junk", Kind::Junk, 1000, nullptr, 0}}, "junk", FirstVolumeSearch::Given,
         "", "", 0},
        {"the first volume is missing", {kV2, kV3, kV4}, "a - 03.mrv", FirstVolumeSearch::NotFound, "", "", 0},
        {"two packages lead to it",
         {kV1, {"a - 01.exx", Kind::First, 1000, "a - 02.mrv", 4}, kV2, kV3, kV4},
         "a - 04.mrv", FirstVolumeSearch::TwoPackages, "a - 01.exx", "a - 01.mrv", 0},
        {"a first volume of another size naming it is of another package",
         {kV1, {"b - 01.mrv", Kind::First, 900, "a - 03.mrv", 4}, kV2, kV3, kV4},
         "a - 03.mrv", FirstVolumeSearch::Found, "a - 01.mrv", "", 3},
        {"a first volume whose count ends before it",
         {{"a - 01.mrv", Kind::First, 1000, "a - 02.mrv", 2}, kV2, kV3, kV4},
         "a - 03.mrv", FirstVolumeSearch::NotFound, "", "", 0},
        {"names that lead round in a circle",
         {{"x", Kind::Next, 1000, "y", 0}, {"y", Kind::Next, 1000, "z", 0}, {"z", Kind::Next, 1000, "x", 0}},
         "z", FirstVolumeSearch::NotFound, "", "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // A folder for each case, since cases reuse the same names and a leftover first volume
        // would change what the search finds.
        TempFolder folder;
        for (const FolderFile &made : c.files) ASSERT_TRUE(write_bytes(folder.file(made.name), compose(made)));
        std::vector<std::string> names;
        ASSERT_TRUE(list_folder_files(folder.path(), &names));
        FirstVolumeFinding found = find_first_volume(native_file_ops(), folder.file(c.given), names);
        EXPECT_EQ(found.result, c.result);
        // Names in the table are bare while the search gives full paths; an empty name demands an
        // empty path.
        EXPECT_EQ(found.first, *c.first ? folder.file(c.first) : "");
        EXPECT_EQ(found.other, *c.other ? folder.file(c.other) : "");
        EXPECT_EQ(found.number, c.number);
    }
}

}  // namespace
}  // namespace test
}  // namespace morvanta
