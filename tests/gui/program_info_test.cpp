// Every shipped program tells Explorer what it is (its version resource) and
// carries the manifest: common controls 6, DPI awareness, the supported
// systems and no execution level. The running splitter shows the manifest
// at work: the loader gives it the common controls of version 6.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/gui_driver.h"
#include "gui/shell_driver.h"

namespace {

// The two resource tests walk this table, so a program added here needs both a version resource
// and a manifest. The file name is also compared with OriginalFilename, so its spelling must match
// the resource exactly, case included.
const struct {
    const char *file;
    const char *description;
} kPrograms[] = {
    {"Morvanta.exe", "Morvanta file splitter"},
    {"Quorin.exe", "Quorin, the Morvanta welder"},
    {"Headpiece.stu", "Morvanta Extractor"},
    {"morvanta-cli.exe", "Morvanta command-line tool"},
};

// Looks the name up in the string block 040904B0: language 0409 (US English), code page 04B0 hex,
// which is 1200 (Unicode). A missing entry gives "", so the caller's comparison fails with a
// readable message. The value found points into info and is copied on return.
std::string version_string(const std::vector<char> &info, const char *name) {
    char *value = nullptr;
    UINT length = 0;
    std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void **>(&value), &length) || !value) return "";
    return value;
}

std::string manifest_of(const std::string &path) {
    // Mapping as a data file runs no code of the program and loads none of its imports.
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return "";
    std::string text;
    // Type 24 is RT_MANIFEST, and id 1 is the one Windows reads when it starts an executable.
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    if (resource) {
        const char *bytes = static_cast<const char *>(LockResource(LoadResource(module, resource)));
        // Resource bytes carry no terminating zero, so the length must come from SizeofResource.
        // The copy has to be made before FreeLibrary unmaps them.
        if (bytes) text.assign(bytes, SizeofResource(module, resource));
    }
    FreeLibrary(module);
    return text;
}

TEST(ProgramInfo, VersionResourceNamesEachProgram) {
    for (const auto &p : kPrograms) {
        const std::string path = gui::dist_path(p.file);
        DWORD ignored = 0;
        DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
        // Size 0 means no readable version resource; stopping here keeps an empty buffer out of
        // the queries below.
        ASSERT_NE(size, 0u) << p.file;
        std::vector<char> info(size);
        ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data())) << p.file;
        EXPECT_EQ(version_string(info, "ProductName"), "Morvanta") << p.file;
        EXPECT_EQ(version_string(info, "FileDescription"), p.description) << p.file;
        EXPECT_EQ(version_string(info, "OriginalFilename"), p.file) << p.file;
        EXPECT_EQ(version_string(info, "ProductVersion"), MORVANTA_VERSION) << p.file;
        VS_FIXEDFILEINFO *fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void **>(&fixed), &length)) << p.file;
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu) << p.file;
        // The major number fills the high word and the minor the low one: 2.5 would be 0x00020005.
        // The remaining two numbers are in dwProductVersionLS, which is not compared.
        EXPECT_EQ(fixed->dwProductVersionMS, (DWORD(MORVANTA_VERSION_MAJOR) << 16) | MORVANTA_VERSION_MINOR)
            << p.file;
    }
}

TEST(ProgramInfo, ManifestInEachProgram) {
    const char *wanted[] = {
        "name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"", "<dpiAware",
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
    };
    for (const auto &p : kPrograms) {
        std::string manifest = manifest_of(gui::dist_path(p.file));
        ASSERT_FALSE(manifest.empty()) << p.file;
        for (const char *w : wanted) EXPECT_NE(manifest.find(w), std::string::npos) << p.file << ": " << w;
        // Any level would turn off the registry virtualisation the settings need.
        EXPECT_EQ(manifest.find("<requestedExecutionLevel"), std::string::npos) << p.file;
        EXPECT_EQ(manifest.find("<trustInfo"), std::string::npos) << p.file;
    }
}

TEST(ProgramInfo, RunningProgramsGetCommonControls6) {
    for (const char *file : {"Morvanta.exe", "Quorin.exe"}) {
        gui::Program program = gui::start_program(gui::dist_path(file));
        ASSERT_TRUE(program.process) << file;
        // The module path has to be read while the process still lives, hence before the kill.
        std::string comctl = gui::loaded_module_path(program.pid, "comctl32.dll");
        gui::kill_program(program);
        // Version 6 comes from the side-by-side store, the older one from system32.
        EXPECT_NE(comctl.find("common-controls"), std::string::npos) << file << ": " << comctl;
    }
}

}  // namespace
