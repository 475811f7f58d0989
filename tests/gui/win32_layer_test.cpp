// The shared Win32 layer with the splitter's templates: a worker under a work
// dialog and the existing-file question, driven from a second thread as a
// person would.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "gui/gui_driver.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/work_dialog.h"
#include "splitter/resource_ids.h"

namespace {

using namespace morvanta;

// The worker waits until the dialog cancels it or the test lets it go.
struct Job {
    std::atomic<int> cancels{0};
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HWND opened = nullptr;       // the dialog the open hook saw
    HWND worker_owner = nullptr; // the dialog the worker was handed
    ~Job() { CloseHandle(release); }
};

WorkDialog job_dialog(Job *job) {
    WorkDialog work;
    work.template_id = IDD_PROGRESS;
    work.cancel_id = IDC_PROGRESS_CANCEL;
    work.caption = "Morvanta";
    work.context = job;
    work.open = [](HWND dialog, void *context) {
        static_cast<Job *>(context)->opened = dialog;
        SetDlgItemTextA(dialog, IDC_PROGRESS_LABEL, "opened");
    };
    work.work = [](const HWND *dialog, void *context) -> INT_PTR {
        Job *job = static_cast<Job *>(context);
        job->worker_owner = *dialog;
        gui::wait_until([&] { return job->cancels > 0 || WaitForSingleObject(job->release, 0) == WAIT_OBJECT_0; });
        return job->cancels > 0 ? 7 : 8;
    };
    work.cancel = [](void *context) { ++static_cast<Job *>(context)->cancels; };
    return work;
}

// Posted messages of one thread are handled in order: once a marker posted
// after an action shows in the progress bar, the action is done.
void settle(HWND dialog) {
    const WPARAM marker = 77;
    PostMessageA(GetDlgItem(dialog, IDC_PROGRESS_BAR), PBM_SETPOS, marker, 0);
    gui::wait_until([&] { return SendDlgItemMessageA(dialog, IDC_PROGRESS_BAR, PBM_GETPOS, 0, 0) == LRESULT(marker); });
}

// The Cancel button (Enter presses it: it is the default), Escape and the
// close box call the cancel operation once; other commands do nothing. The
// dialog ends with the worker's result either way.
TEST(WorkDialog, CancelsAndEndsWithTheWorkersResult) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    const struct {
        const char *label;
        std::function<void(HWND)> act;
        int cancels;
        INT_PTR result;
    } cases[] = {
        {"Cancel button", [](HWND d) { gui::click(d, IDC_PROGRESS_CANCEL); }, 1, 7},
        {"Escape", [](HWND d) { gui::press_key(d, VK_ESCAPE); }, 1, 7},
        {"close box", [](HWND d) { PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, 1, 7},
        {"Enter", [](HWND d) { gui::press_key(d, VK_RETURN); }, 1, 7},
        {"another command", [](HWND d) { PostMessageA(d, WM_COMMAND, IDOK, 0); }, 0, 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        Job job;
        HWND seen = nullptr;
        std::string label;
        std::thread driver([&] {
            seen = gui::wait_window(GetCurrentProcessId(), "Morvanta");
            if (seen) {
                label = gui::control_text(seen, IDC_PROGRESS_LABEL);
                c.act(seen);
                settle(seen);
            }
            SetEvent(job.release);
        });
        const WorkDialog work = job_dialog(&job);
        INT_PTR result = run_work_dialog(GetModuleHandleA(nullptr), nullptr, work, -5);
        driver.join();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(job.cancels.load(), c.cancels);
        EXPECT_EQ(label, "opened");
        EXPECT_EQ(job.opened, seen);
        EXPECT_EQ(job.worker_owner, seen);  // the worker's boxes are owned by its dialog
    }
}

TEST(WorkDialog, AMissingTemplateGivesTheFallback) {
    Job job;
    WorkDialog work = job_dialog(&job);
    work.template_id = 9999;
    EXPECT_EQ(run_work_dialog(GetModuleHandleA(nullptr), nullptr, work, -5), -5);
}

// The question as the splitter words it, with Escape either ignored or
// answering Cancel; the close box always answers Cancel.
TEST(ExistingFileQuestion, AnswersByProgramRules) {
    const ExistingFileDialog splitter_form = {
        IDD_EXISTING_FILE, IDC_EXISTING_YES, IDC_EXISTING_YES_TO_ALL, IDC_EXISTING_SKIP, IDC_EXISTING_CANCEL,
        IDC_EXISTING_ICON, IDC_EXISTING_TEXT, "Is \"", "\" to go?", false};
    ExistingFileDialog escape_form = splitter_form;
    escape_form.escape_cancels = true;
    auto press = [](int id) { return [id](HWND q) { gui::click(q, id); }; };
    auto escape_then_yes = [](HWND q) {
        gui::press_key(q, VK_ESCAPE);
        gui::click(q, IDC_EXISTING_YES);
    };
    auto close = [](HWND q) { PostMessageA(q, WM_SYSCOMMAND, SC_CLOSE, 0); };
    const struct {
        const char *label;
        const ExistingFileDialog *form;
        bool skip_offered;
        std::function<void(HWND)> act;
        OverwriteChoice answer;
    } cases[] = {
        {"Yes", &splitter_form, true, press(IDC_EXISTING_YES), OverwriteChoice::Yes},
        {"Yes to all", &splitter_form, false, press(IDC_EXISTING_YES_TO_ALL), OverwriteChoice::YesToAll},
        {"Skip", &splitter_form, true, press(IDC_EXISTING_SKIP), OverwriteChoice::Skip},
        {"Cancel", &splitter_form, true, press(IDC_EXISTING_CANCEL), OverwriteChoice::Cancel},
        {"Escape ignored", &splitter_form, true, escape_then_yes, OverwriteChoice::Yes},
        {"Escape cancels", &escape_form, true, escape_then_yes, OverwriteChoice::Cancel},
        {"close box", &splitter_form, true, close, OverwriteChoice::Cancel},
        {"close box, Escape form", &escape_form, true, close, OverwriteChoice::Cancel},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        std::string text;
        bool skip_enabled = !c.skip_offered, focus_on_cancel = false;
        std::thread driver([&] {
            HWND question = gui::wait_window(GetCurrentProcessId(), "File already exists");
            if (!question) return;
            text = gui::control_text(question, IDC_EXISTING_TEXT);
            skip_enabled = gui::control_enabled(question, IDC_EXISTING_SKIP);
            focus_on_cancel = gui::wait_until([&] {
                GUITHREADINFO info = {};
                info.cbSize = sizeof info;
                return GetGUIThreadInfo(GetWindowThreadProcessId(question, nullptr), &info) &&
                       info.hwndFocus == GetDlgItem(question, IDC_EXISTING_CANCEL);
            });
            c.act(question);
        });
        OverwriteChoice answer =
            ask_existing_file(GetModuleHandleA(nullptr), nullptr, *c.form, "report - 01.mrv", c.skip_offered);
        driver.join();
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(text, "Is \"report - 01.mrv\" to go?");
        EXPECT_EQ(skip_enabled, c.skip_offered);
        EXPECT_TRUE(focus_on_cancel);  // Enter never replaces a file
    }
}

// The file chooser in wide form: a name the ANSI code page lacks (fullwidth
// letters, whose look-alike "pack.mrv" names another file) is refused at OK
// and the chooser stays; a name longer than the room given is told, never
// taken as a cancel.
TEST(FileChooser, RefusesLookAlikesAndTellsNamesTooLong) {
    const ChooserTexts texts = {"Chooser test", "not exact", "too long"};
    const FileChoice choice = {GetOpenFileNameW, "Pick One", "All Files (*.*)\0*.*\0", &texts};
    char folder[MAX_PATH + 1] = {};
    GetTempPathA(sizeof folder, folder);
    const std::string exact = std::string(folder) + "pack.mrv";
    std::wstring wide_folder(MAX_PATH + 1, L'\0');
    wide_folder.resize(size_t(GetTempPathW(MAX_PATH + 1, &wide_folder[0])));
    const std::wstring fullwidth = wide_folder + L"\xFF50\xFF41\xFF43\xFF4B.mrv";
    std::string boxes[2];
    bool stayed = false;
    std::thread driver([&] {
        const DWORD self = GetCurrentProcessId();
        HWND chooser = gui::wait_window(self, "Pick One");
        if (!chooser) return;
        SendMessageW(GetDlgItem(chooser, 1148), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(fullwidth.c_str()));
        PostMessageA(chooser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        gui::answer_message_box(self, "Chooser test", IDOK, &boxes[0]);
        stayed = IsWindowVisible(chooser) != FALSE;
        gui::click(chooser, IDCANCEL);
        gui::wait_window_gone(chooser);
        // Again with room for 23 characters, fewer than the path has.
        chooser = gui::wait_window(self, "Pick One");
        if (!chooser) return;
        gui::choose_file(chooser, exact);
        gui::answer_message_box(self, "Chooser test", IDOK, &boxes[1]);
    });
    char path[MAX_PATH + 1] = "start";
    const bool first = choose_file(nullptr, choice, path, sizeof path);
    const bool second = choose_file(nullptr, choice, path, 24);
    driver.join();
    EXPECT_FALSE(first);
    EXPECT_EQ(boxes[0], "not exact");
    EXPECT_TRUE(stayed);
    EXPECT_FALSE(second);
    EXPECT_EQ(boxes[1], "too long");
    EXPECT_STREQ(path, "start");
}

}  // namespace
