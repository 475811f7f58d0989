// The Windows build of morvanta-cli at the path limit: output folders of 240
// to 262 characters for weld, extract, split and the recovery commands. Each
// gives its files or a clear refusal; never a crash, never a stray file.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/support/windows_tool_win32.h"

namespace morvanta {
namespace test {
namespace {

std::wstring wide(const std::string &text) {
    std::wstring out(text.size(), L'\0');
    out.resize(size_t(MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), &out[0], int(out.size()))));
    return out;
}

// Paths past 260 characters are made and listed through the wide functions.
std::wstring long_form(const std::string &path) { return L"\\\\?\\" + wide(path); }

DWORD run_tool(const std::string &arguments) { return run_windows_tool(arguments); }

// A folder of exactly length characters under top, made level by level.
std::string make_folder_of_length(const std::string &top, size_t length) {
    std::string path = top;
    CreateDirectoryW(long_form(path).c_str(), nullptr);
    while (path.size() < length) {
        size_t left = length - path.size() - 1;  // after the separator
        size_t level = left > 120 ? 100 : left;
        path += "\\" + std::string(level, char('a' + path.size() % 26));
        CreateDirectoryW(long_form(path).c_str(), nullptr);
    }
    return path;
}

// The names in folder (files and folders).
std::set<std::string> names_in(const std::string &folder) {
    std::set<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((long_form(folder) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        char name[MAX_PATH * 2] = {};
        WideCharToMultiByte(CP_ACP, 0, found.cFileName, -1, name, sizeof name, nullptr, nullptr);
        if (std::string(name) != "." && std::string(name) != "..") names.insert(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

Bytes load_long(const std::string &path) {
    Bytes bytes;
    HANDLE file = CreateFileW(long_form(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    DWORD size = GetFileSize(file, nullptr), done = 0;
    bytes.resize(size);
    if (size && !ReadFile(file, bytes.data(), size, &done, nullptr)) bytes.clear();
    CloseHandle(file);
    return bytes;
}

bool remove_long(const std::string &path) { return DeleteFileW(long_form(path).c_str()) != 0; }

bool copy_long(const std::string &from, const std::string &to) {
    const Bytes bytes = load_long(from);
    HANDLE file = CreateFileW(long_form(to).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD done = 0;
    const bool written = !bytes.empty() && WriteFile(file, bytes.data(), DWORD(bytes.size()), &done, nullptr) &&
                         done == bytes.size();
    CloseHandle(file);
    return written;
}

// Folder lengths from 240 to 262: a file goes where its temporary file and its
// own path fit, otherwise the command refuses (exit 2) and writes nothing.
TEST(CliPathLimits, OutputFoldersFrom240To262Characters) {
    TempFolder folder;
    const std::string top = folder.path();
    ASSERT_LT(top.size(), 200u);
    CreateDirectoryA((top + "\\pk").c_str(), nullptr);
    const Bytes source = pattern(200000, 3);
    ASSERT_TRUE(write_bytes(top + "\\pk\\s", source));
    ASSERT_EQ(run_tool("split " + quoted(top + "\\pk\\s") + " -s 100K --next-dress bare -o " + quoted(top + "\\pk")), 0u);
    const std::string first = quoted(top + "\\pk\\s - 01.exe");
    // A package with its recovery files, made where their paths fit, to be
    // repaired in the long folders.
    CreateDirectoryA((top + "\\rp").c_str(), nullptr);
    ASSERT_EQ(run_tool("split " + quoted(top + "\\pk\\s") + " -s 100K --first-dress bare --next-dress bare -o " +
                       quoted(top + "\\rp")),
              0u);
    ASSERT_EQ(run_tool("recover-create -q " + quoted(top + "\\rp\\s - 01.mrv") + " --recovery 50"), 0u);
    std::set<std::string> without_second = names_in(top + "\\rp");
    ASSERT_EQ(without_second.erase("s - 02.mrv"), 1u);
    // The temporary file's folder, with its separator, takes up to 246 characters.
    const size_t temp_folder_limit = 245;

    for (size_t length = 240; length <= 262; ++length) {
        SCOPED_TRACE("folder of " + std::to_string(length) + " characters");
        const std::string d = make_folder_of_length(top + "\\" + std::to_string(length), length);
        ASSERT_EQ(d.size(), length);
        const DWORD expected = length <= temp_folder_limit ? 0 : 2;

        // A lost volume rebuilt: every recovery file ("s - 01.mrv.vol00+13.par2",
        // 24 characters) must be readable and the rebuilt volume's temporary
        // file "s - 02.mrv.<8 hex>.rebuilding" (30) fit beside it, or nothing
        // is changed (exit 2).
        for (const std::string &name : without_second)
            ASSERT_TRUE(copy_long(top + "\\rp\\" + name, d + "\\" + name)) << name;
        const DWORD repaired = run_tool("repair -q " + quoted(d + "\\s - 01.mrv"));
        EXPECT_EQ(repaired, length + 1 + 30 <= 260 ? 0u : 2u);
        if (repaired == 0) {
            EXPECT_EQ(load_long(d + "\\s - 02.mrv"), load_long(top + "\\rp\\s - 02.mrv"));
        } else {
            EXPECT_EQ(names_in(d), without_second);
        }
        for (const std::string &name : names_in(d)) remove_long(d + "\\" + name);

        EXPECT_EQ(run_tool("weld " + first + " -o " + quoted(d + "\\a")), expected);
        // Two backslashes before the closing quote: one, and the quote ends the argument.
        EXPECT_EQ(run_tool("weld " + first + " -o " + quoted(d + "\\\\")), expected);
        EXPECT_EQ(run_tool("weld " + first + " --force -o " + quoted(d + "\\a")), expected);
        std::set<std::string> welded = expected == 0 ? std::set<std::string>{"a", "s"} : std::set<std::string>{};
        EXPECT_EQ(names_in(d), welded);
        if (expected == 0) EXPECT_EQ(load_long(d + "\\a"), source);
        for (const std::string &name : welded) remove_long(d + "\\" + name);

        EXPECT_EQ(run_tool("extract " + first + " -C " + quoted(d)), expected);
        EXPECT_EQ(names_in(d), expected == 0 ? std::set<std::string>{"s"} : std::set<std::string>{});
        if (expected == 0) EXPECT_EQ(load_long(d + "\\s"), source);
        remove_long(d + "\\s");

        // Bare volumes "s - 01.mrv" and "s - 02.mrv", each written into a
        // temporary file beside its place first.
        DWORD split = run_tool("split " + quoted(top + "\\pk\\s") + " -s 100K --first-dress bare --next-dress bare -o " +
                               quoted(d));
        const std::set<std::string> volumes = {"s - 01.mrv", "s - 02.mrv"};
        EXPECT_EQ(split, length <= temp_folder_limit ? 0u : 2u);
        EXPECT_EQ(names_in(d), split == 0 ? volumes : std::set<std::string>{});
        if (split != 0) continue;

        // The recovery files beside the volumes: made where every one's path
        // fits, or refused leaving the volumes alone.
        DWORD made = run_tool("recover-create -q " + quoted(d + "\\s - 01.mrv") + " --recovery 50");
        EXPECT_EQ(made, length + 1 + 24 <= 260 ? 0u : 2u);
        std::set<std::string> names = names_in(d);
        if (made != 0) {
            EXPECT_EQ(names, volumes);
            continue;
        }
        EXPECT_GT(names.size(), volumes.size());
        for (const std::string &name : names) EXPECT_EQ(name.find(".TMP"), std::string::npos) << name;
    }
}

// An argument with characters the ANSI code page lacks reaches the tool as a
// look-alike ("ｒｅｐｏｒｔ.bin" as "report.bin"): it is refused, and the
// file the look-alike names stays as it was.
TEST(CliPathLimits, ArgumentNotHeldByTheCodePageIsRefused) {
    TempFolder folder;
    const std::string top = folder.path();
    const Bytes source = pattern(30000, 4), kept = pattern(100, 5);
    ASSERT_TRUE(write_bytes(top + "\\src.bin", source));
    ASSERT_TRUE(write_bytes(top + "\\report.bin", kept));
    ASSERT_EQ(run_tool("split " + quoted(top + "\\src.bin") + " --first-dress bare --next-dress bare -o " + quoted(top)), 0u);
    std::wstring line = L"\"" + wide(MORVANTA_CLI_WINDOWS) + L"\" weld \"" + wide(top) + L"\\src - 01.mrv\" --force -o \"" +
                        wide(top) + L"\\\xFF52\xFF45\xFF50\xFF4F\xFF52\xFF54.bin\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                               &process));
    WaitForSingleObject(process.hProcess, 120000);
    DWORD code = DWORD(-1);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(code, 2u);
    EXPECT_EQ(load_bytes(top + "\\report.bin"), kept);
}

}  // namespace
}  // namespace test
}  // namespace morvanta
