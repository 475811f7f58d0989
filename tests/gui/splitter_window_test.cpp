// Morvanta's main window driven as a person would: the file dialog at start,
// the fields, ticks, pop-up menus and previews, the checks of Split and their
// messages, Reset, the settings kept between runs, and a whole split whose
// volumes weld back and extract.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "gui/gui_driver.h"
#include "gui/shell_driver.h"
#include "package/volume_format.h"
#include "splitter/resource_ids.h"
#include "welder/weld_engine.h"

namespace {

const char kKey[] = "Software\\Morvanta";
const char kPicker[] = "Choose a File to Split";
const char kNoPreview[] = "[No preview]";

void clear_stored_settings() {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey);
}

void store_text(const char *name, const std::string &text) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, kKey, &key), ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.data()), DWORD(text.size()));
    RegCloseKey(key);
}

void store_number(const char *name, DWORD value) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, kKey, &key), ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof value);
    RegCloseKey(key);
}

DWORD stored_number(const char *name) {
    DWORD value = 0, size = sizeof value;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0xFFFFFFFF;
    RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE *>(&value), &size);
    RegCloseKey(key);
    return value;
}

// Morvanta started from the dist folder; its main window once the file dialog
// that opens at start has been answered.
class SplitterWindow : public ::testing::Test {
protected:
    SplitterWindow() : folder(gui::fresh_temp_folder("splitter-window")) {}
    ~SplitterWindow() override {
        if (program.process) gui::kill_program(program);
    }

    // Starts the program; picks source (or cancels the dialog when empty).
    void start(const std::string &source = "") {
        program = gui::start_program(gui::dist_path("Morvanta.exe"));
        HWND picker = gui::wait_window(program.pid, kPicker);
        ASSERT_TRUE(picker) << "no file dialog at start";
        EXPECT_FALSE(gui::find_window_with_control(program.pid, "Morvanta", IDC_SPLIT)) << "window shown before it";
        if (source.empty())
            gui::click(picker, IDCANCEL);
        else
            gui::choose_file(picker, source);
        main = gui::wait_window_with_control(program.pid, "Morvanta", IDC_SPLIT);
        ASSERT_TRUE(main);
    }
    void pick_source(const std::string &path) {
        gui::click(main, IDC_BROWSE_SOURCE);
        HWND picker = gui::wait_window(program.pid, kPicker);
        ASSERT_TRUE(picker);
        gui::choose_file(picker, path);
        ASSERT_TRUE(gui::wait_window_gone(picker));
        settle();
    }
    // Posted messages of one thread are handled in order: once a marker
    // posted after them shows, they are done. The marker is the password
    // field's length limit, which nothing else reads.
    void settle() {
        static WPARAM marker = 100000;
        ++marker;
        PostMessageA(GetDlgItem(main, IDC_PASSWORD), EM_SETLIMITTEXT, marker, 0);
        ASSERT_TRUE(gui::wait_until(
            [&] { return SendDlgItemMessageA(main, IDC_PASSWORD, EM_GETLIMITTEXT, 0, 0) == LRESULT(marker); }));
    }
    std::string text(int id) { return gui::control_text(main, id); }
    void type(int id, const std::string &value) {
        gui::set_control_text(main, id, value);
        gui::leave_field(main, id);
        settle();
    }
    void tick(int id) {
        gui::click_box(main, id);
        settle();
    }
    void press(int id) {
        gui::click(main, id);
        settle();
    }
    // Opens the pop-up menu of a "*" button and types the access keys.
    void menu(int button, const char *keys) {
        gui::click(main, button);
        HWND popup = gui::wait_popup_menu(program.pid);
        ASSERT_TRUE(popup) << "no menu for " << button;
        for (const char *k = keys; *k; ++k) {
            if (*k == 27)
                gui::press_key(popup, VK_ESCAPE);
            else
                gui::type_char(popup, *k);
        }
        ASSERT_TRUE(gui::wait_window_gone(popup));
        settle();
    }
    std::string answer(int button = IDOK) {
        std::string text;
        EXPECT_TRUE(gui::answer_message_box(program.pid, "Morvanta", button, &text)) << "no box";
        return text;
    }
    int exit_program() {
        gui::click(main, IDC_EXIT);
        return gui::wait_exit(program);
    }
    std::string file(const char *name, size_t size) {
        std::string path = folder + "\\" + name;
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 7 + i / 251) & 0xFF);
        gui::write_file(path, bytes);
        return path;
    }

    std::string folder;
    gui::Program program;
    HWND main = nullptr;
};

TEST_F(SplitterWindow, StartsWithTheFileDialogAndKeepsSettingsBetweenRuns) {
    clear_stored_settings();
    start();
    EXPECT_EQ(text(IDC_SOURCE_FILE), "");
    EXPECT_EQ(text(IDC_EXTRACT_PATH_PREVIEW), kNoPreview);
    EXPECT_EQ(text(IDC_FIRST_PREVIEW), kNoPreview);
    EXPECT_EQ(text(IDC_SECOND_PREVIEW), kNoPreview);
    EXPECT_EQ(text(IDC_VOLUME_SIZE), "1457664");
    EXPECT_TRUE(gui::box_ticked(main, IDC_FIRST_EXECUTABLE));
    EXPECT_EQ(text(IDC_FIRST_EXTENSION), "exe");
    EXPECT_FALSE(gui::control_enabled(main, IDC_FIRST_EXTENSION));

    // The size presets and the recommended size.
    menu(IDC_VOLUME_SIZE_MENU, "f");
    EXPECT_EQ(text(IDC_VOLUME_SIZE), "1213952");
    tick(IDC_RECOMMENDED_SIZE);
    EXPECT_EQ(text(IDC_VOLUME_SIZE), "33554432");
    EXPECT_FALSE(gui::control_enabled(main, IDC_VOLUME_SIZE));
    tick(IDC_RECOMMENDED_SIZE);
    EXPECT_EQ(text(IDC_VOLUME_SIZE), "1213952");
    EXPECT_TRUE(gui::control_enabled(main, IDC_VOLUME_SIZE));
    type(IDC_VOLUME_SIZE, "33554432");
    EXPECT_TRUE(gui::box_ticked(main, IDC_RECOMMENDED_SIZE));
    EXPECT_FALSE(gui::control_enabled(main, IDC_VOLUME_SIZE));
    type(IDC_FIRST_RULE, "vol*d3");
    ASSERT_EQ(exit_program(), 0);
    EXPECT_EQ(stored_number("maxVolumeSize"), 33554432u);

    // The next run loads them; clearing a size loaded as 32 MiB gives the floppy size.
    start();
    EXPECT_EQ(text(IDC_FIRST_RULE), "vol*d3");
    EXPECT_TRUE(gui::box_ticked(main, IDC_RECOMMENDED_SIZE));
    tick(IDC_RECOMMENDED_SIZE);
    EXPECT_EQ(text(IDC_VOLUME_SIZE), "1457664");
    gui::press_key(main, VK_ESCAPE);  // Escape saves and ends as Exit does
    EXPECT_EQ(gui::wait_exit(program), 0);
    EXPECT_EQ(stored_number("maxVolumeSize"), 1457664u);
}

TEST_F(SplitterWindow, SourceFileFieldsTicksMenusAndPreviews) {
    clear_stored_settings();
    store_text("firstCusStubFilename", folder + "\\plainstub");
    const std::string report = file("report.txt", 10), archive = file("ARCHIVE.ZIP", 10);
    start(report);
    EXPECT_EQ(text(IDC_SOURCE_FILE), report);
    EXPECT_EQ(text(IDC_OUTPUT_FOLDER), folder);
    EXPECT_EQ(text(IDC_FIRST_PREVIEW), "report - 01.exe");
    EXPECT_EQ(text(IDC_SECOND_PREVIEW), "report - 02.exe");
    EXPECT_FALSE(gui::control_enabled(main, IDC_AUTO_EXTRACT));

    // A second source keeps the output folder and empties the package name.
    type(IDC_PACKAGE_NAME, "Annual");
    gui::set_control_text(main, IDC_OUTPUT_FOLDER, "C:\\elsewhere");
    pick_source(archive);
    EXPECT_EQ(text(IDC_OUTPUT_FOLDER), "C:\\elsewhere");
    EXPECT_EQ(text(IDC_PACKAGE_NAME), "");
    EXPECT_TRUE(gui::control_enabled(main, IDC_AUTO_EXTRACT));

    // Bare first volume: no auto extract, its own extension back in the field.
    tick(IDC_FIRST_EXECUTABLE);
    EXPECT_FALSE(gui::control_enabled(main, IDC_AUTO_EXTRACT));
    EXPECT_TRUE(gui::control_enabled(main, IDC_FIRST_EXTENSION));
    EXPECT_EQ(text(IDC_FIRST_EXTENSION), "mrv");
    EXPECT_EQ(text(IDC_FIRST_PREVIEW), "ARCHIVE - 01.mrv");
    // Custom stub without an extension: the name ends in a dot.
    tick(IDC_FIRST_CUSTOM);
    EXPECT_EQ(text(IDC_FIRST_PREVIEW), "ARCHIVE - 01.");
    tick(IDC_FIRST_EXECUTABLE);
    EXPECT_FALSE(gui::box_ticked(main, IDC_FIRST_CUSTOM));
    EXPECT_EQ(text(IDC_FIRST_EXTENSION), "exe");
    EXPECT_TRUE(gui::control_enabled(main, IDC_AUTO_EXTRACT));
    tick(IDC_NEXT_CUSTOM);
    EXPECT_FALSE(gui::box_ticked(main, IDC_NEXT_EXECUTABLE));
    EXPECT_EQ(text(IDC_SECOND_PREVIEW), "ARCHIVE - 02.zip");

    // The naming menu: it opens at the button's top-right corner; items append; Escape changes nothing.
    gui::click(main, IDC_FIRST_RULE_MENU);
    HWND popup = gui::wait_popup_menu(program.pid);
    ASSERT_TRUE(popup);
    RECT button, opened;
    GetWindowRect(GetDlgItem(main, IDC_FIRST_RULE_MENU), &button);
    GetWindowRect(popup, &opened);
    EXPECT_EQ(opened.left, button.right);
    EXPECT_EQ(opened.top, button.top);
    gui::type_char(popup, 'p');
    ASSERT_TRUE(gui::wait_window_gone(popup));
    settle();
    EXPECT_EQ(text(IDC_FIRST_RULE), "*n - *d2*a");
    menu(IDC_FIRST_RULE_MENU, "dw");
    EXPECT_EQ(text(IDC_FIRST_RULE), "*n - *d2*a*d0");
    menu(IDC_FIRST_RULE_MENU, "\x1b");
    EXPECT_EQ(text(IDC_FIRST_RULE), "*n - *d2*a*d0");
    menu(IDC_EXTRACT_PATH_MENU, "c");
    EXPECT_EQ(text(IDC_EXTRACT_PATH), "*A");
    type(IDC_PACKAGE_NAME, "Pkg");
    EXPECT_EQ(text(IDC_EXTRACT_PATH_PREVIEW), "PKG");
    EXPECT_EQ(text(IDC_FIRST_PREVIEW), "ARCHIVE - 01Pkg1.exe");
    EXPECT_EQ(exit_program(), 0);
}

TEST_F(SplitterWindow, SplitChecksInTheirOrderAndReset) {
    clear_stored_settings();
    store_text("leftsideImagePath", folder + "\\missing.bmp");
    start();
    // The picture comes before the missing source file.
    press(IDC_SPLIT);
    EXPECT_EQ(answer(), "Cannot open the leftside image file!");
    ASSERT_EQ(exit_program(), 0);

    clear_stored_settings();
    start();
    press(IDC_SPLIT);
    EXPECT_EQ(answer(), "Please specify a file to split!");
    pick_source(file("report.txt", 5000));
    gui::set_control_text(main, IDC_OUTPUT_FOLDER, "");
    press(IDC_SPLIT);
    EXPECT_EQ(answer(), "Please specify an output folder!");
    gui::set_control_text(main, IDC_OUTPUT_FOLDER, folder);
    type(IDC_FIRST_RULE, "");
    press(IDC_SPLIT);
    EXPECT_EQ(answer(), "Please specify a first volume naming rule!");
    type(IDC_FIRST_RULE, "*n first");
    type(IDC_NEXT_RULE, "");
    press(IDC_SPLIT);
    EXPECT_EQ(answer(), "Please specify an every next volume naming rule!");
    type(IDC_NEXT_RULE, "*n - *d2");
    tick(IDC_ENCRYPT);
    press(IDC_SPLIT);
    EXPECT_EQ(answer(IDCANCEL), "Package name is not specified!\nAre you sure to continue?");
    press(IDC_SPLIT);
    EXPECT_EQ(answer(IDOK), "Package name is not specified!\nAre you sure to continue?");
    EXPECT_EQ(answer(), "Please enter a password for encryption!");
    tick(IDC_ENCRYPT);

    // Result code 8: bare volumes need the name's length + 2347 bytes at least.
    tick(IDC_FIRST_EXECUTABLE);
    tick(IDC_NEXT_EXECUTABLE);
    type(IDC_VOLUME_SIZE, "2000");
    press(IDC_SPLIT);
    EXPECT_EQ(answer(), "Maximum volume size must be not lesser than 2357 bytes.\nIt will be automatically increased.");
    settle();
    EXPECT_EQ(text(IDC_VOLUME_SIZE), "2357");

    // Reset: Cancel changes nothing; OK puts the screen back, the source and name stay.
    type(IDC_PACKAGE_NAME, "Annual");
    press(IDC_RESET);
    EXPECT_EQ(answer(IDCANCEL),
              "This will reset all the settings on this screen to their default values.\nDo you want to countinue?");
    EXPECT_EQ(text(IDC_FIRST_RULE), "*n first");
    press(IDC_RESET);
    answer(IDOK);
    settle();
    EXPECT_EQ(text(IDC_FIRST_RULE), "*n - *d2");
    EXPECT_EQ(text(IDC_VOLUME_SIZE), "1457664");
    EXPECT_TRUE(gui::box_ticked(main, IDC_FIRST_EXECUTABLE));
    EXPECT_EQ(text(IDC_PACKAGE_NAME), "Annual");
    EXPECT_EQ(text(IDC_OUTPUT_FOLDER), folder);
    EXPECT_EQ(exit_program(), 0);
}

// A whole split from the window; the volumes weld back byte for byte. The
// auto-extract flag stays ticked, for a source that is no ZIP file the header
// holds 0.
TEST_F(SplitterWindow, SplitsIntoAnExecutablePackageThatWeldsBack) {
    clear_stored_settings();
    store_number("extractZip", 1);
    std::string source_bytes;
    const std::string source = file("data.bin", 250000);
    gui::read_file(source, &source_bytes);
    start(source);
    EXPECT_TRUE(gui::box_ticked(main, IDC_AUTO_EXTRACT));
    EXPECT_FALSE(gui::control_enabled(main, IDC_AUTO_EXTRACT));
    type(IDC_PACKAGE_NAME, "Pkg");
    type(IDC_VOLUME_SIZE, "150000");
    press(IDC_SPLIT);
    EXPECT_EQ(answer(), "Done successfully!");
    settle();
    EXPECT_TRUE(gui::box_ticked(main, IDC_AUTO_EXTRACT));

    const std::string first = folder + "\\data - 01.exe";
    std::string first_bytes;
    ASSERT_TRUE(gui::read_file(first, &first_bytes));
    EXPECT_EQ(first_bytes.size(), 150000u);
    morvanta::PackageHeader parsed;
    ASSERT_EQ(morvanta::parse_first_volume(reinterpret_cast<const uint8_t *>(first_bytes.data()),
                                           uint32_t(first_bytes.size()), morvanta::HeaderDetail::All, &parsed),
              morvanta::ParseResult::Ok);
    EXPECT_EQ(parsed.auto_extract, 0u);
    EXPECT_GE(parsed.volume_count, 2u);
    EXPECT_STREQ(parsed.package_name, "Pkg");
    morvanta::free_package_header(&parsed);
    ASSERT_EQ(exit_program(), 0);
    EXPECT_EQ(stored_number("extractZip"), 1u);

    morvanta::WeldState state;
    state.first_volume_path = first;
    state.output_path = folder + "\\welded.bin";
    ASSERT_TRUE(morvanta::load_first_volume(&state));
    EXPECT_EQ(morvanta::weld_package(&state, nullptr), morvanta::WeldResult::Done);
    std::string welded_bytes;
    ASSERT_TRUE(gui::read_file(state.output_path, &welded_bytes));
    EXPECT_TRUE(welded_bytes == source_bytes);

    // Running the first volume extracts it.
    const std::string extracted = folder + "\\extracted.bin";
    gui::Program extractor = gui::start_program(first, "", folder);
    HWND window = gui::wait_window_with_control(extractor.pid, "Morvanta Extractor", 1002, 30000);
    ASSERT_TRUE(window);
    gui::set_control_text(window, 1004, extracted);
    gui::click(window, 1002);
    std::string result;
    EXPECT_TRUE(gui::answer_message_box(extractor.pid, "Morvanta Extractor", IDOK, &result, 30000));
    EXPECT_EQ(result, "Extraction successful!");
    EXPECT_EQ(gui::wait_exit(extractor, 30000), 0);
    std::string extracted_bytes;
    ASSERT_TRUE(gui::read_file(extracted, &extracted_bytes));
    EXPECT_TRUE(extracted_bytes == source_bytes);
}

// Rules that give two volumes one name: the split is refused before any
// volume is written, with a warning, and the window stays for another rule.
TEST_F(SplitterWindow, RulesGivingTwoVolumesOneNameAreRefusedBeforeWriting) {
    clear_stored_settings();
    const std::string source = file("data.bin", 400000);
    start(source);
    type(IDC_PACKAGE_NAME, "Pkg");
    type(IDC_VOLUME_SIZE, "150000");
    type(IDC_NEXT_RULE, "*n part");
    press(IDC_SPLIT);
    EXPECT_EQ(answer(), "The naming rules give more than one volume the name \"data part.exe\"!\n"
                        "Please choose naming rules that number the volumes!");
    settle();
    EXPECT_TRUE(IsWindow(main));
    EXPECT_FALSE(gui::file_exists(folder + "\\data - 01.exe"));
    EXPECT_FALSE(gui::file_exists(folder + "\\data part.exe"));
    ASSERT_EQ(exit_program(), 0);
}

// The names in a folder, without "." and "..".
std::string folder_listing(const std::string &folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return "";
    std::string names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names += name + ";";
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// What Windows makes no file of, and paths the package cannot hold: each is
// named in a warning before the first byte, and the window stays for another try.
TEST_F(SplitterWindow, NamesAndPathsItCannotWriteAreRefusedBeforeWriting) {
    clear_stored_settings();
    const std::string source = file("data.bin", 400000);
    start(source);
    type(IDC_PACKAGE_NAME, "Pkg");
    type(IDC_VOLUME_SIZE, "150000");
    const std::string before = folder_listing(folder);
    auto refused = [&](const std::string &box) {
        EXPECT_EQ(answer(), box);
        settle();
        EXPECT_TRUE(IsWindow(main));
        EXPECT_EQ(folder_listing(folder), before);
    };

    const struct {
        const char *first_rule, *next_rule, *name;
    } rules[] = {
        {"*n? - *d2", "*n - *d2", "data? - 01.exe"},
        {"*n <*d2>", "*n - *d2", "data <01>.exe"},
        {"\"*n\" *d2", "*n - *d2", "\"data\" 01.exe"},
        {"*n - *d2", "*n | *d2", "data | 02.exe"},  // the next rule too, before the first volume is written
        {"*n - *d2", "*n? - *d2", "data? - 02.exe"},
    };
    for (const auto &r : rules) {
        SCOPED_TRACE(r.first_rule + std::string(" / ") + r.next_rule);
        type(IDC_FIRST_RULE, r.first_rule);
        type(IDC_NEXT_RULE, r.next_rule);
        press(IDC_SPLIT);
        refused("The naming rule gives the volume name \"" + std::string(r.name) +
                "\",\nwhich is not a plain file name!\nPlease remove folders, drives, \"\\\", \"/\" and \":\" from "
                "the naming rule!");
    }
    type(IDC_FIRST_RULE, "*n - *d2");
    type(IDC_NEXT_RULE, "*n - *d2");

    // A folder at the second volume's name.
    const std::string taken = folder + "\\data - 02.exe";
    ASSERT_TRUE(CreateDirectoryA(taken.c_str(), nullptr));
    const std::string with_folder = folder_listing(folder);
    press(IDC_SPLIT);
    EXPECT_EQ(answer(), "A folder is at \"" + taken +
                            "\", where a volume would go!\nPlease choose another naming rule or output folder!");
    settle();
    EXPECT_EQ(folder_listing(folder), with_folder);
    ASSERT_TRUE(RemoveDirectoryA(taken.c_str()));

    // A path longer than 260 characters stays in its field as typed and is named at Split.
    const std::string long_path = "C:\\" + std::string(150, 'e') + "\\" + std::string(150, 'f');
    const std::string extract_path = text(IDC_EXTRACT_PATH);
    type(IDC_EXTRACT_PATH, long_path);
    EXPECT_EQ(text(IDC_EXTRACT_PATH), long_path);
    press(IDC_SPLIT);
    refused("The default extract path \"" + long_path +
            "\" is longer than 260 characters!\nPlease choose a shorter path!");
    type(IDC_EXTRACT_PATH, extract_path);
    gui::set_control_text(main, IDC_OUTPUT_FOLDER, long_path);
    press(IDC_SPLIT);
    EXPECT_EQ(text(IDC_OUTPUT_FOLDER), long_path);
    const std::string box = answer();
    EXPECT_EQ(box.rfind("The output folder \"" + long_path + "\" is longer than ", 0), 0u) << box;
    EXPECT_EQ(folder_listing(folder), before);
    EXPECT_EQ(exit_program(), 0);
}

// The sizes after the floppy items, by their access keys.
TEST_F(SplitterWindow, SizeMenuOffersLargeMedia) {
    clear_stored_settings();
    start();
    const struct {
        const char *key;
        const char *size;
    } cases[] = {
        {"c", "737280000"},   // CD (700 MB)
        {"e", "25000000"},    // e-mail attachment (25 MB)
        {"2", "2147483647"},  // 2 GB file size limit
        {"3", "4294967295"},  // FAT32's largest file
        {"l", "1457664"},     // the floppy items keep their keys
    };
    for (const auto &c : cases) {
        menu(IDC_VOLUME_SIZE_MENU, c.key);
        EXPECT_EQ(text(IDC_VOLUME_SIZE), c.size) << c.key;
    }
    EXPECT_EQ(exit_program(), 0);
}

// A file of the given size whose bytes take no room (a sparse file).
std::string sized_file(const std::string &path, uint64_t size) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    LARGE_INTEGER end;
    end.QuadPart = LONGLONG(size);
    bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return sized ? path : "";
}

// A file dropped on the window is the source as if chosen; one of 4 GiB - 1
// bytes or more is refused with a warning, there and in the chooser.
TEST_F(SplitterWindow, DroppedFileBecomesTheSourceAndLargeSourcesAreRefused) {
    clear_stored_settings();
    const std::string report = file("report.txt", 10);
    const std::string huge = sized_file(folder + "\\huge.bin", 4294967295u);
    ASSERT_FALSE(huge.empty());
    const std::string refusal =
        huge + "\n\nThis file is too large: Morvanta splits files of up to 4294967294 bytes!\nPlease choose another file!";
    start();
    type(IDC_PACKAGE_NAME, "Kept");
    ASSERT_TRUE(gui::drop_file(main, report));
    EXPECT_TRUE(gui::wait_until([&] { return text(IDC_SOURCE_FILE) == report; })) << text(IDC_SOURCE_FILE);
    EXPECT_EQ(text(IDC_OUTPUT_FOLDER), folder);
    EXPECT_EQ(text(IDC_PACKAGE_NAME), "");  // as a chosen source empties it

    ASSERT_TRUE(gui::drop_file(main, huge));
    EXPECT_EQ(answer(), refusal);
    EXPECT_EQ(text(IDC_SOURCE_FILE), report);

    // The chooser stays open after the warning.
    gui::click(main, IDC_BROWSE_SOURCE);
    HWND picker = gui::wait_window(program.pid, kPicker);
    ASSERT_TRUE(picker);
    gui::choose_file(picker, huge);
    EXPECT_EQ(answer(), refusal);
    EXPECT_TRUE(IsWindowVisible(picker));
    gui::click(picker, IDCANCEL);
    ASSERT_TRUE(gui::wait_window_gone(picker));
    settle();
    EXPECT_EQ(text(IDC_SOURCE_FILE), report);

    // A source that grew after it was chosen is named at Split; the window stays.
    pick_source(file("growing.bin", 10));
    type(IDC_PACKAGE_NAME, "Annual");
    ASSERT_FALSE(sized_file(folder + "\\growing.bin", 5000000000ull).empty());
    press(IDC_SPLIT);
    EXPECT_EQ(answer(), folder + "\\growing.bin" +
                            "\n\nThis file is too large: Morvanta splits files of up to 4294967294 bytes!\n"
                            "Please choose another file!");
    EXPECT_EQ(exit_program(), 0);
}

// A custom stub in use that cannot work is named at Split with its reason,
// instead of the fatal end: the window stays and its settings are kept.
TEST_F(SplitterWindow, CustomStubThatCannotWorkIsNamedAtSplit) {
    clear_stored_settings();
    const std::string stub = folder + "\\empty.stu";
    ASSERT_TRUE(gui::write_file(stub, ""));
    store_text("firstCusStubFilename", stub);
    store_text("headpieceFilename", stub);
    start(file("report.txt", 5000));
    type(IDC_PACKAGE_NAME, "Annual");
    type(IDC_VOLUME_SIZE, "100000");
    press(IDC_SPLIT);
    EXPECT_EQ(answer(), stub + "\n\nThis stub file is empty!\nPlease choose another file!");
    EXPECT_EQ(WaitForSingleObject(program.process, 0), DWORD(WAIT_TIMEOUT));  // still running
    EXPECT_EQ(exit_program(), 0);
    EXPECT_EQ(stored_number("maxVolumeSize"), 100000u);
}

}  // namespace
