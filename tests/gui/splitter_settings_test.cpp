// The splitter's settings at start and end, and the "-uninstall" request, in
// the registry of the tests' private Wine prefix.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "gui/gui_driver.h"

namespace {

const char kKey[] = "Software\\Morvanta";

// The number of values in the splitter's key; -1 when the key is missing.
int stored_values() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
    DWORD values = 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    return int(values);
}

std::string stored_text(const char *name) {
    char text[1024] = {};
    DWORD size = sizeof text - 1;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
    RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE *>(text), &size);
    RegCloseKey(key);
    return text;
}

int run_to_end(const std::string &arguments, bool expect_window) {
    gui::Program program = gui::start_program(gui::dist_path("Morvanta.exe"), arguments);
    if (!program.process) return -998;
    if (expect_window) {
        HWND picker = gui::wait_window(program.pid, "Choose a File to Split");
        EXPECT_TRUE(picker) << arguments;
        if (picker) gui::click(picker, IDCANCEL);
        HWND window = gui::wait_window(program.pid, "Morvanta");
        EXPECT_TRUE(window) << arguments;
        if (window) gui::click(window, IDCANCEL);
    }
    return gui::wait_exit(program);
}

TEST(SplitterSettings, StartWritesTheDefaultsAndUninstallRemovesThem) {
    EXPECT_EQ(run_to_end("-UnInstall", false), 0);  // no window: it ends by itself
    EXPECT_EQ(stored_values(), -1);

    EXPECT_EQ(run_to_end("", true), 0);
    EXPECT_EQ(stored_values(), 18);
    EXPECT_EQ(stored_text("leftsideImagePath"), gui::dist_path("default_leftside_bitmap.bmp"));
    EXPECT_EQ(stored_text("firstVolumeFormat"), "*n - *d2");

    // Anything after the option, or a slash for the hyphen, is no request.
    EXPECT_EQ(run_to_end("-uninstall ", true), 0);
    EXPECT_EQ(run_to_end("/uninstall", true), 0);
    EXPECT_EQ(stored_values(), 18);

    EXPECT_EQ(run_to_end("-uninstall", false), 0);
    EXPECT_EQ(stored_values(), -1);
}

}  // namespace
