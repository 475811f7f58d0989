// The splitter's advanced dialogs, number dialogs, tooltips and About box,
// driven from the main window as a person would.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/gui_driver.h"
#include "gui/tooltip_reader.h"
#include "package/volume_format.h"
#include "splitter/resource_ids.h"

namespace {

// Each test drives a fresh splitter process from outside: it presses buttons of the main window,
// waits for the dialog with the expected caption, and reads the result from control texts, tick
// boxes and tooltips. The fixture brings the program to its main window and kills it afterwards,
// so every test begins by checking that the window was found. Since the program runs in its own
// process, most results that follow a key, a menu choice or OK are polled until they show. Dialogs
// must be closed again before the test goes back to the main window's buttons.
const char kFirstVolumeCaption[] = "First Volume Advanced Properties";
const char kNextVolumeCaption[] = "Every Next Volume Advanced Properties";

// Morvanta with stored settings cleared and the file dialog at start cancelled.
class SplitterDialogs : public ::testing::Test {
protected:
    SplitterDialogs() : folder(gui::fresh_temp_folder("splitter-dialogs")) {
        // Must come before the start, because the program loads its stored settings then. The
        // result is ignored: a key that is already missing is just as good.
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Morvanta");
        program = gui::start_program(gui::dist_path("Morvanta.exe"));
        HWND picker = gui::wait_window(program.pid, "Choose a File to Split");
        // A constructor cannot use ASSERT macros, so a missing picker is only skipped here; main
        // then tells each test whether the start worked.
        if (picker) gui::click(picker, IDCANCEL);
        // The caption alone is not enough, as the program's message boxes are titled "Morvanta"
        // too; the Split button singles out the main window.
        main = gui::wait_window_with_control(program.pid, "Morvanta", IDC_SPLIT);
    }
    ~SplitterDialogs() override { gui::kill_program(program); }

    // A dialog opened by a button of window.
    HWND open(HWND window, int button, const char *caption) {
        gui::click(window, button);
        // Returned unchecked, since ASSERT macros need a void function; callers assert the handle
        // themselves.
        return gui::wait_window(program.pid, caption);
    }
    // Opens the pop-up menu of a "*" button of window and types an access key.
    void menu(HWND window, int button, const char *keys) {
        gui::click(window, button);
        HWND popup = gui::wait_popup_menu(program.pid);
        // A failed ASSERT leaves only this helper: the calling test runs on with the failure
        // recorded.
        ASSERT_TRUE(popup) << "no menu for " << button;
        // Keys are typed one after another, so a string can walk into a submenu: "di" takes the
        // item for d, then i inside it.
        for (const char *k = keys; *k; ++k) gui::type_char(popup, *k);
        ASSERT_TRUE(gui::wait_window_gone(popup));
    }
    // Waits until a field of window shows the text; returns what it shows.
    std::string wait_text(HWND window, int id, const std::string &expected) {
        // The outcome of the wait is dropped on purpose: the text is read again below, so a
        // timeout after 5 seconds shows the caller's EXPECT what the field really holds.
        gui::wait_until([&] { return gui::control_text(window, id) == expected; }, 5000);
        return gui::control_text(window, id);
    }
    // Presses OK in a number dialog and waits for it to close.
    void close(HWND dialog, int button) {
        // The button is the caller's choice, Cancel as well as OK. The handle is dead once this
        // returns.
        gui::click(dialog, button);
        ASSERT_TRUE(gui::wait_window_gone(dialog));
    }

    std::string folder;
    gui::Program program;
    // Stays null when the main window never appeared.
    HWND main = nullptr;
};

// Every tool of a window's tooltips is one of that window's own controls,
// each control once: a table entry naming another dialog's id shows no tip.
void expect_own_controls(HWND window, const std::vector<gui::Tool> &tools) {
    std::vector<HWND> seen;
    for (const gui::Tool &tool : tools) {
        // The null test comes first, so a tool whose control was not found fails here instead of
        // passing on a null parent.
        EXPECT_TRUE(tool.control && GetParent(tool.control) == window) << tool.text;
        // Counted before the push below, so a control's first appearance gives 0 and only a repeat
        // fails.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), tool.control), 0) << tool.text;
        seen.push_back(tool.control);
    }
}

TEST_F(SplitterDialogs, TooltipsOfTheMainWindowAndTheAdvancedDialogs) {
    ASSERT_TRUE(main);
    HWND tips = gui::find_tooltip(main);
    ASSERT_TRUE(tips);
    std::vector<gui::Tool> tools = gui::read_tools(tips);
    // An ASSERT, because tools[0] is read below and needs a list that is not empty.
    ASSERT_EQ(tools.size(), 33u);
    expect_own_controls(main, tools);
    EXPECT_EQ(tools[0].text, "Path to the file that will be splitted");
    EXPECT_EQ(gui::tip_of(tools, GetDlgItem(main, IDC_FIRST_ADVANCED)), "Advanced options for the first volume");
    EXPECT_EQ(gui::tip_of(tools, GetDlgItem(main, IDC_FIRST_EXTENSION_MENU)), "");
    EXPECT_EQ(gui::tip_of(tools, GetDlgItem(main, IDC_EXIT)), "Get outta here");
    // TTS_NOPREFIX keeps an ampersand in a tip as plain text; TTS_ALWAYSTIP shows tips even while
    // the window is inactive.
    EXPECT_TRUE(GetWindowLongA(tips, GWL_STYLE) & TTS_NOPREFIX);
    EXPECT_TRUE(GetWindowLongA(tips, GWL_STYLE) & TTS_ALWAYSTIP);
    // A maximum width in pixels also makes the tooltip wrap long texts over several lines.
    EXPECT_EQ(SendMessageA(tips, TTM_GETMAXTIPWIDTH, 0, 0), 200);
    // Milliseconds: a tip stays up for ten seconds over a resting pointer.
    EXPECT_EQ(SendMessageA(tips, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 10000);

    HWND first = open(main, IDC_FIRST_ADVANCED, kFirstVolumeCaption);
    ASSERT_TRUE(first);
    tools = gui::read_tools(gui::find_tooltip(first));
    ASSERT_EQ(tools.size(), 16u);
    expect_own_controls(first, tools);
    EXPECT_EQ(gui::tip_of(tools, GetDlgItem(first, IDC_ABOUT_TEXT)), "Text of the \"About\" box");
    EXPECT_EQ(gui::tip_of(tools, GetDlgItem(first, IDC_CAPTION_PREVIEW)), "");
    close(first, IDC_DIALOG_CANCEL);

    HWND next = open(main, IDC_NEXT_ADVANCED, kNextVolumeCaption);
    ASSERT_TRUE(next);
    tools = gui::read_tools(gui::find_tooltip(next));
    ASSERT_EQ(tools.size(), 5u);
    expect_own_controls(next, tools);
    EXPECT_EQ(tools[0].text, "Message that is displayed when starting a next volume");
    close(next, IDC_DIALOG_CANCEL);
}

TEST_F(SplitterDialogs, LeadingZerosAndSizeDialogs) {
    ASSERT_TRUE(main);
    // A short known rule makes the appended part easy to see: "v" becomes "v*d9" at the end.
    gui::set_control_text(main, IDC_FIRST_RULE, "v");
    menu(main, IDC_FIRST_RULE_MENU, "di");  // decimal number, with leading zeros
    HWND zeros = gui::wait_window(program.pid, "Leading Zeros");
    ASSERT_TRUE(zeros);
    EXPECT_EQ(gui::control_text(zeros, IDC_NUMBER), "2");
    HWND field = GetDlgItem(zeros, IDC_NUMBER);
    gui::press_key(field, VK_DOWN);
    // Seven presses lead from 2 to 9; the other two must be ignored. This run cannot prove that
    // Down stopped at 2, since nine presses from 1 would end at 9 as well.
    for (int i = 0; i < 9; ++i) gui::press_key(field, VK_UP);
    EXPECT_EQ(wait_text(zeros, IDC_NUMBER, "9"), "9");  // the arrows stop at 9
    gui::set_control_text(zeros, IDC_NUMBER, "2");
    // Down then Up from 2 settles it: had Down reached 1, Up would give 2 and not 3.
    gui::press_key(field, VK_DOWN);
    gui::press_key(field, VK_UP);
    EXPECT_EQ(wait_text(zeros, IDC_NUMBER, "3"), "3");  // and at 2: down did nothing
    // A width of two digits cannot be held by a rule ("*d12" is width 1 and
    // a "2"): OK refuses it, selecting the number, and the dialog stays.
    gui::set_control_text(zeros, IDC_NUMBER, "12");
    // Clears the selection first, so an end of 2, the length of "12", can only come from the
    // refusal.
    SendMessageA(field, EM_SETSEL, 0, 0);
    gui::click(zeros, IDC_DIALOG_OK);
    EXPECT_TRUE(gui::wait_until([&] {
        DWORD end = 0;
        SendMessageA(field, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&end));
        return end == 2;
    }));
    EXPECT_TRUE(IsWindow(zeros));
    // The refused width must not have reached the main window's rule.
    EXPECT_EQ(gui::control_text(main, IDC_FIRST_RULE), "v");
    gui::set_control_text(zeros, IDC_NUMBER, "9");
    close(zeros, IDC_DIALOG_OK);
    EXPECT_EQ(wait_text(main, IDC_FIRST_RULE, "v*d9"), "v*d9");

    menu(main, IDC_VOLUME_SIZE_MENU, "k");
    HWND kilobytes = gui::wait_window(program.pid, "Size in KB's");
    ASSERT_TRUE(kilobytes);
    EXPECT_EQ(gui::control_text(kilobytes, IDC_NUMBER), "1");
    gui::set_control_text(kilobytes, IDC_NUMBER, "1021");
    // 1021 goes to 1022 and 1023, and the third press is ignored at the upper limit.
    for (int i = 0; i < 3; ++i) gui::press_key(GetDlgItem(kilobytes, IDC_NUMBER), VK_UP);
    EXPECT_EQ(wait_text(kilobytes, IDC_NUMBER, "1023"), "1023");
    close(kilobytes, IDC_DIALOG_OK);
    // The field holds bytes: 1023 * 1024 = 1047552.
    EXPECT_EQ(wait_text(main, IDC_VOLUME_SIZE, "1047552"), "1047552");

    // An emptied field returns 0, as the close box does: the size stays.
    menu(main, IDC_VOLUME_SIZE_MENU, "m");
    HWND megabytes = gui::wait_window(program.pid, "Size in MB's");
    ASSERT_TRUE(megabytes);
    gui::set_control_text(megabytes, IDC_NUMBER, "");
    close(megabytes, IDC_DIALOG_OK);
    menu(main, IDC_VOLUME_SIZE_MENU, "m");
    megabytes = gui::wait_window(program.pid, "Size in MB's");
    ASSERT_TRUE(megabytes);
    // SC_CLOSE is the command the close box sends. It is posted, so the test does not wait inside
    // the dialog's handling of it.
    PostMessageA(megabytes, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(gui::wait_window_gone(megabytes));
    // One check covers both attempts, the emptied field and the close box.
    EXPECT_EQ(gui::control_text(main, IDC_VOLUME_SIZE), "1047552");
}

TEST_F(SplitterDialogs, FirstVolumeDialogTracksTheCaptionAndPreviews) {
    ASSERT_TRUE(main);
    gui::set_control_text(main, IDC_PACKAGE_NAME, "Tools");
    HWND dialog = open(main, IDC_FIRST_ADVANCED, kFirstVolumeCaption);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(gui::control_text(dialog, IDC_CAPTION), "Morvanta Extractor");
    gui::set_control_text(dialog, IDC_CAPTION, "");
    EXPECT_EQ(gui::control_text(dialog, IDC_CAPTION_PREVIEW), "[No preview]");
    gui::set_control_text(dialog, IDC_CAPTION, "*a - *p");
    // "*a" gives the package name set above and "*p" the Program Files folder.
    EXPECT_EQ(gui::control_text(dialog, IDC_CAPTION_PREVIEW), "Tools - C:\\Program Files");

    // The "*" menu appends, whatever the caret; Preview shows the unconfirmed text.
    gui::set_control_text(dialog, IDC_DESCRIPTION, "Hello");
    menu(dialog, IDC_DESCRIPTION_MENU, "n");
    EXPECT_EQ(wait_text(dialog, IDC_DESCRIPTION, "Hello*n"), "Hello*n");
    gui::set_control_text(dialog, IDC_DESCRIPTION, "Hello *a *N");
    HWND preview = open(dialog, IDC_PREVIEW_DESCRIPTION, "Description Text Preview");
    ASSERT_TRUE(preview);
    // "*a" is replaced, while "*N" is shown here as typed.
    EXPECT_EQ(gui::control_text(preview, IDC_DESCRIPTION_PREVIEW_TEXT), "Hello Tools *N");
    close(preview, IDC_DIALOG_OK);

    // Cancel keeps the typed caption and discards the typed description.
    close(dialog, IDC_DIALOG_CANCEL);
    dialog = open(main, IDC_FIRST_ADVANCED, kFirstVolumeCaption);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(gui::control_text(dialog, IDC_CAPTION), "*a - *p");
    EXPECT_EQ(gui::control_text(dialog, IDC_DESCRIPTION), "Extracting \"*a\" (*n.*x)");
    HWND about = open(dialog, IDC_PREVIEW_ABOUT_TEXT, "About Text Preview");
    ASSERT_TRUE(about);
    EXPECT_EQ(gui::control_text(about, IDC_ABOUT_PREVIEW_TEXT), "\r\nPacked using\r\nMORVANTA 1.01");
    // The preview was opened from the dialog, so it is closed before its parent.
    close(about, IDC_DIALOG_OK);
    close(dialog, IDC_DIALOG_CANCEL);
}

TEST_F(SplitterDialogs, CustomStubDressKeptThroughOkAndReset) {
    ASSERT_TRUE(main);
    gui::click_box(main, IDC_FIRST_CUSTOM);
    ASSERT_TRUE(gui::wait_until([&] { return gui::control_text(main, IDC_FIRST_EXTENSION) == "zip"; }));
    // No such file is written: this test needs only the path, whose ending "pak" must show up as
    // the first volume's extension.
    const std::string stub = folder + "\\mine.pak";
    HWND dialog = open(main, IDC_FIRST_ADVANCED, kFirstVolumeCaption);
    ASSERT_TRUE(dialog);
    gui::set_control_text(dialog, IDC_CUSTOM_STUB, stub);
    close(dialog, IDC_DIALOG_OK);
    EXPECT_EQ(wait_text(main, IDC_FIRST_EXTENSION, "pak"), "pak");
    EXPECT_TRUE(gui::box_ticked(main, IDC_FIRST_CUSTOM));

    dialog = open(main, IDC_FIRST_ADVANCED, kFirstVolumeCaption);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(gui::control_text(dialog, IDC_CUSTOM_STUB), stub);
    gui::click(dialog, IDC_DIALOG_RESET);
    std::string question;
    ASSERT_TRUE(gui::answer_message_box(program.pid, "Morvanta", IDOK, &question));
    EXPECT_EQ(question, "This will reset all the settings on this screen to their default values.\nDo you want to countinue?");
    EXPECT_TRUE(gui::wait_until([&] {
        // Only the end of the path is compared, which leaves the folder of the default stub open.
        return gui::control_text(dialog, IDC_CUSTOM_STUB).find("\\default_first_custom_stub.zip") != std::string::npos;
    })) << gui::control_text(dialog, IDC_CUSTOM_STUB);
    close(dialog, IDC_DIALOG_CANCEL);  // what Reset set stays
    EXPECT_EQ(wait_text(main, IDC_FIRST_EXTENSION, "zip"), "zip");
    EXPECT_TRUE(gui::box_ticked(main, IDC_FIRST_CUSTOM));

    // The next volumes' dialog: the message is taken at OK.
    HWND next = open(main, IDC_NEXT_ADVANCED, kNextVolumeCaption);
    ASSERT_TRUE(next);
    EXPECT_EQ(gui::control_text(next, IDC_NEXT_VOLUME_MESSAGE), "Please run the first volume of the package!");
    gui::set_control_text(next, IDC_NEXT_VOLUME_MESSAGE, "Run volume one");
    close(next, IDC_DIALOG_OK);
    next = open(main, IDC_NEXT_ADVANCED, kNextVolumeCaption);
    ASSERT_TRUE(next);
    EXPECT_EQ(gui::control_text(next, IDC_NEXT_VOLUME_MESSAGE), "Run volume one");
    close(next, IDC_DIALOG_CANCEL);
}

TEST_F(SplitterDialogs, AboutBoxShowsItsLogo) {
    ASSERT_TRUE(main);
    HWND about = open(main, IDC_ABOUT, "About");
    ASSERT_TRUE(about);
    RECT logo = {};
    // A client rectangle starts at 0,0, so right and bottom are the width and height.
    GetClientRect(GetDlgItem(about, IDC_LOGO), &logo);
    EXPECT_EQ(logo.right, 268);  // the control takes the composed bitmap's size
    EXPECT_EQ(logo.bottom, 50);
    close(about, IDC_DIALOG_OK);
}

}  // namespace

// Follows the dialog's values through a real split: what is typed in the splitter is read back
// from the window of the volume it wrote.
TEST_F(SplitterDialogs, DesignerTextsAndPictureReachTheExtractorWindow) {
    ASSERT_TRUE(main);
    const std::string source = folder + "\\data.bin";
    ASSERT_TRUE(gui::write_file(source, std::string(50000, 'd')));
    std::string image, mask;
    ASSERT_TRUE(gui::read_file(gui::dist_path("default_leftside_bitmap.bmp"), &image));
    ASSERT_TRUE(gui::read_file(gui::dist_path("default_leftside_mask.bmp"), &mask));
    ASSERT_TRUE(gui::write_file(folder + "\\image.bmp", image));
    ASSERT_TRUE(gui::write_file(folder + "\\mask.bmp", mask));
    gui::click(main, IDC_BROWSE_SOURCE);
    HWND picker = gui::wait_window(program.pid, "Choose a File to Split");
    ASSERT_TRUE(picker);
    gui::choose_file(picker, source);
    ASSERT_TRUE(gui::wait_window_gone(picker));
    // Set after the source is chosen, because choosing a source empties the package name.
    gui::set_control_text(main, IDC_PACKAGE_NAME, "Tools");
    gui::set_control_text(main, IDC_EXTRACT_PATH, "*a_out");

    HWND dialog = open(main, IDC_FIRST_ADVANCED, kFirstVolumeCaption);
    ASSERT_TRUE(dialog);
    gui::set_control_text(dialog, IDC_IMAGE_PATH, folder + "\\image.bmp");
    gui::set_control_text(dialog, IDC_MASK_PATH, folder + "\\mask.bmp");
    gui::set_control_text(dialog, IDC_CAPTION, "*a Setup");
    gui::set_control_text(dialog, IDC_DESCRIPTION, "Unpacking *n");
    // OK is needed here, as Cancel would discard the description.
    close(dialog, IDC_DIALOG_OK);
    gui::click(main, IDC_SPLIT);
    std::string result;
    ASSERT_TRUE(gui::answer_message_box(program.pid, "Morvanta", IDOK, &result, 30000));
    ASSERT_EQ(result, "Done successfully!");

    // The default rule "*n - *d2" turns data.bin into "data - 01", with "exe" for an executable
    // first volume.
    gui::Program extractor = gui::start_program(folder + "\\data - 01.exe", "", folder);
    HWND window = gui::wait_window_with_control(extractor.pid, "Tools Setup", 1002, 30000);  // 1002: Extract
    ASSERT_TRUE(window) << "no extractor window with the designer's caption";
    EXPECT_EQ(gui::control_text(window, 1007), "Unpacking data");  // the description
    EXPECT_EQ(gui::control_text(window, 1004), folder + "\\Tools_out\\data.bin");  // beside the volume
    RECT picture = {};
    GetClientRect(GetDlgItem(window, 1006), &picture);
    EXPECT_EQ(picture.right, 64);
    EXPECT_EQ(picture.bottom, 64);
    // The fixture ends only the splitter, so this second process is ended here.
    gui::kill_program(extractor);
}

// Not a test: holds dialogs 115 and 141 and the About box open in turn for
// scripts/screenshots, which runs it with --gtest_also_run_disabled_tests and
// creates the file named by MORVANTA_SHOT_MARKER once each picture is taken.
TEST_F(SplitterDialogs, DISABLED_HoldDialogsForScreenshots) {
    ASSERT_TRUE(main);
    char marker[MAX_PATH] = {};
    ASSERT_TRUE(GetEnvironmentVariableA("MORVANTA_SHOT_MARKER", marker, sizeof marker));
    gui::set_control_text(main, IDC_PACKAGE_NAME, "Tools");
    const struct {
        int button;
        const char *caption;
    } shots[] = {{IDC_FIRST_ADVANCED, kFirstVolumeCaption}, {IDC_NEXT_ADVANCED, kNextVolumeCaption}, {IDC_ABOUT, "About"}};
    for (const auto &shot : shots) {
        HWND dialog = open(main, shot.button, shot.caption);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(gui::wait_until([&] { return gui::file_exists(marker); }, 60000)) << "no picture taken";
        // Removed before the next turn; a marker left behind would end the next wait before its
        // picture is taken.
        DeleteFileA(marker);
        PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        ASSERT_TRUE(gui::wait_window_gone(dialog));
    }
}

// The stub chooser checks the stub at its OK: one that cannot work is named in
// a warning with the reason, and the chooser stays open for another choice.
TEST_F(SplitterDialogs, StubChooserRefusesStubsThatCannotWork) {
    ASSERT_TRUE(main);
    uint8_t magic[morvanta::kMagicLength];
    morvanta::form_magic(magic);
    const std::string empty = folder + "\\empty.stu", marked = folder + "\\marked.stu", good = folder + "\\good.stu";
    ASSERT_TRUE(gui::write_file(empty, ""));
    // The magic sits two bytes in, so the refusal cannot depend on how the file begins. The
    // explicit length keeps any zero bytes in it.
    ASSERT_TRUE(gui::write_file(marked, "MZ" + std::string(reinterpret_cast<char *>(magic), sizeof magic) + "tail"));
    // Plain filler is enough to be accepted: the file exists, is not empty and lacks the magic.
    ASSERT_TRUE(gui::write_file(good, std::string(100, 'g')));
    for (int advanced : {IDC_FIRST_ADVANCED, IDC_NEXT_ADVANCED}) {
        HWND dialog = open(main, advanced, advanced == IDC_FIRST_ADVANCED ? kFirstVolumeCaption : kNextVolumeCaption);
        ASSERT_TRUE(dialog) << advanced;
        gui::click(dialog, IDC_BROWSE_CUSTOM_STUB);
        HWND chooser = gui::wait_window(program.pid, "Choose a Stub File");
        ASSERT_TRUE(chooser);
        const struct {
            std::string path;
            const char *reason;
        } refused[] = {
            {empty, "This stub file is empty!"},
            {folder + "\\absent.stu", "This stub file does not exist or cannot be read!"},
            {marked, "This stub file contains DATABLOCKHEADER, so it cannot be a stub!"},
        };
        for (const auto &r : refused) {
            gui::choose_file(chooser, r.path);
            std::string text;
            ASSERT_TRUE(gui::answer_message_box(program.pid, "Morvanta", IDOK, &text)) << r.path;
            EXPECT_EQ(text, r.path + "\n\n" + r.reason + "\nPlease choose another file!");
            // The same chooser must survive each refusal, since the next path is typed into it.
            EXPECT_TRUE(IsWindowVisible(chooser)) << r.path;
        }
        gui::choose_file(chooser, good);
        ASSERT_TRUE(gui::wait_window_gone(chooser));
        EXPECT_EQ(wait_text(dialog, IDC_CUSTOM_STUB, good), good);
        close(dialog, IDC_DIALOG_CANCEL);
    }
}
