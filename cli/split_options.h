// The split subcommand's command line, turned into the splitter's own
// PackageSettings so that the engine writes what the splitter writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "splitter/package_settings.h"

namespace morvanta {

// How a volume kind is dressed: an executable stub, a custom stub, or nothing.
enum class Dress { Executable, Custom, Bare };

// What to do with an existing file: ask on a terminal (refuse without one),
// overwrite it (--force) or take the next number (--skip-existing).
enum class ExistingFiles { Ask, Overwrite, Skip };

struct SplitOptions {
    bool help = false;
    bool quiet = false;
    bool json = false;  // what was written, as one JSON document on standard output
    ExistingFiles existing = ExistingFiles::Ask;
    // The splitter's defaults, with what the command line sets.
    PackageSettings settings;
    Dress first_dress = Dress::Executable;
    Dress next_dress = Dress::Executable;
    std::string first_stub, next_stub;  // custom stubs; empty: the defaults beside the tool
    std::string image, mask;            // leftside picture; empty: the defaults beside the tool
    std::string password_file;          // empty: ask on the terminal when encrypting
    bool encrypt = false;               // --encrypt or --password-file
    uint32_t recovery_percent = 0;      // --recovery: recovery files over the volumes; 0: none
    uint32_t recovery_files = 0;        // --recovery-files; 0: chosen from the volume size
};

// Reads the words after "split". False with a one-line reason on a usage error.
bool parse_split_options(const std::vector<std::string> &args, SplitOptions *out, std::string *error);

// Points the defaults at the files beside the tool (program_folder ends with
// the path separator) and sets each kind's stub file name from its dress, as
// the splitter's window does before a split.
void complete_split_settings(SplitOptions *options, const std::string &program_folder);

}  // namespace morvanta
