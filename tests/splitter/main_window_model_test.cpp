// The splitter main window's rules without a window: read back, refresh,
// previews, menu insertions, the recommended-size toggle, the source file
// choice, the checks before a split, and the leftside picture loading.
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cli/volume_size.h"
#include "splitter/leftside_picture.h"
#include "splitter/main_window_model.h"
#include "splitter/settings_model.h"
#include "support/temp_folder.h"

namespace morvanta {
namespace {

// Both volumes start out executable, with stubs in the same program folder as the defaults. Tests
// that need a bare or custom volume change the headpiece or tailpiece path from here.
PackageSettings loaded_settings() {
    PackageSettings s = default_settings("C:\\Tools\\");
    s.headpieceFilename = "C:\\Tools\\Headpiece.stu";
    s.tailpieceFilename = "C:\\Tools\\Tailpiece.stu";
    return s;
}

// What the window shows, read straight back: nothing changes.
TEST(MainWindowModel, RefreshThenReadBackKeepsTheSettings) {
    PackageSettings s = loaded_settings();
    s.sourceFile = "C:\\data\\report.txt";
    s.outputFolder = "D:\\";
    s.packageName = "Annual";
    s.defExtractPath = "*p\\*a";
    s.maxVolumeSize = 700000;
    s.firstVolumeNumber = 7;
    s.extractZip = 1;
    s.encrypt = 1;
    s.password = "secret";
    // The controls come from the view itself, so this checks window_view and read_back_controls
    // against each other: a value shown in a form that cannot be read again would come back
    // changed.
    WindowControls c = window_view(s).controls;
    // The password field is filled by hand, so the test does not depend on the view showing it.
    c.password = "secret";
    PackageSettings back = s;
    read_back_controls(c, &back);
    EXPECT_EQ(back.headpieceFilename, s.headpieceFilename);
    EXPECT_EQ(back.tailpieceFilename, s.tailpieceFilename);
    EXPECT_EQ(back.maxVolumeSize, 700000u);
    EXPECT_EQ(back.firstVolumeNumber, 7u);
    EXPECT_EQ(back.extractZip, 1u);
    EXPECT_EQ(back.password, "secret");
    EXPECT_EQ(back.packageName, "Annual");
    EXPECT_EQ(back.firstVolumeFormatExt, "mrv");  // the field showed "exe", which is not taken back
}

TEST(MainWindowModel, ReadBackFollowsTheTicksAndCutsPaths) {
    PackageSettings s = loaded_settings();
    WindowControls c = window_view(s).controls;
    // The two ticks choose the stub path. Custom gives the headpiece the custom stub's path;
    // neither tick, as for the next volume below, means bare and empties the tailpiece.
    c.first_executable = false;
    c.first_custom = true;
    c.next_executable = false;
    c.next_custom = false;
    c.first_rule = std::string(300, 'r');
    // The number is read up to the word behind it, and what does not fit in 32 bits becomes
    // 4294967295. The empty number field below reads as 0.
    c.volume_size = "99999999999 bytes";
    c.first_number = "";
    c.encrypt = false;
    // Typed while encryption is off: the read back must drop it and leave an empty password in the
    // settings.
    c.password = "typed";
    read_back_controls(c, &s);
    EXPECT_EQ(s.headpieceFilename, s.firstCusStubFilename);
    EXPECT_EQ(s.tailpieceFilename, "");
    EXPECT_EQ(s.firstVolumeFormat.size(), 260u);
    EXPECT_EQ(s.maxVolumeSize, 4294967295u);
    EXPECT_EQ(s.firstVolumeNumber, 0u);
    EXPECT_EQ(s.encrypt, 0u);
    EXPECT_EQ(s.password, "");

    // Now bare: the extension field is taken at the next read back, and the
    // stub path follows a program folder.
    c = window_view(s).controls;
    // The tailpiece is empty since the read back above, so the extension field now counts. For an
    // executable volume the field only shows "exe", and storing that would overwrite the user's
    // own extension.
    c.next_extension = "part";
    // The headpiece holds the custom stub's path by now, so the path of the executable stub has to
    // be built anew from the program folder.
    c.first_executable = true;
    c.first_custom = false;
    read_back_controls(c, &s);
    EXPECT_EQ(s.nextVolumeFormatExt, "part");
    EXPECT_EQ(s.headpieceFilename, "C:\\Tools\\Headpiece.stu");
}

TEST(MainWindowModel, RefreshSetsTicksAndEnabledStates) {
    PackageSettings s = loaded_settings();
    // Auto extract needs both a source ending in .zip, in any letter case, and an executable first
    // volume. This source meets the first condition, so the headpiece decides in the next two
    // steps.
    s.sourceFile = "C:\\data\\ARCHIVE.ZIP";
    WindowView v = window_view(s);
    EXPECT_TRUE(v.controls.first_executable);
    EXPECT_FALSE(v.controls.first_custom);
    EXPECT_TRUE(v.auto_extract_enabled);
    EXPECT_TRUE(v.extract_path_enabled);
    EXPECT_FALSE(v.first_extension_enabled);
    // The extension shown depends on the kind of volume: "exe" for an executable one, the stored
    // "mrv" for a bare one, and the stub file's extension for a custom one. Only the bare one can
    // be edited.
    EXPECT_EQ(v.controls.first_extension, "exe");
    EXPECT_FALSE(v.recommended_size);

    s.headpieceFilename = "";  // bare first volume: no auto extract, extension editable
    s.tailpieceFilename = "C:\\TOOLS\\DEFAULT_NEXT_CUSTOM_STUB.ZIP";  // custom, letter case aside
    // The recommended tick is not stored anywhere: the view derives it from this size alone, and
    // then locks the size field.
    s.maxVolumeSize = kRecommendedVolumeSize;
    s.encrypt = 1;
    v = window_view(s);
    EXPECT_FALSE(v.auto_extract_enabled);
    EXPECT_FALSE(v.extract_path_enabled);
    EXPECT_TRUE(v.first_extension_enabled);
    EXPECT_EQ(v.controls.first_extension, "mrv");
    EXPECT_TRUE(v.controls.next_custom);
    // Shown in lower case although the tailpiece path spells it .ZIP.
    EXPECT_EQ(v.controls.next_extension, "zip");
    EXPECT_FALSE(v.next_extension_enabled);
    EXPECT_TRUE(v.recommended_size);
    EXPECT_FALSE(v.volume_size_enabled);
    EXPECT_TRUE(v.password_enabled);

    // Only the last extension counts. The headpiece is made executable again, so the source name
    // is the sole reason for the refusal.
    s.sourceFile = "C:\\data\\report.zip.txt";
    s.headpieceFilename = "C:\\Tools\\Headpiece.stu";
    EXPECT_FALSE(window_view(s).auto_extract_enabled);
}

TEST(MainWindowModel, Previews) {
    PackageSettings s = loaded_settings();
    // No source file is chosen yet, and without one no preview is made, although the default
    // naming rules are there.
    WindowPreviews none = window_previews(s);
    EXPECT_EQ(none.extract_path, "[No preview]");
    EXPECT_EQ(none.first_volume, "[No preview]");
    EXPECT_EQ(none.second_volume, "[No preview]");

    s.sourceFile = "C:\\data\\report.txt";
    s.packageName = "Annual";
    s.defExtractPath = "*p\\*a\\*n.*x";
    // The second preview uses the next number, 10. Starting at 9 also shows the padding of the
    // default rule to two digits: 09, then 10.
    s.firstVolumeNumber = 9;
    WindowPreviews p = window_previews(s);
    EXPECT_EQ(p.extract_path, "C:\\Program Files\\Annual\\report.txt");
    EXPECT_EQ(p.first_volume, "report - 09.exe");
    EXPECT_EQ(p.second_volume, "report - 10.exe");

    // A custom stub without an extension ends the name in a dot; bare uses the extension field.
    s.firstCusStubFilename = "C:\\stubs\\plain";
    // A custom stub counts as in use only when the headpiece equals its path, so setting
    // firstCusStubFilename alone would leave the volume executable.
    s.headpieceFilename = s.firstCusStubFilename;
    s.tailpieceFilename = "";
    // With an empty extension field a bare volume loses the dot as well, "report - 10", while the
    // custom one keeps it, "report - 09.".
    s.nextVolumeFormatExt = "";
    p = window_previews(s);
    EXPECT_EQ(p.first_volume, "report - 09.");
    EXPECT_EQ(p.second_volume, "report - 10");
    EXPECT_EQ(window_view(s).controls.first_extension, "");

    // The source file is still set, so an empty rule or an empty extract path is by itself enough
    // for the placeholder.
    s.firstVolumeFormat.clear();
    s.defExtractPath.clear();
    p = window_previews(s);
    EXPECT_EQ(p.first_volume, "[No preview]");
    EXPECT_EQ(p.extract_path, "[No preview]");
}

TEST(MainWindowModel, MenuActions) {
    // Each row gives a menu item with the text it inserts and the number dialog it asks for, if
    // there is one. The same "*d" comes with a question from 130 and without one from 136, so a
    // caller has to go by the question and not by the text.
    const struct {
        PopupMenu menu;
        int command;
        const char *insertion;
        NumberQuestion question;
    } cases[] = {
        {PopupMenu::NamingSpecials, 151, "*a", NumberQuestion::None},
        {PopupMenu::NamingSpecials, 122, "*d0", NumberQuestion::None},
        {PopupMenu::NamingSpecials, 130, "*d", NumberQuestion::LeadingZeros},
        {PopupMenu::NamingSpecials, 134, "*a", NumberQuestion::LeadingZeros},
        {PopupMenu::ExtractPathSpecials, 153, "*A", NumberQuestion::None},
        {PopupMenu::ExtractPathSpecials, 136, "*d", NumberQuestion::None},
        {PopupMenu::ExtractPathSpecials, 139, "*t", NumberQuestion::None},
    };
    for (const auto &c : cases) {
        MenuAction action = menu_action(c.menu, c.command);
        EXPECT_TRUE(action.known) << c.command;
        EXPECT_STREQ(action.insertion, c.insertion) << c.command;
        EXPECT_EQ(action.question, c.question) << c.command;
    }
    // An item is found by menu and command together: 153 is known to the extract-path menu, and
    // 151 to the naming menu, but not to the menus asked here.
    EXPECT_FALSE(menu_action(PopupMenu::NamingSpecials, 153).known);  // only the extract-path menu has it
    EXPECT_FALSE(menu_action(PopupMenu::VolumeSizes, 151).known);

    // The second argument is the number typed in the dialog. The items with a fixed size are given
    // 0 here and must still yield their size.
    EXPECT_EQ(menu_size(menu_action(PopupMenu::VolumeSizes, 149), 0), 1213952u);
    EXPECT_EQ(menu_size(menu_action(PopupMenu::VolumeSizes, 146), 0), 1457664u);
    EXPECT_EQ(menu_size(menu_action(PopupMenu::VolumeSizes, 150), 0), 2915328u);
    EXPECT_EQ(menu_size(menu_action(PopupMenu::VolumeSizes, 147), 700), 700u * 1024);
    EXPECT_EQ(menu_size(menu_action(PopupMenu::VolumeSizes, 148), 3), 3u * 1048576);
    // 5000 MiB is 5242880000 bytes; cut to 32 bits it would wrap to 947912704, a much smaller
    // volume than was asked for.
    EXPECT_EQ(menu_size(menu_action(PopupMenu::VolumeSizes, 148), 5000), 4294967295u);  // limited to 32 bits
}

// The sizes after the floppy items are the tool's presets of the same media.
TEST(MainWindowModel, LargeMediaSizesMatchTheToolsPresets) {
    const struct {
        int command;
        const char *preset;
        uint32_t bytes;
    } cases[] = {
        {160, "cd-700", 737280000},
        {161, "mail-25", 25000000},
        {162, "2gb-limit", 2147483647},
        {163, "fat32", 4294967295u},
    };
    for (const auto &c : cases) {
        MenuAction action = menu_action(PopupMenu::VolumeSizes, c.command);
        // Stops the test here, because the question and size of an unknown item would say nothing.
        ASSERT_TRUE(action.known) << c.command;
        EXPECT_EQ(action.question, NumberQuestion::None) << c.command;
        EXPECT_EQ(menu_size(action, 0), c.bytes) << c.command;
        if (c.preset) {
            uint32_t preset = 0;
            std::string error;
            // The menu and the command line keep these sizes separately, so both are held against
            // the same number: changing one without the other fails here.
            ASSERT_TRUE(parse_volume_size(c.preset, &preset, &error)) << c.preset;
            EXPECT_EQ(preset, c.bytes) << c.preset;
        }
        EXPECT_FALSE(menu_action(PopupMenu::NamingSpecials, c.command).known) << c.command;
    }
}

TEST(MainWindowModel, AppendRefusesWhatWouldPass260Characters) {
    // 258 + 2 characters fill the field to exactly 260, which is still accepted. One more is
    // refused, and the field stays as it was.
    std::string field(258, 'x');
    EXPECT_TRUE(append_to_field(&field, "*a"));
    EXPECT_EQ(field.size(), 260u);
    EXPECT_FALSE(append_to_field(&field, "*"));
    EXPECT_EQ(field.size(), 260u);
}

TEST(MainWindowModel, RecommendedSizeToggle) {
    PackageSettings s = loaded_settings();
    // The size to go back to lives with the caller, not in the settings; 0 means that none has
    // been kept yet.
    uint32_t saved = 0;
    s.maxVolumeSize = 700000;
    // Ticking keeps 700000 in saved before 32 MiB takes its place, and clearing puts it back. In
    // the other order the user's size would be lost.
    toggle_recommended_size(&s, &saved, true);
    EXPECT_EQ(s.maxVolumeSize, kRecommendedVolumeSize);
    toggle_recommended_size(&s, &saved, false);
    EXPECT_EQ(s.maxVolumeSize, 700000u);

    // Loaded as 32 MiB and never ticked in this run: clearing gives the floppy size.
    saved = 0;
    s.maxVolumeSize = kRecommendedVolumeSize;
    // With nothing kept, going back to saved would make the volume size 0, so a fixed size steps
    // in.
    toggle_recommended_size(&s, &saved, false);
    EXPECT_EQ(s.maxVolumeSize, 1457664u);
    // Ticking while the size already is 32 MiB keeps the floppy size to go back to.
    s.maxVolumeSize = kRecommendedVolumeSize;
    // Keeping the current size here would put 32 MiB into saved, and clearing the tick later would
    // change nothing.
    toggle_recommended_size(&s, &saved, true);
    EXPECT_EQ(saved, 1457664u);
}

TEST(MainWindowModel, ChoosingASourceFile) {
    // A file in a drive's root keeps the backslash, since "C:" alone means the current folder of
    // that drive. Forward slashes separate as well, and a bare file name has no folder.
    const struct {
        const char *path, *folder;
    } cases[] = {
        {"C:\\data\\report.txt", "C:\\data"},
        {"C:\\report.txt", "C:\\"},
        {"Z:/tmp/report.txt", "Z:/tmp"},
        {"report.txt", ""},
    };
    for (const auto &c : cases) EXPECT_EQ(folder_of_file(c.path), c.folder) << c.path;

    PackageSettings s = loaded_settings();
    s.packageName = "Old";
    // The output folder was empty, so it takes the source's folder. The package name is cleared at
    // each choice, as it belonged to the file before.
    choose_source_file(&s, "C:\\data\\report.txt");
    EXPECT_EQ(s.outputFolder, "C:\\data");
    EXPECT_EQ(s.packageName, "");
    s.packageName = "Old";
    choose_source_file(&s, "E:\\other\\b.bin");
    EXPECT_EQ(s.sourceFile, "E:\\other\\b.bin");
    EXPECT_EQ(s.outputFolder, "C:\\data");  // a folder already there stays
    EXPECT_EQ(s.packageName, "");
}

// A file system of named kinds: "pipe", "device", "socket", "folder",
// "unknown" (there, kind not told) and "file"; nothing else is there.
FileOps kinds_by_name() {
    FileOps ops = native_file_ops();
    // The lambda captures nothing, so its table of kinds has to stand inside it.
    ops.inspect = [](const char *path, bool, FileInfo *info) {
        const std::string name = path;
        const std::pair<const char *, FileKind> kinds[] = {
            {"pipe", FileKind::Pipe},     {"device", FileKind::Device}, {"socket", FileKind::Socket},
            {"folder", FileKind::Folder}, {"unknown", FileKind::Other}, {"file", FileKind::Regular}};
        // On a match the one return statement does three things in order: it clears the info, sets
        // the kind and returns true. Clearing first keeps old values of the caller out of the
        // answer.
        for (const auto &kind : kinds)
            if (name == kind.first) return *info = FileInfo(), info->kind = kind.second, true;
        // False stands for a path that is not there, which differs from "unknown", where the path
        // exists but its kind is not told.
        return false;
    };
    return ops;
}

TEST(MainWindowModel, ChecksBeforeASplitInTheirOrder) {
    const FileOps files = kinds_by_name();
    // Everything the checks look for is missing at once: source, output folder, both rules,
    // package name and the password that encryption needs. Only the first problem in the order may
    // be reported.
    PackageSettings s = loaded_settings();
    s.encrypt = 1;
    s.nextVolumeFormat.clear();
    s.firstVolumeFormat.clear();
    const SplitCheck expected[] = {SplitCheck::NoSourceFile, SplitCheck::SourceNotRegular, SplitCheck::NoOutputFolder,
                                   SplitCheck::NoFirstRule,  SplitCheck::NoNextRule,       SplitCheck::NoPackageName,
                                   SplitCheck::NoPassword};
    // Mend each problem once it is reported: the next one shows.
    for (SplitCheck check : expected) {
        EXPECT_EQ(check_split(s, files), check);
        switch (check) {
            // Mended on purpose with a pipe: the source is no longer empty but not regular either,
            // which brings up the next check.
            case SplitCheck::NoSourceFile: s.sourceFile = "pipe"; break;
            case SplitCheck::SourceNotRegular: s.sourceFile = "file"; break;
            case SplitCheck::NoOutputFolder: s.outputFolder = "C:\\"; break;
            case SplitCheck::NoFirstRule: s.firstVolumeFormat = "*n"; break;
            case SplitCheck::NoNextRule: s.nextVolumeFormat = "*n"; break;
            case SplitCheck::NoPackageName:
                // The empty package name is only a question the user may accept. The third
                // argument starts the checks at NoPassword, so a split that goes on after OK is
                // not asked for the name again.
                EXPECT_EQ(check_split(s, files, SplitCheck::NoPassword), SplitCheck::NoPassword);  // after OK
                s.packageName = "P";
                break;
            default: s.password = "x"; break;
        }
    }
    EXPECT_EQ(check_split(s, files), SplitCheck::Ready);
    s.packageName.clear();
    // The name was just cleared, so Ready shows that a custom first volume goes without one.
    s.headpieceFilename = s.firstCusStubFilename;  // only an executable first volume asks for a name
    EXPECT_EQ(check_split(s, files), SplitCheck::Ready);
    EXPECT_STREQ(split_check_message(SplitCheck::NoNextRule), "Please specify an every next volume naming rule!");
}

// The window splits regular files only: the size of anything else reads as 0.
// What the file system cannot tell, or a file not there, is the split's to name.
TEST(MainWindowModel, OnlyARegularFileIsSplit) {
    const FileOps files = kinds_by_name();
    // Everything else a split needs is filled in, so the kind of the source alone decides the
    // result.
    PackageSettings s = loaded_settings();
    s.outputFolder = "C:\\";
    s.packageName = "P";
    const std::pair<const char *, SplitCheck> cases[] = {
        {"pipe", SplitCheck::SourceNotRegular},   {"device", SplitCheck::SourceNotRegular},
        {"socket", SplitCheck::SourceNotRegular}, {"folder", SplitCheck::SourceNotRegular},
        {"unknown", SplitCheck::Ready},           {"file", SplitCheck::Ready},
        {"missing", SplitCheck::Ready},
    };
    for (const auto &c : cases) {
        s.sourceFile = c.first;
        EXPECT_EQ(check_split(s, files), c.second) << c.first;
    }
    EXPECT_STREQ(split_check_message(SplitCheck::SourceNotRegular),
                 "The file to split is not a regular file!\nPlease choose a file, not a folder, a pipe or a device!");
#ifndef _WIN32
    // The platform tells a named pipe and a device by their paths.
    s.sourceFile = "/dev/null";
    // Uses the real file operations, since the table of names above says nothing about how the
    // platform tells the kinds apart.
    EXPECT_EQ(check_split(s, native_file_ops()), SplitCheck::SourceNotRegular);
    test::TempFolder folder;
    const std::string fifo = folder.file("fifo");
    // Without the pipe the path would be missing, which counts as Ready, and the check below would
    // fail for the wrong reason. That check must find the kind without a plain open for reading,
    // which would wait for a writer that never comes.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    s.sourceFile = fifo;
    EXPECT_EQ(check_split(s, native_file_ops()), SplitCheck::SourceNotRegular);
#endif
}

TEST(MainWindowModel, ProgramFolderMustLeaveRoomForTheDataFiles) {
    // 231 characters and the 29 of default_first_custom_stub.zip make 260, the length at which
    // paths are cut elsewhere; one character more no longer fits.
    EXPECT_TRUE(program_folder_fits(std::string(231, 'f')));
    EXPECT_FALSE(program_folder_fits(std::string(232, 'f')));
}

// The leftside picture files: exactly 5174 bytes each, loaded at every call.
struct MessageLog {
    std::vector<std::string> texts;
    // The host keeps a bare pointer to this log, so the log must outlive it and stay at its place.
    Host host() {
        Host h;
        h.context = this;
        // A lambda without captures cannot reach the log itself and gets it back through the
        // context. Only the text is kept; title, icon and modality are dropped.
        h.show_message = [](void *c, const char *, const char *text, BoxIcon, BoxModality) {
            static_cast<MessageLog *>(c)->texts.push_back(text);
        };
        return h;
    }
};

TEST(LeftsideFiles, LoadsOnlyFilesOfExactly5174Bytes) {
    test::TempFolder folder;
    const std::string image = folder.file("image.bmp"), mask = folder.file("mask.bmp");
    const std::string kWrongImage =
        "Leftside image file seems to be wrong!\nThe image must be a 64x64 256-color BMP file!";
    const std::string kWrongMask =
        "Leftside mask file seems to be wrong!\nThe mask must be a 64x64 grayscale BMP file!";
    const struct {
        // Sizes one byte below and above 5174 show that the length must match exactly, not just
        // reach it.
        int image_size, mask_size;  // -1: no file
        int result;
        std::string message;
    } cases[] = {
        {5174, 5174, 0, ""},
        {5173, 5174, 1, kWrongImage},
        {5175, 5174, 1, kWrongImage},
        {5174, 5173, 1, kWrongMask},
        {5174, 5175, 1, kWrongMask},
        {-1, 5174, 1, "Cannot open the leftside image file!"},
        {5174, -1, 1, "Cannot open the leftside mask file!"},
        {-1, -1, 1, "Cannot open the leftside image file!"},
    };
    for (const auto &c : cases) {
        // The files of the row before are still there, and a row with -1 needs them gone. In the
        // first round there is nothing to remove, and the result is ignored.
        std::remove(image.c_str());
        std::remove(mask.c_str());
        // Image and mask get different bytes, so a loader that mixed them up would fail the
        // comparison below.
        if (c.image_size >= 0) test::write_bytes(image, test::Bytes(size_t(c.image_size), 0xA5));
        if (c.mask_size >= 0) test::write_bytes(mask, test::Bytes(size_t(c.mask_size), 0x5A));
        MessageLog log;
        Host host = log.host();
        LeftsideFiles picture;
        picture.image.assign(3, 1);  // an earlier load is released first
        // The image is dealt with before the mask: with both files missing only the image is
        // named.
        int result = load_leftside_picture(image.c_str(), mask.c_str(), &picture, native_file_ops(), &host);
        EXPECT_EQ(result, c.result) << c.image_size << " " << c.mask_size;
        if (c.message.empty()) {
            EXPECT_TRUE(log.texts.empty());
            EXPECT_EQ(picture.image, test::Bytes(5174, 0xA5));
            EXPECT_EQ(picture.mask, test::Bytes(5174, 0x5A));
        } else {
            // The whole list is compared, so a second message after the first would fail too.
            EXPECT_EQ(log.texts, std::vector<std::string>{c.message});
            // The mask must be empty after any failure, also when its own file was good and the
            // image was at fault.
            EXPECT_TRUE(picture.mask.empty());
        }
    }
}

}  // namespace
}  // namespace morvanta
