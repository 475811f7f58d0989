// Headpiece driven as a person would: a package split with the real
// extractor ahead of its first volume, the first volume started as a
// program, its window read, Extract pressed, the boxes answered, the files
// compared byte for byte.
#include <gtest/gtest.h>

#include "gui/gui_driver.h"
#include "package/paths.h"
#include "package/volume_format.h"
#include "splitter/settings_model.h"
#include "splitter/split_engine.h"
#include "tests/package/volume_builder.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_builder.h"

namespace {

using namespace morvanta;
using namespace morvanta::test;

const char kCaption[] = "Morvanta Extractor";
const int kExtract = 1002, kCancel = 1003, kPath = 1004, kDescription = 1007, kLabel = 1008;
const int kPasswordField = 1017, kOk = 1010;

// A package of three volumes made by the split engine with the shipped stubs
// (or another first stub) and pictures, its source file removed; returns the
// first volume's path.
std::string split_package_of(const TempFolder &folder, const Bytes &source, const char *source_name,
                             const char *password = nullptr, uint32_t max_volume_size = 0,
                             const std::string &headpiece = "") {
    std::string dist = gui::dist_path("");
    PackageSettings settings = default_settings(dist);
    settings.sourceFile = folder.file(source_name);
    settings.outputFolder = folder.path();
    settings.packageName = "Gui pack";
    settings.headpieceFilename = headpiece.empty() ? dist + "Headpiece.stu" : headpiece;
    settings.tailpieceFilename = dist + "Tailpiece.stu";
    settings.extractZip = 1;  // taken only for a .zip source
    settings.encrypt = password ? 1 : 0;
    settings.password = password ? password : "";
    Bytes first = load_bytes(settings.headpieceFilename);
    settings.maxVolumeSize = max_volume_size ? max_volume_size : uint32_t(first.size() + source.size() / 3 + 2000);
    write_bytes(settings.sourceFile, source);
    Bytes image = load_bytes(settings.leftsideImagePath), mask = load_bytes(settings.leftsideMaskPath);
    ByteBlock header = build_package_header(header_fields_for(settings, image, mask), nullptr);
    SplitInput input;
    input.settings = &settings;
    input.header = header.data;
    input.header_size = header.size;
    SplitOutcome made = split_package(input);
    block_free(&header);
    DeleteFileA(settings.sourceFile.c_str());  // the extraction recreates it
    EXPECT_EQ(made.result, SplitResult::Done) << split_result_message(made);
    return folder.file(made.first_volume_name);
}

// The first volume started as a program, its window found.
struct Headpiece {
    gui::Program program;
    HWND window = nullptr;

    explicit Headpiece(const std::string &first_volume) {
        program = gui::start_program(first_volume, "", split_path(first_volume).folder);
        window = gui::wait_window_with_control(program.pid, kCaption, kExtract);
    }
    ~Headpiece() {
        if (program.process) gui::kill_program(program);
    }
    bool enter_password(const std::string &password) {
        HWND dialog = gui::wait_window(program.pid, "Enter Password");
        if (!dialog) return false;
        gui::set_control_text(dialog, kPasswordField, password);
        gui::click(dialog, kOk);
        return gui::wait_window_gone(dialog);
    }
    std::string answer(int button = IDOK, const char *caption = kCaption) {
        std::string text;
        EXPECT_TRUE(gui::answer_message_box(program.pid, caption, button, &text)) << "no box " << caption;
        return text;
    }
};

TEST(HeadpieceWindow, PlainPackageIsExtractedWhereThePathFieldSays) {
    TempFolder folder;
    Bytes source = pattern(90000, 21);
    std::string first = split_package_of(folder, source, "data.bin");
    Headpiece headpiece(first);
    ASSERT_TRUE(headpiece.window);
    EXPECT_EQ(gui::control_text(headpiece.window, kDescription), "Extracting \"Gui pack\" (data.bin)");
    // An empty default extract path proposes the first volume's own folder.
    EXPECT_EQ(gui::control_text(headpiece.window, kPath), folder.file("data.bin"));

    // A typed path is taken without Browse; its one missing folder is created.
    std::string typed = join_path(folder.file("new"), "copy.bin");
    gui::set_control_text(headpiece.window, kPath, typed);
    gui::click(headpiece.window, kExtract);
    EXPECT_EQ(headpiece.answer(), "Extraction successful!");
    EXPECT_EQ(gui::wait_exit(headpiece.program), 0);
    EXPECT_TRUE(load_bytes(typed) == source);
}

TEST(HeadpieceWindow, EncryptedPackageAsksThePasswordAgainAfterACancel) {
    TempFolder folder;
    Bytes source = pattern(60000, 22);
    std::string first = split_package_of(folder, source, "secret.doc", "open sesame");
    write_bytes(folder.file("secret.doc"), bytes_of("mine"));
    Headpiece headpiece(first);
    ASSERT_TRUE(headpiece.window);

    // The existing file kept: Cancelled!, and the window stays.
    gui::click(headpiece.window, kExtract);
    ASSERT_TRUE(headpiece.enter_password("open sesame"));
    EXPECT_EQ(headpiece.answer(IDCANCEL, "File already exists"),
              "The file \"secret.doc\" already exists.\nOverwrite it?");
    EXPECT_EQ(headpiece.answer(), "Cancelled!");
    EXPECT_TRUE(load_bytes(folder.file("secret.doc")) == bytes_of("mine"));

    // The second try reads the own file again and asks the password again.
    gui::click(headpiece.window, kExtract);
    ASSERT_TRUE(headpiece.enter_password("open sesame"));
    EXPECT_EQ(headpiece.answer(IDOK, "File already exists"),
              "The file \"secret.doc\" already exists.\nOverwrite it?");
    EXPECT_EQ(headpiece.answer(), "Extraction successful!");
    EXPECT_EQ(gui::wait_exit(headpiece.program), 0);
    EXPECT_TRUE(load_bytes(folder.file("secret.doc")) == source);
}

TEST(HeadpieceWindow, WrongPasswordClosesWithTheCrcMessage) {
    TempFolder folder;
    std::string first = split_package_of(folder, pattern(60000, 23), "secret.doc", "right");
    Headpiece headpiece(first);
    ASSERT_TRUE(headpiece.window);
    gui::click(headpiece.window, kExtract);
    ASSERT_TRUE(headpiece.enter_password("wrong"));
    EXPECT_EQ(headpiece.answer(),
              "CRC check failed!\nEither the password you have entered is wrong or the package is broken!");
    EXPECT_EQ(gui::wait_exit(headpiece.program), 0);
    EXPECT_FALSE(gui::file_exists(folder.file("secret.doc")));
}

TEST(HeadpieceWindow, ZipPackageIsUnpackedIntoTheFolder) {
    TempFolder folder;
    Bytes a = pattern(40000, 24), b = pattern(30000, 25);
    Bytes zip = make_zip({{"docs/", {}}, {"docs/a.txt", a}, {"b.bin", b}});
    std::string first = split_package_of(folder, zip, "archive.zip");
    Headpiece headpiece(first);
    ASSERT_TRUE(headpiece.window);
    // ZIP mode: the field holds the folder alone.
    EXPECT_EQ(gui::control_text(headpiece.window, kPath), split_path(first).folder + "\\");
    std::string target = folder.file("unpacked");
    gui::set_control_text(headpiece.window, kPath, target);
    gui::click(headpiece.window, kExtract);
    EXPECT_EQ(headpiece.answer(), "Extraction successful!");
    EXPECT_EQ(gui::wait_exit(headpiece.program), 0);
    EXPECT_TRUE(load_bytes(join_path(join_path(target, "docs"), "a.txt")) == a);
    EXPECT_TRUE(load_bytes(join_path(target, "b.bin")) == b);
}

TEST(HeadpieceWindow, MissingVolumeAsksForTheNextFloppyDisk) {
    TempFolder folder;
    Bytes source = pattern(90000, 26);
    std::string first = split_package_of(folder, source, "data.bin");
    std::string second;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(folder.file("* - 02.*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) second = found.cFileName, FindClose(search);
    ASSERT_FALSE(second.empty());
    ASSERT_TRUE(MoveFileA(folder.file(second).c_str(), folder.file("away").c_str()));
    Headpiece headpiece(first);
    ASSERT_TRUE(headpiece.window);
    gui::click(headpiece.window, kExtract);
    std::string text;
    ASSERT_TRUE(gui::answer_message_box(headpiece.program.pid, kCaption, IDRETRY, &text));
    EXPECT_EQ(text, "Cannot open \"" + second + "\"!\nProbably you need to insert the next floppy disk.");
    // Retry without the disk asks again; Retry with it goes on.
    HWND again = gui::wait_window_with_control(headpiece.program.pid, kCaption, 65535);
    ASSERT_TRUE(again);
    ASSERT_TRUE(MoveFileA(folder.file("away").c_str(), folder.file(second).c_str()));
    EXPECT_EQ(gui::message_box_text(again), text);  // also waits until the box answers messages
    gui::click(again, IDRETRY);
    ASSERT_TRUE(gui::wait_window_gone(again));
    EXPECT_EQ(headpiece.answer(), "Extraction successful!");
    EXPECT_EQ(gui::wait_exit(headpiece.program), 0);
    EXPECT_TRUE(load_bytes(folder.file("data.bin")) == source);
}

TEST(HeadpieceWindow, CancelInTheLoadingDialogEndsWithExitCodeZero) {
    // The loading reads the first volume up to its header and its tail only:
    // 150 MB after the program in its stub, which the magic search steps
    // over, keep the loading dialog up long enough to be seen.
    TempFolder folder;
    Bytes padded = load_bytes(gui::dist_path("Headpiece.stu"));
    padded.resize(padded.size() + (size_t(150) << 20), 'x');
    write_bytes(folder.file("padded.stu"), padded);
    padded = Bytes();
    std::string first =
        split_package_of(folder, pattern(1000, 27), "big.bin", nullptr, 0xF0000000u, folder.file("padded.stu"));
    gui::Program program = gui::start_program(first, "", folder.path());
    HWND loading = gui::wait_window_with_control(program.pid, kCaption, kLabel);
    ASSERT_TRUE(loading);
    gui::click(loading, kCancel);
    EXPECT_EQ(gui::wait_exit(program), 0);
    EXPECT_FALSE(gui::find_window_with_control(0, kCaption, kExtract));
}

TEST(HeadpieceWindow, TheBareStubRunByItselfSaysItHoldsNoPackage) {
    gui::Program program = gui::start_program(gui::dist_path("Headpiece.stu"));
    std::string text;
    EXPECT_TRUE(gui::answer_message_box(program.pid, kCaption, IDOK, &text));
    EXPECT_EQ(text, "Cannot find the package data in this file!\nPlease run the first volume of a package!");
    EXPECT_EQ(gui::wait_exit(program), -1);
}

}  // namespace
