// A small getopt_long: "--name value", "--name=value", "-x value", "-xvalue",
// grouped short flags ("-qf"), and "--" ending the options. Options and
// operands may come in any order.
#pragma once

#include <string>
#include <vector>

namespace morvanta {

struct OptionDef {
    const char *long_name;  // without the leading "--"
    char short_name;        // 0: none
    bool takes_value;
    int id;
};

struct ParsedOption {
    int id;
    std::string value;
    std::string spelled;  // as written, "--size" or "-s", for messages
};

struct ParsedArguments {
    std::vector<ParsedOption> options;  // in command-line order
    std::vector<std::string> operands;
};

// Parses args (the words after the subcommand) against table. On a wrong word
// returns false with a one-line reason in *error. After "--" every word is an
// operand, so a file name that starts with '-' is given after it.
bool parse_arguments(const std::vector<std::string> &args, const std::vector<OptionDef> &table,
                     ParsedArguments *out, std::string *error);

}  // namespace morvanta
