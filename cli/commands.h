// The subcommands. Each takes the words after its name and returns the exit code.
#pragma once

#include <string>
#include <vector>

namespace morvanta {

int run_split(const std::vector<std::string> &args);
int run_weld(const std::vector<std::string> &args);
int run_extract(const std::vector<std::string> &args);
int run_info(const std::vector<std::string> &args);
int run_verify(const std::vector<std::string> &args);
int run_repair(const std::vector<std::string> &args);
int run_recover_create(const std::vector<std::string> &args);

// Prints a usage error and the hint to --help; returns kExitUsage.
int usage_error(const std::string &command, const std::string &reason);

}  // namespace morvanta
