// The --help texts of the tool and of each subcommand.
#pragma once

#include <string>

namespace morvanta {

std::string tool_help();
std::string split_help();
std::string weld_help();
std::string extract_help();
std::string info_help();
std::string verify_help();
std::string repair_help();
std::string recover_create_help();

}  // namespace morvanta
