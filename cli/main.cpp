// morvanta-cli: the splitter's, the welder's and the extractor's engines on the command line.
#include <cstdio>
#include <cstring>
#ifndef _WIN32
#include <csignal>
#endif
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/help_text.h"
#include "cli/terminal_host.h"
#include "cli/typed_arguments.h"

namespace morvanta {

int usage_error(const std::string &command, const std::string &reason) {
    print_error(reason);
    std::fprintf(stderr, "Try 'morvanta-cli %s%s--help'.\n", command.c_str(), command.empty() ? "" : " ");
    return kExitUsage;
}

namespace {

int run(int argc, char **argv) {
    std::string altered;
    if (!arguments_as_typed(&altered)) {
        print_error("the argument '" + altered + "' is not what was typed: this system's code page lacks some of its "
                    "characters, which became look-alikes or '?'; nothing was read or written: use names "
                    "the code page holds");
        return kExitUsage;
    }
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (args.empty()) return usage_error("", "no command given: split, weld, extract, info, verify, repair or recover-create");
    std::string command = args[0];
    args.erase(args.begin());
    if (command == "-h" || command == "--help") {
        std::fputs(tool_help().c_str(), stdout);
        return kExitDone;
    }
    if (command == "--version") {
        std::printf("morvanta-cli %s\n", MORVANTA_VERSION);
        return kExitDone;
    }
    if (command == "help") {
        // "help split" is "split --help".
        if (args.empty()) return std::fputs(tool_help().c_str(), stdout), kExitDone;
        command = args[0];
        args.assign(1, "--help");
    }
    if (command == "split") return run_split(args);
    if (command == "weld") return run_weld(args);
    if (command == "extract") return run_extract(args);
    if (command == "info") return run_info(args);
    if (command == "verify") return run_verify(args);
    if (command == "repair") return run_repair(args);
    if (command == "recover-create") return run_recover_create(args);
    return usage_error("", "unknown command '" + command + "': split, weld, extract, info, verify, repair or recover-create");
}

}  // namespace
}  // namespace morvanta

int main(int argc, char **argv) {
    // No allocation settings: the engines keep one 256 KiB buffer for a whole
    // run, whatever the volume size, and the C library's defaults serve that
    // as fast, in as little memory, as mmap and trimming turned off do.
#ifndef _WIN32
    // A write beyond the file-size limit (ulimit -f) would end the tool by
    // SIGXFSZ; ignored, the write fails with EFBIG and the engine reports it
    // like any other failed write, leaving the files as its message says.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    return morvanta::run(argc, argv);
}
