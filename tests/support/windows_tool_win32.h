// Runs the Windows build of morvanta-cli from a Windows test, as a user's
// command line would, and tells its exit code.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace morvanta {
namespace test {

// Runs the tool with the given arguments (each quoted) and returns its exit
// code; DWORD(-1) when it cannot start.
inline DWORD run_windows_tool(const std::string &arguments) {
    std::string program = MORVANTA_CLI_WINDOWS;
    std::string line = "\"" + program + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // Wine may refuse a new process for a moment on a loaded machine: that is
    // no fault of the tool, so a refused start is tried once more.
    bool started = false;
    for (int attempt = 0; attempt < 2 && !started; ++attempt)
        started = CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                 nullptr, &startup, &process) != 0;
    if (!started) {
        ADD_FAILURE() << "cannot start the tool (error " << GetLastError() << "): " << line;
        return DWORD(-1);
    }
    WaitForSingleObject(process.hProcess, 120000);
    DWORD code = DWORD(-1);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

inline std::string quoted(const std::string &text) { return "\"" + text + "\""; }

}  // namespace test
}  // namespace morvanta
