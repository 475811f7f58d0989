// The splitter starts with its file dialog, shows its window and ends cleanly.
#include <gtest/gtest.h>

#include "gui/gui_driver.h"

TEST(SplitterProgram, StartsAndEndsCleanly) {
    gui::Program program = gui::start_program(gui::dist_path("Morvanta.exe"));
    ASSERT_TRUE(program.process);
    HWND picker = gui::wait_window(program.pid, "Choose a File to Split");
    ASSERT_TRUE(picker);
    gui::click(picker, IDCANCEL);
    HWND window = gui::wait_window(program.pid, "Morvanta");
    ASSERT_TRUE(window);
    gui::click(window, IDCANCEL);
    EXPECT_EQ(gui::wait_exit(program), 0);
}
