// The progress dialog and the existing-file dialog of a split, driven from a
// second thread as a person would: the split runs in this process on a real
// folder, and the driver answers the question that the worker asks.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <thread>

#include "gui/gui_driver.h"
#include "package/volume_format.h"
#include "splitter/resource_ids.h"
#include "splitter/settings_model.h"
#include "splitter/work_dialogs.h"

namespace {

using namespace morvanta;

const char kQuestionCaption[] = "File already exists";

std::string existing_text(const std::string &name) {
    return "The file \"" + name + "\" already exists. Overwrite it?";
}

// 10000 bytes split bare into volumes of 4000 bytes: three volumes.
class SplitDialogs : public ::testing::Test {
protected:
    SplitDialogs() : folder(gui::fresh_temp_folder("split-dialogs")) {
        settings = default_settings(folder + "\\");
        settings.sourceFile = folder + "\\report.txt";
        settings.outputFolder = folder;
        settings.headpieceFilename = settings.tailpieceFilename = "";
        settings.maxVolumeSize = 4000;
        gui::write_file(settings.sourceFile, std::string(10000, 'r'));
        input.settings = &settings;
    }

    // Runs the split with its dialogs while drive() plays the user.
    SplitOutcome split_while(const std::function<void()> &drive) {
        std::thread driver(drive);
        SplitOutcome outcome = run_split_with_progress(GetModuleHandleA(nullptr), nullptr, input);
        driver.join();
        return outcome;
    }
    // Posted messages of one thread are handled in order: once a marker
    // posted after an action shows in the progress bar, the action is done.
    static void settle(HWND progress) {
        const WPARAM marker = 1234;
        PostMessageA(GetDlgItem(progress, IDC_PROGRESS_BAR), PBM_SETPOS, marker, 0);
        gui::wait_until([&] { return SendDlgItemMessageA(progress, IDC_PROGRESS_BAR, PBM_GETPOS, 0, 0) == LRESULT(marker); });
    }
    HWND wait_question() { return gui::wait_window(GetCurrentProcessId(), kQuestionCaption); }
    std::string volume(const char *name) { return folder + "\\" + name; }

    std::string folder;
    PackageSettings settings;
    SplitInput input;
    const std::string old_bytes = "an older file";
};

TEST_F(SplitDialogs, SkipAnExistingFirstVolume) {
    gui::write_file(volume("report - 01.mrv"), old_bytes);
    std::string text;
    bool skip_enabled = false, has_icon = false;
    SplitOutcome outcome = split_while([&] {
        HWND question = wait_question();
        if (!question) return;
        text = gui::control_text(question, IDC_EXISTING_TEXT);
        skip_enabled = gui::control_enabled(question, IDC_EXISTING_SKIP);
        has_icon = SendDlgItemMessageA(question, IDC_EXISTING_ICON, STM_GETICON, 0, 0) != 0;
        gui::click(question, IDC_EXISTING_SKIP);
    });
    EXPECT_EQ(text, existing_text("report - 01.mrv"));
    EXPECT_TRUE(skip_enabled);
    EXPECT_TRUE(has_icon);
    EXPECT_EQ(outcome.result, SplitResult::Done);
    EXPECT_EQ(outcome.first_volume_name, "report - 02.mrv");
    std::string kept;
    ASSERT_TRUE(gui::read_file(volume("report - 01.mrv"), &kept));
    EXPECT_EQ(kept, old_bytes);
    EXPECT_TRUE(gui::file_exists(volume("report - 04.mrv")));
}

TEST_F(SplitDialogs, YesToAllForAnExistingNextVolume) {
    gui::write_file(volume("report - 02.mrv"), old_bytes);
    gui::write_file(volume("report - 03.mrv"), old_bytes);
    std::string text;
    bool skip_enabled = true;
    int questions = 0;
    SplitOutcome outcome = split_while([&] {
        HWND question = wait_question();
        if (!question) return;
        ++questions;
        text = gui::control_text(question, IDC_EXISTING_TEXT);
        skip_enabled = gui::control_enabled(question, IDC_EXISTING_SKIP);
        gui::click(question, IDC_EXISTING_YES_TO_ALL);
        gui::wait_window_gone(question);
    });
    EXPECT_EQ(text, existing_text("report - 02.mrv"));
    EXPECT_FALSE(skip_enabled);  // never for a next volume
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(outcome.result, SplitResult::Done);
    EXPECT_EQ(outcome.volumes_written, 3u);
    std::string third;
    ASSERT_TRUE(gui::read_file(volume("report - 03.mrv"), &third));
    EXPECT_NE(third, old_bytes);
}

// A file layer that holds the worker before it creates the second volume's
// file (its second temporary file) until the test lets it go, so the user
// can act while the split runs.
HANDLE g_gate_reached = CreateEventA(nullptr, TRUE, FALSE, nullptr);
HANDLE g_gate_open = CreateEventA(nullptr, TRUE, FALSE, nullptr);
int g_temporaries = 0;

FileOps gated_file_ops() {
    FileOps ops = native_file_ops();
    ops.create_temp = [](const char *folder, const char *prefix, bool owner_only, char *path) {
        if (++g_temporaries == 2) {
            SetEvent(g_gate_reached);
            WaitForSingleObject(g_gate_open, gui::kDefaultWait);
        }
        return native_file_ops().create_temp(folder, prefix, owner_only, path);
    };
    return ops;
}

// The files of the split's folder besides the source.
int files_beside_source(const std::string &folder) {
    int count = 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return -1;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && std::string(found.cFileName) != "report.txt") ++count;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return count;
}

// The Cancel button, the Escape key and the close box of the progress dialog
// each stop the split at the worker's next test; the volumes written so far
// were temporary files, and go.
TEST_F(SplitDialogs, ProgressDialogCancels) {
    const std::function<void(HWND)> ways[] = {
        [](HWND progress) { gui::click(progress, IDC_PROGRESS_CANCEL); },
        [](HWND progress) { gui::press_key(progress, VK_ESCAPE); },
        [](HWND progress) { PostMessageA(progress, WM_SYSCOMMAND, SC_CLOSE, 0); },
    };
    const FileOps gated = gated_file_ops();
    input.files = &gated;
    for (const auto &cancel : ways) {
        SCOPED_TRACE(&cancel - ways);
        DeleteFileA(volume("report - 01.mrv").c_str());
        DeleteFileA(volume("report - 02.mrv").c_str());
        ResetEvent(g_gate_reached);
        ResetEvent(g_gate_open);
        g_temporaries = 0;
        std::string status;
        LRESULT position = -1;
        SplitOutcome outcome = split_while([&] {
            HWND progress = gui::wait_window(GetCurrentProcessId(), "Morvanta");
            if (progress && WaitForSingleObject(g_gate_reached, gui::kDefaultWait) == WAIT_OBJECT_0) {
                status = gui::control_text(progress, IDC_PROGRESS_LABEL);
                position = SendDlgItemMessageA(progress, IDC_PROGRESS_BAR, PBM_GETPOS, 0, 0);
                cancel(progress);
                settle(progress);  // the cancel is handled before the worker goes on
            }
            SetEvent(g_gate_open);
        });
        EXPECT_EQ(status, "Making \"report - 02.mrv\". Please wait...");
        EXPECT_EQ(position, 4000 - 299 - 10);  // the first volume's chunk
        EXPECT_EQ(outcome.result, SplitResult::Cancelled);
        EXPECT_EQ(files_beside_source(folder), 0);
    }
}

// Escape does nothing in the question: the Yes clicked after it still counts.
// Its close box answers Cancel, which leaves the existing file alone.
TEST_F(SplitDialogs, QuestionIgnoresEscapeAndClosesAsCancel) {
    gui::write_file(volume("report - 01.mrv"), old_bytes);
    SplitOutcome answered = split_while([&] {
        HWND question = wait_question();
        if (!question) return;
        gui::press_key(question, VK_ESCAPE);
        gui::click(question, IDC_EXISTING_YES);
    });
    EXPECT_EQ(answered.result, SplitResult::Done);
    EXPECT_EQ(answered.first_volume_name, "report - 01.mrv");

    gui::write_file(volume("report - 01.mrv"), old_bytes);
    const int files_before = files_beside_source(folder);
    SplitOutcome closed = split_while([&] {
        HWND question = wait_question();
        if (question) PostMessageA(question, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    EXPECT_EQ(closed.result, SplitResult::Cancelled);
    std::string kept;
    ASSERT_TRUE(gui::read_file(volume("report - 01.mrv"), &kept));
    EXPECT_EQ(kept, old_bytes);
    EXPECT_EQ(files_beside_source(folder), files_before);  // nothing was written
}

// Yes replaces the file once the new package is whole: a split that then
// fails (a write, here) leaves the file as it was and nothing of its own.
TEST_F(SplitDialogs, YesReplacesOnlyOnceThePackageIsWhole) {
    gui::write_file(volume("report - 02.mrv"), old_bytes);
    static int writes = 0;
    writes = 0;
    FileOps failing = native_file_ops();
    failing.write = [](FileHandle file, const void *bytes, uint32_t count) {
        return ++writes != 10 && native_file_ops().write(file, bytes, count);  // in the second volume
    };
    input.files = &failing;
    SplitOutcome outcome = split_while([&] {
        HWND question = wait_question();
        if (question) gui::click(question, IDC_EXISTING_YES);
    });
    EXPECT_EQ(outcome.result, SplitResult::VolumeWriteFailed);
    std::string kept;
    ASSERT_TRUE(gui::read_file(volume("report - 02.mrv"), &kept));
    EXPECT_EQ(kept, old_bytes);
    EXPECT_EQ(files_beside_source(folder), 1);
}

}  // namespace
