// The Windows build of morvanta-cli with names Windows takes for something
// else: stored names that open a device, a device name given for the stored
// name, and ZIP entries that Windows would make one file.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/volume_format.h"
#include "tests/package/volume_builder.h"
#include "tests/support/temp_folder.h"
#include "tests/support/windows_tool_win32.h"
#include "tests/support/zip_builder.h"

namespace morvanta {
namespace test {
namespace {

// Runs the tool with its standard error going to a file in folder; what it
// said goes to *said. It runs in working_folder when one is given.
DWORD run_tool_saying(const TempFolder &folder, const std::string &arguments, std::string *said,
                      const std::string &working_folder = "") {
    const std::string said_path = folder.file("said.txt");
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE out = CreateFileA(said_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return DWORD(-1);
    std::string line = "\"" + std::string(MORVANTA_CLI_WINDOWS) + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out;
    startup.hStdError = out;
    PROCESS_INFORMATION process = {};
    DWORD code = DWORD(-1);
    if (CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                       working_folder.empty() ? nullptr : working_folder.c_str(), &startup, &process)) {
        WaitForSingleObject(process.hProcess, 120000);
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        ADD_FAILURE() << "cannot start the tool: " << line;
    }
    CloseHandle(out);
    const Bytes bytes = load_bytes(said_path);
    said->assign(bytes.begin(), bytes.end());
    DeleteFileA(said_path.c_str());
    return code;
}

// The files in folder.
std::vector<std::string> files_in(const std::string &folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// A package made elsewhere with a stored name Windows opens as a device: weld
// and extract tell it is no plain file name here (exit 4) and advise -o,
// before anything is made; weld with -o gives the file.
TEST(CliWindowsNames, StoredDeviceNamesAreNoPlainFileNames) {
    const char *const names[] = {"NUL", "CON", "NUL.txt", "COM1", "LPT1.log", "AUX", "CONIN$"};
    for (const char *stored : names) {
        SCOPED_TRACE(stored);
        TempFolder folder;
        const Bytes data = pattern(3000, 7);
        VolumeParts parts;
        parts.stub = pattern(2000, 6);  // dressed: extract takes it too
        parts.chunk = data;
        HeaderFields fields;
        fields.source_file_name = stored;
        const std::string first = folder.file("pkg - 01.exe");
        ASSERT_TRUE(write_bytes(first, compose_first_volume(parts, fields, 1)));
        const std::string out = folder.file("out");
        ASSERT_TRUE(CreateDirectoryA(out.c_str(), nullptr));

        std::string said;
        // weld writes the stored name into the working folder.
        EXPECT_EQ(run_tool_saying(folder, "weld " + quoted(first), &said, out), 4u);
        EXPECT_NE(said.find("-o"), std::string::npos) << said;
        EXPECT_EQ(run_tool_saying(folder, "weld " + quoted(first) + " --force", &said, out), 4u);
        EXPECT_EQ(run_tool_saying(folder, "extract " + quoted(first) + " -C " + quoted(out), &said), 4u);
        EXPECT_NE(said.find("-o"), std::string::npos) << said;
        EXPECT_TRUE(files_in(out).empty());

        EXPECT_EQ(run_tool_saying(folder, "weld " + quoted(first) + " -o " + quoted(out + "\\data.bin"), &said), 0u)
            << said;
        EXPECT_EQ(load_bytes(out + "\\data.bin"), data);
    }
}

// A device name given for the stored name would make a package that Windows
// cannot weld under its name: refused before anything is written.
TEST(CliWindowsNames, DeviceNameForTheStoredNameIsRefused) {
    const char *const names[] = {"CON", "nul.txt", "COM1"};
    TempFolder folder;
    ASSERT_TRUE(write_bytes(folder.file("src.bin"), pattern(3000, 2)));
    const std::string out = folder.file("out");
    ASSERT_TRUE(CreateDirectoryA(out.c_str(), nullptr));
    for (const char *name : names) {
        SCOPED_TRACE(name);
        std::string said;
        EXPECT_EQ(run_tool_saying(folder,
                                  "split " + quoted(folder.file("src.bin")) + " --first-dress bare --next-dress bare" +
                                      " --source-name " + quoted(name) + " -o " + quoted(out),
                                  &said),
                  2u);
        EXPECT_NE(said.find("--source-name"), std::string::npos) << said;
        EXPECT_TRUE(files_in(out).empty());
    }
}

// Entries of one archive that Windows would take for one file: the second is
// refused by name, never unpacked over the first, with or without --force.
TEST(CliWindowsNames, ZipEntriesThatWindowsWouldMergeAreRefused) {
    struct Case {
        const char *first, *second;
    };
    const Case cases[] = {
        {"Report.txt", "report.TXT"},
        {"docs/a.txt", "DOCS/A.txt"},
        {"trail", "trail."},
        {"trail", "trail "},
    };
    for (const Case &c : cases) {
        for (const char *force : {"", " --force"}) {
            SCOPED_TRACE(std::string(c.first) + " / " + c.second + force);
            TempFolder folder;
            const Bytes first_bytes = pattern(100, 1), second_bytes = pattern(200, 2);
            ASSERT_TRUE(write_bytes(folder.file("archive.zip"),
                                    make_zip({{c.first, first_bytes}, {c.second, second_bytes}})));
            std::string said;
            ASSERT_EQ(run_tool_saying(folder, "split " + quoted(folder.file("archive.zip")) + " --zip -o " +
                                                  quoted(folder.path()),
                                      &said),
                      0u)
                << said;
            const std::string out = folder.file("out");
            EXPECT_EQ(run_tool_saying(folder,
                                      "extract " + quoted(folder.file("archive - 01.exe")) + force + " -C " +
                                          quoted(out),
                                      &said),
                      4u);
            EXPECT_NE(said.find(c.second), std::string::npos) << said;
            std::string first_path = out + "\\" + c.first;
            for (char &ch : first_path)
                if (ch == '/') ch = '\\';
            EXPECT_EQ(load_bytes(first_path), first_bytes);
        }
    }
}

}  // namespace
}  // namespace test
}  // namespace morvanta
