// The settings rules that need no store: program folder, uninstall request,
// defaults, the stored-field tables and the main window's reset.
#include <gtest/gtest.h>

#include <set>

#include "splitter/settings_model.h"
#include "platform/local_path.h"

namespace morvanta {
namespace {

// The folder is the program path up to and including its last separator. A bare file name has none
// and gives ".\", so the result can still be put straight in front of another file name.
TEST(SettingsModel, ProgramFolderEndsWithOneSeparator) {
    const struct {
        const char *program, *folder;
    } cases[] = {
        {"C:\\Program Files\\Morvanta\\Morvanta.exe", "C:\\Program Files\\Morvanta\\"},
        {"C:\\Morvanta.exe", "C:\\"},
        {"\\\\server\\share\\Morvanta.exe", "\\\\server\\share\\"},
        {"C:\\dir/with/slashes\\Morvanta.exe", "C:\\dir/with/slashes\\"},  // the last backslash wins
        {"C:/tools/Morvanta.exe", "C:/tools/"},
        {"/usr/local/bin/morvanta", "/usr/local/bin/"},
        {"Morvanta.exe", ".\\"},
    };
    for (const auto &c : cases) EXPECT_EQ(find_program_folder(c.program), c.folder) << c.program;
}

// "-uninstall" is exactly ten characters long. A trailing blank shifts the compared part to
// "uninstall ", which fails, while "uninstall" alone has nine characters and the empty line none:
// both are shorter than the part compared and must simply give false.
TEST(SettingsModel, UninstallRequestIsTheLastTenCharactersInAnyCase) {
    const struct {
        const char *command_line;
        bool request;
    } cases[] = {
        {"\"C:\\Morvanta\\Morvanta.exe\" -uninstall", true},
        {"Morvanta.exe -UnInstall", true},
        {"-UNINSTALL", true},
        {"x-uninstall", true},  // only the last ten characters count
        {"Morvanta.exe -uninstall ", false},
        {"Morvanta.exe /uninstall", false},
        {"Morvanta.exe -uninstal", false},
        {"uninstall", false},
        {"", false},
    };
    for (const auto &c : cases) EXPECT_EQ(is_uninstall_request(c.command_line), c.request) << c.command_line;
}

TEST(SettingsModel, DefaultsPointIntoTheProgramFolder) {
    // The folder is passed with its closing backslash because the paths expected below are the
    // folder followed directly by the file name.
    PackageSettings s = default_settings("C:\\Tools\\");
    EXPECT_EQ(s.leftsideImagePath, "C:\\Tools\\default_leftside_bitmap.bmp");
    EXPECT_EQ(s.leftsideMaskPath, "C:\\Tools\\default_leftside_mask.bmp");
    EXPECT_EQ(s.firstCusStubFilename, "C:\\Tools\\default_first_custom_stub.zip");
    EXPECT_EQ(s.nextCusStubFilename, "C:\\Tools\\default_next_custom_stub.zip");
    // Unlike the four paths above, this default carries no folder. With it the mode is Executable,
    // as the last check shows.
    EXPECT_EQ(s.headpieceFilename, "Headpiece.stu");
    EXPECT_EQ(s.aboutBoxText, "\r\nPacked using\r\nMORVANTA 1.01");
    EXPECT_EQ(s.maxVolumeSize, 1457664u);
    EXPECT_EQ(first_stub_mode(s), StubMode::Executable);
}

// Both tables hold the eighteen stored fields once each, none of the run's own.
TEST(SettingsModel, StoredFieldTablesHoldTheEighteenFields) {
    for (const StoredField *table : {kLoadOrder, kSaveOrder}) {
        std::set<std::string> names;
        // A set drops duplicates, so a size equal to the entry count proves that no name occurs
        // twice in the table.
        for (int i = 0; i < kStoredFieldCount; ++i) names.insert(table[i].name);
        EXPECT_EQ(names.size(), size_t(kStoredFieldCount));
        EXPECT_EQ(names.count("password") + names.count("packageName") + names.count("sourceFile"), 0u);
    }
    // The same field stands at index 2 in one table and 9 in the other, so an index into one order
    // must not be used with the other.
    EXPECT_STREQ(kLoadOrder[2].name, "firstCusStubFilename");
    EXPECT_STREQ(kSaveOrder[9].name, "firstCusStubFilename");
    EXPECT_STREQ(kSaveOrder[kStoredFieldCount - 1].name, "extractZip");

    // apply_default reaches the member each entry names.
    PackageSettings s = default_settings("D:\\");
    // One text and one number are moved off their defaults, so the loop has to reach both kinds of
    // member. The folder in the expected path can only come from the settings themselves, since
    // apply_default gets nothing else but the field.
    s.leftsideMaskPath = "x";
    s.firstVolumeNumber = 9;
    for (const StoredField &field : kLoadOrder) apply_default(&s, field);
    EXPECT_EQ(s.leftsideMaskPath, "D:\\default_leftside_mask.bmp");
    EXPECT_EQ(s.firstVolumeNumber, 1u);
}

// Each field checked here first gets a value other than its default; otherwise a reset that did
// nothing, or one that went too far, could pass. Ten fields must return to their defaults and
// eight must keep what was set.
TEST(SettingsModel, ResetTouchesOnlyTheMainScreenFields) {
    PackageSettings s = default_settings("C:\\Tools\\");
    s.firstVolumeFormat = s.nextVolumeFormat = "*a";
    s.firstVolumeFormatExt = s.nextVolumeFormatExt = "bin";
    s.headpieceFilename = s.firstCusStubFilename = "C:\\stub.zip";
    s.tailpieceFilename = "";
    s.defExtractPath = "*p\\Out";
    s.maxVolumeSize = 5000;
    s.firstVolumeNumber = 7;
    s.extractZip = 1;
    s.sourceFile = "C:\\a.zip";
    s.outputFolder = "C:\\out";
    s.packageName = "Pack";
    s.encrypt = 1;
    s.password = "pw";
    s.leftsideImagePath = "C:\\pic.bmp";
    s.windowCaptionText = "Caption";

    reset_main_screen_settings(&s);
    EXPECT_EQ(s.firstVolumeFormat, "*n - *d2");
    EXPECT_EQ(s.nextVolumeFormat, "*n - *d2");
    EXPECT_EQ(s.firstVolumeFormatExt, "mrv");
    EXPECT_EQ(s.nextVolumeFormatExt, "mrv");
    EXPECT_EQ(s.headpieceFilename, "Headpiece.stu");
    EXPECT_EQ(s.tailpieceFilename, "Tailpiece.stu");
    EXPECT_EQ(s.defExtractPath, "");
    EXPECT_EQ(s.maxVolumeSize, 1457664u);
    EXPECT_EQ(s.firstVolumeNumber, 1u);
    EXPECT_EQ(s.extractZip, 0u);

    // This path and headpieceFilename were set to the same file. The reset puts only the headpiece
    // back, so the user's custom stub stays on record although it is no longer the one selected.
    EXPECT_EQ(s.firstCusStubFilename, "C:\\stub.zip");
    EXPECT_EQ(s.sourceFile, "C:\\a.zip");
    EXPECT_EQ(s.outputFolder, "C:\\out");
    EXPECT_EQ(s.packageName, "Pack");
    EXPECT_EQ(s.encrypt, 1u);
    EXPECT_EQ(s.password, "pw");
    EXPECT_EQ(s.leftsideImagePath, "C:\\pic.bmp");
    EXPECT_EQ(s.windowCaptionText, "Caption");
}

TEST(SettingsModel, CustomStubComparedWithoutLetterCase) {
    PackageSettings s = default_settings("C:\\Tools\\");
    // The mode follows from comparing headpieceFilename with firstCusStubFilename, which
    // default_settings filled with the same path in other letter case. An empty headpiece means no
    // stub at all.
    s.headpieceFilename = "c:\\tools\\DEFAULT_FIRST_CUSTOM_STUB.ZIP";
    EXPECT_EQ(first_stub_mode(s), StubMode::Custom);
    s.headpieceFilename = "";
    EXPECT_EQ(first_stub_mode(s), StubMode::None);
}

TEST(SettingsModel, ZipExtensionIgnoresCase) {
    EXPECT_TRUE(has_zip_extension("a.zip"));
    EXPECT_TRUE(has_zip_extension("C:\\x\\A.ZiP"));
    EXPECT_FALSE(has_zip_extension("a.zipx"));
    // The dot belongs to the extension, so a file merely named "zip" does not count.
    EXPECT_FALSE(has_zip_extension("zip"));
    EXPECT_FALSE(has_zip_extension("a.tar.gz"));
}

TEST(SettingsModel, HeaderFieldsFlagAutoExtractOnlyForZipSources) {
    const struct {
        uint32_t extractZip;
        const char *source;
        uint32_t auto_extract;
    } cases[] = {
        {1, "C:\\in\\Data.ZIP", 1},
        {1, "C:\\in\\data.txt", 0},
        {0, "C:\\in\\data.zip", 0},
        {7, "C:\\in\\data.zip", 0},  // only 1 asks for auto-extraction
    };
    // Declared outside the loop because the header fields point at the mask's own bytes, as the
    // comparison with mask.data() shows: the vectors must outlive each HeaderFields.
    const std::vector<uint8_t> image(5174, 1), mask(5174, 2);
    for (const auto &c : cases) {
        PackageSettings s = default_settings("C:\\Tools\\");
        s.extractZip = c.extractZip;
        s.sourceFile = c.source;
        s.encrypt = 1;
        HeaderFields f = header_fields_for(s, image, mask);
        EXPECT_EQ(f.auto_extract, c.auto_extract) << c.source << " " << c.extractZip;
        EXPECT_STREQ(f.source_file_name, local_file_name(c.source));
        EXPECT_EQ(f.leftside_mask, mask.data());
        EXPECT_EQ(f.encrypted, 1u);
    }
}

}  // namespace
}  // namespace morvanta
