// The command lines of the subcommands that read a package: weld, extract, info and verify.
#pragma once

#include <string>
#include <vector>

namespace morvanta {

struct ReaderOptions {
    bool help = false;
    bool quiet = false;
    bool json = false;  // info, verify: what was found, as one JSON document on standard output
    bool force = false;          // weld, extract: overwrite existing files
    bool skip_existing = false;  // extract: keep existing files
    bool ignore_recovery = false;  // weld, extract, verify: the package's own checks alone, no recovery files
    std::string first_volume;
    std::string output;         // weld: empty, the source file name in the current folder
    std::string password_file;  // weld, extract, verify: empty, ask on the terminal when encrypted
    std::string folder;         // extract: the folder to extract into; empty, the current folder
};

enum class ReaderCommand { Weld, Extract, Info, Verify };

// Reads the words after the subcommand. False with a one-line reason on a usage error.
bool parse_reader_options(ReaderCommand command, const std::vector<std::string> &args, ReaderOptions *out,
                          std::string *error);

}  // namespace morvanta
