// The rules of the advanced dialogs and the number dialogs without a window:
// the designer texts' previews, what OK and Reset do to the settings (the
// custom-stub dress kept), and the number dialogs' ranges and results.
#include <gtest/gtest.h>

#include <string>

#include "splitter/advanced_dialogs_model.h"
#include "splitter/settings_model.h"

namespace morvanta {
namespace {

// Sets a package whose codes give known texts: *n and *x come from the source path as "report" and
// "txt", *a is "Tools" and *A its upper case. The folder ends in a backslash, and the default
// paths are that folder with the file name put straight behind it.
PackageSettings settings_with_source() {
    PackageSettings s = default_settings("C:\\Tools\\");
    s.sourceFile = "C:\\data\\report.txt";
    s.packageName = "Tools";
    return s;
}

TEST(AdvancedDialogsModel, DesignerTextPreviews) {
    const PackageSettings s = settings_with_source();
    struct Case {
        const char *text, *preview;
    } cases[] = {
        {"*a - *p", "Tools - C:\\Program Files"},
        {"Extracting \"*a\" (*n.*x)", "Extracting \"Tools\" (report.txt)"},
        {"*A in *w\\*s, *t, *d", "TOOLS in C:\\Windows\\C:\\Windows\\System, C:\\Windows\\Temp, C:\\My Documents"},
        {"*N stays, ** is one", "*N stays, * is one"},
        {"", ""},
    };
    // With a null last argument the folder codes must give the fixed paths in the table, such as
    // C:\\Windows for *w. An unknown code like *N is left as typed, while ** gives a single star.
    for (const Case &c : cases) EXPECT_EQ(designer_text_preview(s, c.text, nullptr), c.preview) << c.text;
    // A long text grows beyond any fixed buffer.
    std::string long_text(2000, 'x');
    // The code stands behind 2000 plain characters, so it must still be expanded at the very end:
    // 2000 + 16 characters come out.
    EXPECT_EQ(designer_text_preview(s, long_text + "*p", nullptr), long_text + "C:\\Program Files");
}

TEST(AdvancedDialogsModel, CaptionPreview) {
    PackageSettings s = settings_with_source();
    s.windowCaptionText = "";
    // An empty caption gives a placeholder, unlike an empty designer text, whose preview stays
    // empty.
    EXPECT_EQ(caption_preview(s, nullptr), "[No preview]");
    s.windowCaptionText = "*a - *p";
    EXPECT_EQ(caption_preview(s, nullptr), "Tools - C:\\Program Files");
    EXPECT_EQ(s.windowCaptionText, "*a - *p");  // the setting itself is never expanded
}

TEST(AdvancedDialogsModel, OkTakesTheFieldsAndKeepsACustomDress) {
    PackageSettings s = settings_with_source();
    s.headpieceFilename = "c:\\TOOLS\\default_first_custom_stub.zip";  // custom, letter case aside
    s.tailpieceFilename = "C:\\Tools\\Tailpiece.stu";                   // executable
    // The fields start as a copy of the settings, as a dialog opens with them; what the test does
    // not edit goes back as it was.
    FirstVolumeFields first = first_volume_fields(s);
    first.image_path = std::string(300, 'i');
    first.description = "Hello*n";
    first.custom_stub = "D:\\stubs\\mine.zip";
    take_first_volume_fields(first, &s);
    // 300 characters go in and the first 260 are kept: a path is cut, not refused.
    EXPECT_EQ(s.leftsideImagePath, std::string(260, 'i'));
    EXPECT_EQ(s.descriptionText, "Hello*n");
    EXPECT_EQ(s.firstCusStubFilename, "D:\\stubs\\mine.zip");
    // The headpiece matched the old custom stub path, so it moves to the new one. That match has
    // to be made against the old path: compared with D:\\stubs\\mine.zip, the headpiece would no
    // longer count as custom.
    EXPECT_EQ(s.headpieceFilename, "D:\\stubs\\mine.zip");

    NextVolumeFields next = next_volume_fields(s);
    next.message = "Run volume one";
    next.custom_stub = "D:\\stubs\\next.zip";
    take_next_volume_fields(next, &s);
    EXPECT_EQ(s.nextVolumeMessage, "Run volume one");
    EXPECT_EQ(s.nextCusStubFilename, "D:\\stubs\\next.zip");
    EXPECT_EQ(s.tailpieceFilename, "C:\\Tools\\Tailpiece.stu");  // not custom: unchanged

    s.headpieceFilename = "";  // bare stays bare
    first.custom_stub = "D:\\other.zip";
    take_first_volume_fields(first, &s);
    EXPECT_EQ(s.headpieceFilename, "");
}

TEST(AdvancedDialogsModel, ResetSetsTheDefaultsAndKeepsACustomDress) {
    PackageSettings s = settings_with_source();
    // The texts and paths that the two resets own are all moved off their defaults first, so a
    // default found afterwards was set by a reset and is no leftover.
    s.leftsideImagePath = s.leftsideMaskPath = "D:\\pic.bmp";
    s.windowCaptionText = s.descriptionText = s.aboutBoxText = s.nextVolumeMessage = "changed";
    // Equal paths mean that the first volume uses its custom stub, so the reset has to move both
    // together. The next volume is bare instead: its stub path is reset, but the tailpiece must
    // stay empty.
    s.firstCusStubFilename = s.headpieceFilename = "D:\\mine.zip";
    s.nextCusStubFilename = "D:\\next.zip";
    s.tailpieceFilename = "";
    s.maxVolumeSize = 5000;
    reset_first_volume_settings(&s);
    reset_next_volume_settings(&s);
    const PackageSettings defaults = default_settings("C:\\Tools\\");
    EXPECT_EQ(s.leftsideImagePath, "C:\\Tools\\default_leftside_bitmap.bmp");
    EXPECT_EQ(s.leftsideMaskPath, "C:\\Tools\\default_leftside_mask.bmp");
    EXPECT_EQ(s.windowCaptionText, "Morvanta Extractor");
    EXPECT_EQ(s.descriptionText, defaults.descriptionText);
    EXPECT_EQ(s.aboutBoxText, "\r\nPacked using\r\nMORVANTA 1.01");
    EXPECT_EQ(s.nextVolumeMessage, "Please run the first volume of the package!");
    EXPECT_EQ(s.firstCusStubFilename, "C:\\Tools\\default_first_custom_stub.zip");
    EXPECT_EQ(s.headpieceFilename, "C:\\Tools\\default_first_custom_stub.zip");
    EXPECT_EQ(s.nextCusStubFilename, "C:\\Tools\\default_next_custom_stub.zip");
    EXPECT_EQ(s.tailpieceFilename, "");
    EXPECT_EQ(s.maxVolumeSize, 5000u);  // not a setting of these screens
    EXPECT_EQ(s.packageName, "Tools");
}

// Checks three separate steps: what the dialog shows, how its text becomes a number, and whether
// that number is taken. The low and high of the layout are not the limits of the last step: widths
// 0 and 1 are taken although the dialog names 2 to 9, and 1024 megabytes although it names 1023.
TEST(AdvancedDialogsModel, NumberDialogs) {
    struct Case {
        NumberQuestion question;
        int template_id, low, high;
        const char *start;
    } cases[] = {
        {NumberQuestion::LeadingZeros, 140, 2, 9, "2"},
        {NumberQuestion::Kilobytes, 146, 1, 1023, "1"},
        {NumberQuestion::Megabytes, 147, 1, 1023, "1"},
    };
    for (const Case &e : cases) {
        NumberDialogLayout layout = number_dialog_layout(e.question);
        EXPECT_EQ(layout.template_id, e.template_id);
        EXPECT_EQ(layout.low, e.low);
        EXPECT_EQ(layout.high, e.high);
        EXPECT_STREQ(layout.start, e.start);
    }
    struct Result {
        const char *text;
        uint32_t number;
    } results[] = {{"2", 2}, {"12", 12}, {"1023", 1023}, {"", 0}, {"7x", 7}, {"99999999999", 4294967295u}};
    // Reading stops at the first character that is no digit, so "7x" is 7 and an empty text is 0.
    // A number beyond 32 bits becomes 4294967295 and does not wrap.
    for (const Result &r : results) EXPECT_EQ(number_dialog_result(r.text), r.number) << r.text;
    // The 5 is character 256 and is dropped; were it read, the result would be 5.
    EXPECT_EQ(number_dialog_result(std::string(255, '0') + "5"), 0u);  // only 255 characters are read

    // A width is one digit of the rule: 10 and up cannot be said; sizes can be anything.
    const struct {
        NumberQuestion question;
        uint32_t number;
        bool taken;
    } takes[] = {
        {NumberQuestion::LeadingZeros, 0, true},  {NumberQuestion::LeadingZeros, 1, true},
        {NumberQuestion::LeadingZeros, 9, true},  {NumberQuestion::LeadingZeros, 10, false},
        {NumberQuestion::LeadingZeros, 12, false}, {NumberQuestion::LeadingZeros, 4294967295u, false},
        {NumberQuestion::Kilobytes, 4294967295u, true}, {NumberQuestion::Megabytes, 1024, true},
    };
    for (const auto &t : takes)
        EXPECT_EQ(number_dialog_takes(t.question, t.number), t.taken) << int(t.question) << " " << t.number;
}

}  // namespace
}  // namespace morvanta
