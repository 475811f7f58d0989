/*
 * Splits the command line into options and operands in one pass from left to right. A word is
 * tested as "--", then as a long option, then as a group of short ones, and what is left is an
 * operand, so the order of the tests matters. The caller's table gives the id and says whether a
 * value follows. The first wrong word ends the parse with a message.
 */
#include "cli/argument_parser.h"

namespace morvanta {
namespace {

const OptionDef *find_long(const std::vector<OptionDef> &table, const std::string &name) {
    // The whole name has to match, so an abbreviation is not found. The null test comes first
    // because a std::string must not be compared with a null pointer.
    for (const OptionDef &s : table)
        if (s.long_name && name == s.long_name) return &s;
    return nullptr;
}

const OptionDef *find_short(const std::vector<OptionDef> &table, char name) {
    for (const OptionDef &s : table)
        if (s.short_name && s.short_name == name) return &s;
    return nullptr;
}

// A word that starts with '-' and is no option may be meant as a file name:
// the message says how to give one.
std::string unknown_option(const std::string &spelled, const std::string &word) {
    std::string text = "unknown option '" + spelled + "'";
    // With an unknown z in "-qz" the text reads: unknown option '-z' in '-qz'.
    if (word != spelled) text += " in '" + word + "'";
    return text + " (a file name that starts with '-' goes after '--')";
}

}  // namespace

// *out is emptied first; after a failure it still holds what was parsed before the wrong word.
bool parse_arguments(const std::vector<std::string> &args, const std::vector<OptionDef> &table,
                     ParsedArguments *out, std::string *error) {
    *out = ParsedArguments();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &word = args[i];
        if (word == "--") {
            out->operands.insert(out->operands.end(), args.begin() + long(i) + 1, args.end());
            return true;
        }
        if (word.size() > 2 && word.compare(0, 2, "--") == 0) {
            size_t equals = word.find('=');
            // In "--size=5" the '=' is at index 6, so 6 - 2 = 4 characters from index 2 give
            // "size".
            std::string name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            const OptionDef *def = find_long(table, name);
            std::string spelled = "--" + name;
            if (!def) return *error = unknown_option(spelled, word), false;
            ParsedOption option{def->id, "", spelled};
            if (def->takes_value) {
                // "--size=" counts as a value, an empty one, and does not reach for the next word.
                if (equals != std::string::npos) {
                    option.value = word.substr(equals + 1);
                } else if (i + 1 < args.size()) {
                    // The next word is taken whatever it looks like, even "--" or another option;
                    // ++i keeps the outer loop from reading it again.
                    option.value = args[++i];
                } else {
                    return *error = "option '" + spelled + "' needs a value", false;
                }
            } else if (equals != std::string::npos) {
                return *error = "option '" + spelled + "' takes no value", false;
            }
            out->options.push_back(option);
            continue;
        }
        if (word.size() > 1 && word[0] == '-') {
            // One or more short options; one that takes a value ends the group.
            for (size_t k = 1; k < word.size(); ++k) {
                const OptionDef *def = find_short(table, word[k]);
                std::string spelled = std::string("-") + word[k];
                if (!def) return *error = unknown_option(spelled, word), false;
                ParsedOption option{def->id, "", spelled};
                if (def->takes_value) {
                    // The rest of the word is the value as it stands: "-s5" gives "5", and "-s=5"
                    // gives "=5".
                    if (k + 1 < word.size()) {
                        option.value = word.substr(k + 1);
                    } else if (i + 1 < args.size()) {
                        option.value = args[++i];
                    } else {
                        return *error = "option '" + spelled + "' needs a value", false;
                    }
                    out->options.push_back(option);
                    break;
                }
                out->options.push_back(option);
            }
            continue;
        }
        out->operands.push_back(word);  // "-" alone is an operand too
    }
    return true;
}

}  // namespace morvanta
