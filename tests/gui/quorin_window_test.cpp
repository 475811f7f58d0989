// Quorin driven as a person would: pick a first volume in the picker that
// opens at start, check the proposed output path, weld, answer the password
// and the boxes, and look at the files on disk.
#include <gtest/gtest.h>

#include "gui/gui_driver.h"
#include "gui/shell_driver.h"
#include "platform/message_box_host_win32.h"
#include "platform/output_place.h"
#include "recovery/recovery_set.h"
#include "tests/welder/weld_support.h"

namespace {

using namespace morvanta::test;
using morvanta::join_path;
using morvanta::PlaceProblem;

const char kPicker[] = "Choose a First Volume of a Package";
const int kFirstVolumeField = 1027, kBrowseFirst = 1028, kOutputField = 1029, kBrowseOutput = 1030;
const int kWeld = 1003, kExit = 1002, kPasswordField = 1017, kOk = 1010, kCancel = 1003, kLabel = 1008;

// Quorin started, its main window found, the picker that opens at start found.
struct Quorin {
    gui::Program program;
    HWND main = nullptr;

    explicit Quorin(const std::string &arguments = "") {
        program = gui::start_program(gui::dist_path("Quorin.exe"), arguments);
        main = gui::wait_window_with_control(program.pid, "Quorin", kWeld);
    }
    ~Quorin() {
        if (program.process) gui::kill_program(program);
    }
    // Picks a file in the picker, which is open (at start) or opened by Browse.
    bool pick_first_volume(const std::string &path, bool open_picker) {
        if (open_picker) gui::click(main, kBrowseFirst);
        HWND picker = gui::wait_window(program.pid, kPicker);
        if (!picker) return false;
        gui::choose_file(picker, path);
        return gui::wait_window_gone(picker);
    }
    // Waits until the loading dialog has filled (or emptied) the first-volume field.
    ::testing::AssertionResult wait_first_volume(const std::string &expected) {
        if (gui::wait_until([&] { return gui::control_text(main, kFirstVolumeField) == expected; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the first-volume field holds \""
                                             << gui::control_text(main, kFirstVolumeField) << "\", not \""
                                             << expected << "\"";
    }
    bool enter_password(const std::string &password) {
        HWND dialog = gui::wait_window(program.pid, "Enter Password");
        if (!dialog) return false;
        gui::set_control_text(dialog, kPasswordField, password);
        gui::click(dialog, kOk);
        return gui::wait_window_gone(dialog);
    }
    std::string answer(int button = IDOK, const char *caption = "Quorin") {
        std::string text;
        EXPECT_TRUE(gui::answer_message_box(program.pid, caption, button, &text)) << "no box " << caption;
        return text;
    }
    int exit() {
        gui::click(main, kExit);
        return gui::wait_exit(program);
    }
};

PackagePlan small_package(const char *source_name) {
    PackagePlan plan;
    plan.source = pattern(20000, 5);
    plan.source_name = source_name;
    plan.chunks = {8000, 8000, 4000};
    plan.first_stub = pattern(2000, 6);
    return plan;
}

bool file_holds(const std::string &path, const Bytes &expected) {
    Bytes bytes;
    return read_bytes(path, &bytes) && bytes == expected;
}

std::wstring widened(const std::string &text) {
    std::wstring out(text.size(), L'\0');
    out.resize(size_t(MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), &out[0], int(out.size()))));
    return out;
}

// A first volume named in fullwidth letters ("ｐａｃｋ - 01.mrv"), whose
// look-alike in the ANSI code page ("pack - 01.mrv") is another package:
// named on the command line, dropped or typed into the picker, it is refused
// with a warning and nothing is loaded.
TEST(QuorinWindow, NamesTheCodePageCannotHoldAreRefused) {
    TempFolder folder;
    const std::string look_alike = write_package(folder, small_package("report.doc"));
    ASSERT_EQ(look_alike, folder.file("pack - 01.mrv"));
    const std::wstring fullwidth = widened(folder.path()) + L"\\\xFF50\xFF41\xFF43\xFF4B - 01.mrv";
    const std::string refusal = "The path of this file holds characters that Windows cannot pass on to Quorin!\n"
                                "Please rename the file or its folder, using only letters of your system's language!";

    std::wstring line = L"\"" + widened(gui::dist_path("Quorin.exe")) + L"\" \"" + fullwidth + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    ASSERT_TRUE(CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    CloseHandle(info.hThread);
    gui::Program program;
    program.process = info.hProcess;
    program.pid = info.dwProcessId;
    std::string text;
    EXPECT_TRUE(gui::answer_message_box(program.pid, "Quorin", IDOK, &text));
    EXPECT_EQ(text, refusal);
    // The picker opens instead, as without an argument.
    HWND picker = gui::wait_window(program.pid, kPicker);
    ASSERT_TRUE(picker);
    gui::click(picker, IDCANCEL);
    ASSERT_TRUE(gui::wait_window_gone(picker));
    HWND main = gui::wait_window_with_control(program.pid, "Quorin", kWeld);
    ASSERT_TRUE(main);
    EXPECT_EQ(gui::control_text(main, kFirstVolumeField), "");
    EXPECT_EQ(gui::control_text(main, kOutputField), "");

    // Dropped: the same warning, and the window stays empty.
    ASSERT_TRUE(gui::drop_wide_file(main, fullwidth));
    EXPECT_TRUE(gui::answer_message_box(program.pid, "Quorin", IDOK, &text));
    EXPECT_EQ(text, refusal);
    EXPECT_EQ(gui::control_text(main, kFirstVolumeField), "");
    // Typed into the picker: the warning at OK, and the picker stays for another name.
    gui::click(main, kBrowseFirst);
    picker = gui::wait_window(program.pid, kPicker);
    ASSERT_TRUE(picker);
    SendMessageW(GetDlgItem(picker, 1148), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(fullwidth.c_str()));
    PostMessageA(picker, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_TRUE(gui::answer_message_box(program.pid, "Quorin", IDOK, &text));
    EXPECT_EQ(text, refusal);
    EXPECT_TRUE(IsWindowVisible(picker));
    gui::click(picker, IDCANCEL);
    ASSERT_TRUE(gui::wait_window_gone(picker));
    EXPECT_EQ(gui::control_text(main, kFirstVolumeField), "");
    // A name the code page holds, dropped the same way, loads.
    ASSERT_TRUE(gui::drop_wide_file(main, widened(look_alike)));
    EXPECT_TRUE(gui::wait_until([&] { return gui::control_text(main, kFirstVolumeField) == look_alike; }));
    gui::click(main, kExit);
    EXPECT_EQ(gui::wait_exit(program), 0);
}

TEST(QuorinWindow, CancelledPickerLeavesAnEmptyWindow) {
    Quorin quorin;
    ASSERT_TRUE(quorin.main);
    HWND picker = gui::wait_window(quorin.program.pid, kPicker);
    ASSERT_TRUE(picker);
    gui::click(picker, IDCANCEL);
    ASSERT_TRUE(gui::wait_window_gone(picker));
    EXPECT_EQ(gui::control_text(quorin.main, kFirstVolumeField), "");
    EXPECT_EQ(gui::control_text(quorin.main, kOutputField), "");
    gui::click(quorin.main, kWeld);
    EXPECT_EQ(quorin.answer(), "Please specify a first volume of a package to weld!");
    EXPECT_EQ(quorin.exit(), 0);
}

TEST(QuorinWindow, PickerProposesTheOutputAndRefusesNonVolumes) {
    TempFolder folder, elsewhere;
    std::string report = write_package(folder, small_package("report.doc"));
    Quorin quorin;
    ASSERT_TRUE(quorin.main);

    // The picker is open at start; a first volume proposes its folder and source name.
    ASSERT_TRUE(quorin.pick_first_volume(report, false));
    ASSERT_TRUE(quorin.wait_first_volume(report));
    EXPECT_EQ(gui::control_text(quorin.main, kOutputField), folder.file("report.doc"));

    // Another first volume keeps the output folder and takes the new source name.
    TempFolder second;
    PackagePlan notes = small_package("notes.txt");
    notes.names = {"notes.exe", "notes - 2.mrv", "notes - 3.mrv"};
    std::string notes_first = write_package(second, notes);
    gui::set_control_text(quorin.main, kOutputField, elsewhere.file("old.bin"));
    ASSERT_TRUE(quorin.pick_first_volume(notes_first, true));
    ASSERT_TRUE(quorin.wait_first_volume(notes_first));
    EXPECT_EQ(gui::control_text(quorin.main, kOutputField), elsewhere.file("notes.txt"));

    // The output picker puts its choice into the field.
    gui::click(quorin.main, kBrowseOutput);
    HWND save = gui::wait_window(quorin.program.pid, "Weld as");
    ASSERT_TRUE(save);
    gui::choose_file(save, elsewhere.file("chosen.txt"));
    EXPECT_TRUE(gui::wait_until([&] { return gui::control_text(quorin.main, kOutputField) == elsewhere.file("chosen.txt"); }));

    // A file that is no volume: the loader says so and the field is emptied.
    ASSERT_TRUE(write_bytes(folder.file("letter.txt"), bytes_of("Dear reader, this is no volume.")));
    ASSERT_TRUE(quorin.pick_first_volume(folder.file("letter.txt"), true));
    EXPECT_EQ(quorin.answer(), "The file doesn't seem to be a Morvanta package volume!\nPlease choose another file!");
    EXPECT_TRUE(quorin.wait_first_volume(""));
    EXPECT_EQ(quorin.exit(), 0);
}

TEST(QuorinWindow, EveryWeldOfAnEncryptedPackageAsksThePassword) {
    TempFolder folder;
    PackagePlan plan = small_package("secret.bin");
    plan.password = "open sesame";
    std::string first = write_package(folder, plan);
    Quorin quorin;
    ASSERT_TRUE(quorin.main);
    ASSERT_TRUE(quorin.pick_first_volume(first, false));
    ASSERT_TRUE(quorin.wait_first_volume(first));
    std::string output = folder.file("secret.bin");

    gui::click(quorin.main, kWeld);
    ASSERT_TRUE(quorin.enter_password("open sesame"));
    EXPECT_EQ(quorin.answer(), "Welding successful!");
    EXPECT_TRUE(file_holds(output, plan.source));

    // The second weld reads the first volume again and asks again.
    gui::click(quorin.main, kWeld);
    ASSERT_TRUE(quorin.enter_password("open sesame"));
    EXPECT_EQ(quorin.answer(IDOK, "File already exists"), "The file \"secret.bin\" already exists.\nOverwrite it?");
    EXPECT_EQ(quorin.answer(), "Welding successful!");
    EXPECT_TRUE(file_holds(output, plan.source));

    // A wrong password: the CRC message, and the file it was to replace stays
    // as it was, with no temporary file beside it.
    gui::click(quorin.main, kWeld);
    ASSERT_TRUE(quorin.enter_password("open sesame!"));
    EXPECT_EQ(quorin.answer(IDOK, "File already exists"), "The file \"secret.bin\" already exists.\nOverwrite it?");
    EXPECT_EQ(quorin.answer(),
              "CRC check failed!\nEither the password you have entered is wrong or the package is broken!");
    EXPECT_TRUE(file_holds(output, plan.source));
    EXPECT_TRUE(temporaries_under(folder.path()).empty());
    EXPECT_EQ(quorin.exit(), 0);
}

TEST(QuorinWindow, HandTypedOutputPathIsUsedUnchanged) {
    TempFolder folder;
    PackagePlan plan = small_package("report.doc");
    std::string first = write_package(folder, plan);
    Quorin quorin;
    ASSERT_TRUE(quorin.main);
    ASSERT_TRUE(quorin.pick_first_volume(first, false));
    ASSERT_TRUE(quorin.wait_first_volume(first));

    std::string typed = join_path(folder.file("new folder"), "Typed Name.dat");
    gui::set_control_text(quorin.main, kOutputField, typed);
    gui::click(quorin.main, kWeld);
    EXPECT_EQ(quorin.answer(), "Welding successful!");
    EXPECT_TRUE(file_holds(typed, plan.source));
    EXPECT_EQ(quorin.exit(), 0);
}

TEST(QuorinWindow, CancelDuringAWeldLeavesNoOutput) {
    // Large enough that the weld is still reading volumes when Cancel is pressed.
    TempFolder folder;
    PackagePlan plan;
    plan.source = pattern(size_t(120) << 20, 9);
    plan.chunks.assign(120, 1u << 20);
    std::string first = write_package(folder, plan);
    plan.source.clear();
    Quorin quorin;
    ASSERT_TRUE(quorin.main);
    ASSERT_TRUE(quorin.pick_first_volume(first, false));
    ASSERT_TRUE(quorin.wait_first_volume(first));

    gui::click(quorin.main, kWeld);
    HWND weld = gui::wait_window_with_control(quorin.program.pid, "Quorin", kLabel);
    ASSERT_TRUE(weld);
    EXPECT_EQ(gui::control_text(weld, kLabel), "Extracting \"report.doc\". Please wait...");
    gui::click(weld, kCancel);
    EXPECT_EQ(quorin.answer(), "Cancelled!");
    EXPECT_FALSE(exists(folder.file("report.doc")));
    EXPECT_EQ(quorin.exit(), 0);
}

// "Open with" and "Send To": a first volume named on the command line is
// loaded at start instead of the picker opening; one that is no volume leaves
// the window empty, as the picker's choice would.
TEST(QuorinWindow, StartsWithTheFirstVolumeOfItsCommandLine) {
    TempFolder folder;
    PackagePlan plan = small_package("report.doc");
    plan.names = {"my report.exe", "my report - 2.mrv", "my report - 3.mrv"};
    std::string first = write_package(folder, plan);
    {
        Quorin quorin("\"" + first + "\"");
        ASSERT_TRUE(quorin.main);
        ASSERT_TRUE(quorin.wait_first_volume(first));
        EXPECT_EQ(gui::control_text(quorin.main, kOutputField), folder.file("report.doc"));
        EXPECT_FALSE(gui::find_window(quorin.program.pid, kPicker));
        gui::click(quorin.main, kWeld);
        EXPECT_EQ(quorin.answer(), "Welding successful!");
        EXPECT_TRUE(file_holds(folder.file("report.doc"), plan.source));
        EXPECT_EQ(quorin.exit(), 0);
    }
    const std::string not_a_volume = folder.file("notes.txt");
    ASSERT_TRUE(write_bytes(not_a_volume, pattern(100, 1)));
    Quorin quorin(not_a_volume);
    ASSERT_TRUE(quorin.main);
    EXPECT_EQ(quorin.answer(), "The file doesn't seem to be a Morvanta package volume!\nPlease choose another file!");
    ASSERT_TRUE(quorin.wait_first_volume(""));
    EXPECT_FALSE(gui::find_window(quorin.program.pid, kPicker));
    EXPECT_EQ(quorin.exit(), 0);
}

// A first volume dropped on the window is loaded as if picked.
TEST(QuorinWindow, DroppedFirstVolumeIsLoaded) {
    TempFolder folder;
    std::string first = write_package(folder, small_package("report.doc"));
    Quorin quorin;
    ASSERT_TRUE(quorin.main);
    HWND picker = gui::wait_window(quorin.program.pid, kPicker);
    ASSERT_TRUE(picker);
    gui::click(picker, IDCANCEL);
    ASSERT_TRUE(gui::wait_window_gone(picker));
    ASSERT_TRUE(gui::drop_file(quorin.main, first));
    ASSERT_TRUE(quorin.wait_first_volume(first));
    EXPECT_EQ(gui::control_text(quorin.main, kOutputField), folder.file("report.doc"));
    EXPECT_EQ(quorin.exit(), 0);
}

// The warning Quorin shows for an output it cannot write: the path it
// concerns and, where the system refused, the system's words.
std::string place_warning(PlaceProblem problem, const std::string &concerned, DWORD error = 0) {
    char reason[256] = {};
    if (error) morvanta::system_error_text(error, reason, sizeof reason);
    char text[morvanta::kPlaceTextSize];
    morvanta::place_problem_text(problem, concerned.c_str(), reason, text);
    return text;
}

// The system's error when a new file is created at path (none is made there).
DWORD refusal_to_create(const char *path) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    DWORD error = GetLastError();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file), DeleteFileA(path), error = 0;
    return error;
}

// Plain user mistakes in the output field are told when Weld is pressed,
// naming the path and why, and the window stays; nothing is created. A bare
// file name goes into the proposed folder.
TEST(QuorinWindow, OutputsThatCannotBeWrittenAreToldAndTheWindowStays) {
    TempFolder folder;
    PackagePlan plan = small_package("report.doc");
    std::string first = write_package(folder, plan);
    const std::string locked_path = folder.file("locked.bin");
    HANDLE locked = CreateFileA(locked_path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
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
        {folder.file("com1.txt"), place_warning(PlaceProblem::DeviceName, folder.file("com1.txt"))},
        {"Z:\\proc\\x.bin", place_warning(PlaceProblem::NotWritable, "Z:\\proc", refusal_to_create("Z:\\proc\\probe.tmp"))},
        {locked_path, place_warning(PlaceProblem::NotReplaceable, locked_path, ERROR_SHARING_VIOLATION)},
    };
    Quorin quorin;
    ASSERT_TRUE(quorin.main);
    ASSERT_TRUE(quorin.pick_first_volume(first, false));
    ASSERT_TRUE(quorin.wait_first_volume(first));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        gui::set_control_text(quorin.main, kOutputField, c.typed);
        gui::click(quorin.main, kWeld);
        EXPECT_EQ(quorin.answer(), c.warning);
    }
    CloseHandle(locked);
    EXPECT_FALSE(exists(folder.file(std::string(120, 'f'))));
    EXPECT_FALSE(exists(folder.file("a")));

    gui::set_control_text(quorin.main, kOutputField, "bare.doc");
    gui::click(quorin.main, kWeld);
    EXPECT_EQ(quorin.answer(), "Welding successful!");
    EXPECT_TRUE(file_holds(folder.file("bare.doc"), plan.source));
    EXPECT_EQ(quorin.exit(), 0);
}

// Only the final file-name part of a stored name is proposed and written
// under; a name with none is a broken first volume, told by the loader.
TEST(QuorinWindow, StoredNameIsAFileNameNeverAPath) {
    for (const char *stored : {"..\\..\\x.bin", "C:\\x.bin", "sub\\x.bin"}) {
        SCOPED_TRACE(stored);
        TempFolder folder;
        PackagePlan plan = small_package(stored);
        std::string first = write_package(folder, plan);
        Quorin quorin("\"" + first + "\"");
        ASSERT_TRUE(quorin.main);
        ASSERT_TRUE(quorin.wait_first_volume(first));
        EXPECT_EQ(gui::control_text(quorin.main, kOutputField), folder.file("x.bin"));
        gui::click(quorin.main, kWeld);
        EXPECT_EQ(quorin.answer(), "Welding successful!");
        EXPECT_TRUE(file_holds(folder.file("x.bin"), plan.source));
        EXPECT_FALSE(exists(folder.file("sub")));
        EXPECT_EQ(quorin.exit(), 0);
    }
    TempFolder folder;
    std::string first = write_package(folder, small_package("sub\\"));
    Quorin quorin("\"" + first + "\"");
    ASSERT_TRUE(quorin.main);
    EXPECT_EQ(quorin.answer(), "The volume \"pack - 01.mrv\" is broken!\nThe source file name stored in its header "
                               "names no file.\nProbably the splitted package is unusable!");
    ASSERT_TRUE(quorin.wait_first_volume(""));
    EXPECT_EQ(quorin.exit(), 0);
}

// A volume swapped for the same volume of another package of the same size
// passes its own checksum; the recovery set beside the first volume shows
// it, the box names it, and nothing is written.
TEST(QuorinWindow, SwappedVolumeIsCaughtByTheRecoverySet) {
    TempFolder folder, other;
    PackagePlan plan = small_package("report.doc");
    std::string first = write_package(folder, plan);
    morvanta::CreateRequest request;
    request.folder = folder.path();
    for (size_t i = 0; i < 3; ++i) request.names.push_back(volume_name(plan, i));
    request.base_name = "pack";
    request.percent = 30;
    ASSERT_EQ(morvanta::create_recovery_files(request).error, morvanta::RecoveryError::None);
    PackagePlan another = small_package("report.doc");
    another.source = pattern(20000, 77);
    write_package(other, another);
    ASSERT_TRUE(write_bytes(folder.file(volume_name(plan, 2)), load_bytes(other.file(volume_name(plan, 2)))));

    Quorin quorin("\"" + first + "\"");
    ASSERT_TRUE(quorin.main);
    ASSERT_TRUE(quorin.wait_first_volume(first));
    gui::click(quorin.main, kWeld);
    EXPECT_EQ(quorin.answer(), "The volume \"" + volume_name(plan, 2) +
                                   "\" differs from its description in the recovery files!\nIt is of another package, "
                                   "or it was changed. Nothing was written.");
    EXPECT_FALSE(exists(folder.file("report.doc")));
    EXPECT_EQ(quorin.exit(), 0);
}

// A file name of 200 characters without a space, ending in ending.
std::string long_name(const std::string &ending) {
    std::string name = "Quarterly_report_of_the_regional_sales_offices_for_the_financial_year_2025_with_all_tables_"
                       "charts_and_the_notes_of_the_auditors_as_sent_to_the_board_for_its_review_and_approval_draft_";
    name.resize(200 - ending.size(), '7');
    return name + ending;
}

// For scripts/screenshots: a 200-character name in the main window, the weld
// dialog and its overwrite question.
TEST(QuorinWindow, DISABLED_HoldLongNamesForScreenshots) {
    char marker[MAX_PATH] = {};
    ASSERT_TRUE(GetEnvironmentVariableA("MORVANTA_SHOT_MARKER", marker, sizeof marker));
    auto wait_for_picture = [&] {
        bool taken = gui::wait_until([&] { return gui::file_exists(marker); }, 60000);
        DeleteFileA(marker);
        return taken;
    };
    TempFolder folder;
    const std::string name = long_name("-end.doc");
    PackagePlan plan = small_package(name.c_str());
    std::string first = write_package(folder, plan);
    ASSERT_TRUE(write_bytes(folder.file(name), bytes_of("mine")));
    Quorin quorin("\"" + first + "\"");
    ASSERT_TRUE(quorin.main);
    ASSERT_TRUE(quorin.wait_first_volume(first));
    ASSERT_TRUE(wait_for_picture());
    gui::click(quorin.main, kWeld);
    HWND question = gui::wait_window(quorin.program.pid, "File already exists");
    HWND weld = gui::wait_window_with_control(quorin.program.pid, "Quorin", kLabel);
    ASSERT_TRUE(question && weld);
    RECT r;
    GetWindowRect(weld, &r);
    SetWindowPos(question, nullptr, 8, r.bottom + 8, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(wait_for_picture());
    gui::click(question, IDCANCEL);
    EXPECT_EQ(quorin.answer(), "Cancelled!");
    EXPECT_EQ(quorin.exit(), 0);
}

}  // namespace
