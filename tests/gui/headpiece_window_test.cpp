// Headpiece driven as a person would: a package split with the real
// extractor ahead of its first volume, the first volume started as a
// program, its window read, Extract pressed, the boxes answered, the files
// compared byte for byte.
#include <gtest/gtest.h>

#include "gui/gui_driver.h"
#include "package/paths.h"
#include "package/volume_format.h"
#include "platform/display_name.h"
#include "platform/message_box_host_win32.h"
#include "platform/output_place.h"
#include "splitter/settings_model.h"
#include "splitter/split_engine.h"
#include "splitter/split_words.h"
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
                             const std::string &headpiece = "", const char *stored_name = nullptr) {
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
    HeaderFields fields = header_fields_for(settings, image, mask);
    if (stored_name) fields.source_file_name = stored_name;  // a name no splitter of ours stores
    ByteBlock header = build_package_header(fields);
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

// The warning a window shows for a place it cannot write: the path it
// concerns and, where the system refused, the system's words.
std::string place_warning(PlaceProblem problem, const std::string &concerned, DWORD error = 0) {
    char reason[256] = {};
    if (error) system_error_text(error, reason, sizeof reason);
    char text[kPlaceTextSize];
    place_problem_text(problem, concerned.c_str(), reason, text);
    return text;
}

// The system's error when a new file is created at path (none is made there).
DWORD refusal_to_create(const char *path) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    DWORD error = GetLastError();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file), DeleteFileA(path), error = 0;
    return error;
}

// A file held open by this program without sharing: nobody may replace it.
struct LockedFile {
    HANDLE handle;
    explicit LockedFile(const std::string &path)
        : handle(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr)) {}
    ~LockedFile() { CloseHandle(handle); }
};

// Plain user mistakes in the path field are told when Extract is pressed,
// naming the path and why, and the window stays for another path; nothing is
// created or written. A bare file name then goes into the proposed folder.
TEST(HeadpieceWindow, PathsThatCannotBeWrittenAreToldAndTheWindowStays) {
    TempFolder folder;
    Bytes source = pattern(90000, 31);
    std::string first = split_package_of(folder, source, "data.bin");
    const std::string locked_path = folder.file("locked.bin");
    LockedFile locked(locked_path);
    ASSERT_NE(locked.handle, INVALID_HANDLE_VALUE);
    const std::string too_long = join_path(folder.file(std::string(120, 'f')), std::string(150, 'n') + ".bin");
    const std::string missing = join_path(folder.file("a"), "b");
    struct Case {
        std::string typed;
        std::string warning;
    };
    const Case cases[] = {
        {too_long, place_warning(PlaceProblem::TooLong, too_long)},
        {folder.path(), place_warning(PlaceProblem::IsFolder, folder.path())},
        {folder.path() + "\\", place_warning(PlaceProblem::NoFileName, folder.path() + "\\")},
        {join_path(missing, "x.bin"), place_warning(PlaceProblem::FolderMissing, missing)},
        {folder.file("NUL"), place_warning(PlaceProblem::DeviceName, folder.file("NUL"))},
        {folder.file("trailing.bin."), place_warning(PlaceProblem::DroppedEnding, folder.file("trailing.bin."))},
        // /proc takes no new files, whoever asks: a folder that cannot be written.
        {"Z:\\proc\\x.bin", place_warning(PlaceProblem::NotWritable, "Z:\\proc", refusal_to_create("Z:\\proc\\probe.tmp"))},
        {locked_path, place_warning(PlaceProblem::NotReplaceable, locked_path, ERROR_SHARING_VIOLATION)},
    };
    Headpiece headpiece(first);
    ASSERT_TRUE(headpiece.window);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        gui::set_control_text(headpiece.window, kPath, c.typed);
        gui::click(headpiece.window, kExtract);
        EXPECT_EQ(headpiece.answer(), c.warning);
        EXPECT_TRUE(gui::find_window_with_control(headpiece.program.pid, kCaption, kExtract));
    }
    EXPECT_FALSE(gui::file_exists(folder.file(std::string(120, 'f'))));
    EXPECT_FALSE(gui::file_exists(folder.file("a")));

    gui::set_control_text(headpiece.window, kPath, "bare.bin");
    gui::click(headpiece.window, kExtract);
    EXPECT_EQ(headpiece.answer(), "Extraction successful!");
    EXPECT_EQ(gui::wait_exit(headpiece.program), 0);
    EXPECT_TRUE(load_bytes(folder.file("bare.bin")) == source);
}

// ZIP mode: a typed folder over 260 characters is refused whole, never cut
// and created.
TEST(HeadpieceWindow, ZipFolderThatDoesNotFitIsRefused) {
    TempFolder folder;
    std::string first =
        split_package_of(folder, make_zip({{"a.txt", pattern(100, 32)}}), "archive.zip", nullptr, 1u << 24);
    Headpiece headpiece(first);
    ASSERT_TRUE(headpiece.window);
    const std::string typed = folder.file(std::string(140, 'p')) + "\\" + std::string(140, 'q');
    gui::set_control_text(headpiece.window, kPath, typed);
    gui::click(headpiece.window, kExtract);
    EXPECT_EQ(headpiece.answer(), place_warning(PlaceProblem::TooLong, typed));
    EXPECT_FALSE(gui::file_exists(folder.file(std::string(140, 'p'))));
    gui::set_control_text(headpiece.window, kPath, folder.file("out"));
    gui::click(headpiece.window, kExtract);
    EXPECT_EQ(headpiece.answer(), "Extraction successful!");
    EXPECT_EQ(gui::wait_exit(headpiece.program), 0);
    EXPECT_TRUE(load_bytes(join_path(folder.file("out"), "a.txt")) == pattern(100, 32));
}

// Only the final file-name part of a stored name is written under; a name
// with none is a broken first volume.
TEST(HeadpieceWindow, StoredNameIsAFileNameNeverAPath) {
    Bytes source = pattern(50000, 33);
    for (const char *stored : {"..\\..\\x.bin", "C:\\x.bin", "sub\\x.bin"}) {
        SCOPED_TRACE(stored);
        TempFolder package;
        std::string first = split_package_of(package, source, "data.bin", nullptr, 0, "", stored);
        Headpiece headpiece(first);
        ASSERT_TRUE(headpiece.window);
        EXPECT_EQ(gui::control_text(headpiece.window, kPath), package.file("x.bin"));
        gui::click(headpiece.window, kExtract);
        EXPECT_EQ(headpiece.answer(), "Extraction successful!");
        EXPECT_EQ(gui::wait_exit(headpiece.program), 0);
        EXPECT_TRUE(load_bytes(package.file("x.bin")) == source);
        EXPECT_FALSE(gui::file_exists(package.file("sub")));
    }
    TempFolder broken;
    std::string first = split_package_of(broken, source, "data.bin", nullptr, 0, "", "sub\\");
    gui::Program program = gui::start_program(first, "", broken.path());
    std::string text;
    EXPECT_TRUE(gui::answer_message_box(program.pid, kCaption, IDOK, &text));
    EXPECT_EQ(text, "The package header is broken!\nThe source file name stored in it names no file.");
    EXPECT_EQ(gui::wait_exit(program), -1);
}

// ZIP entries Windows would not keep under their names are refused by name,
// with no false question and no fatal end; the entries before them stay.
TEST(HeadpieceWindow, ZipEntryWithADeviceNameIsRefusedByName) {
    TempFolder folder;
    std::string first =
        split_package_of(folder, make_zip({{"a.txt", pattern(100, 34)}, {"CON", pattern(10, 35)}, {"b.txt", {}}}),
                         "archive.zip", nullptr, 1u << 24);
    Headpiece headpiece(first);
    ASSERT_TRUE(headpiece.window);
    gui::set_control_text(headpiece.window, kPath, folder.file("out"));
    gui::click(headpiece.window, kExtract);
    EXPECT_EQ(headpiece.answer(),
              "The entry \"CON\" cannot be unpacked under its name!\nA part of its name is a name Windows keeps for "
              "a device.\nNothing of it was written.");
    EXPECT_EQ(gui::wait_exit(headpiece.program), 0);
    EXPECT_TRUE(load_bytes(join_path(folder.file("out"), "a.txt")) == pattern(100, 34));
    EXPECT_FALSE(gui::file_exists(join_path(folder.file("out"), "b.txt")));
}

// Waits until scripts/screenshots has taken its picture (it makes the marker file).
bool wait_for_picture() {
    char marker[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("MORVANTA_SHOT_MARKER", marker, sizeof marker)) return false;
    bool taken = gui::wait_until([&] { return gui::file_exists(marker); }, 60000);
    DeleteFileA(marker);
    return taken;
}

// Puts a dialog below another, so that a picture shows both whole.
void place_below(HWND dialog, HWND above) {
    RECT r;
    GetWindowRect(above, &r);
    SetWindowPos(dialog, nullptr, r.left, r.bottom + 8, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A file name of 200 characters without a space, ending in ending.
std::string long_name(const std::string &ending) {
    std::string name = "Quarterly_report_of_the_regional_sales_offices_for_the_financial_year_2025_with_all_tables_"
                       "charts_and_the_notes_of_the_auditors_as_sent_to_the_board_for_its_review_and_approval_draft_";
    name.resize(200 - ending.size(), '7');
    return name + ending;
}

// For scripts/screenshots: a 200-character name in the main window, the
// progress window and the file-exists question.
TEST(HeadpieceWindow, DISABLED_HoldLongNamesForScreenshots) {
    TempFolder folder;
    const std::string name = long_name("-end.zip"), entry = long_name("-entry.txt");
    std::string first = split_package_of(folder, make_zip({{entry, pattern(100, 36)}}), name.c_str(), nullptr, 1u << 24);
    const std::string out = folder.file("o");
    CreateDirectoryA(out.c_str(), nullptr);
    ASSERT_TRUE(gui::write_file(join_path(out, entry), "mine"));
    Headpiece headpiece(first);
    ASSERT_TRUE(headpiece.window);
    gui::set_control_text(headpiece.window, kPath, out);
    ASSERT_TRUE(wait_for_picture());
    gui::click(headpiece.window, kExtract);
    HWND question = gui::wait_window(headpiece.program.pid, "File already exists");
    HWND progress = gui::wait_window_with_control(headpiece.program.pid, kCaption, kLabel);
    ASSERT_TRUE(question && progress);
    place_below(question, progress);
    ASSERT_TRUE(wait_for_picture());
    gui::click(question, 1006);  // Cancel
    EXPECT_EQ(headpiece.answer(), "Cancelled!");
}

}  // namespace
