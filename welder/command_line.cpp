/*
 * Builds the argument in one pass over the characters, a quote only switching whether a blank ends
 * it.
 */
#include "welder/command_line.h"

namespace morvanta {

std::string first_command_argument(const char *arguments) {
    std::string argument;
    if (!arguments) return argument;
    const char *p = arguments;
    while (*p == ' ' || *p == '\t') ++p;
    bool quoted = false;
    for (; *p; ++p) {
        // Quotes may open mid-word: a" b"c gives a bc.
        if (*p == '"') {
            quoted = !quoted;
        } else if (!quoted && (*p == ' ' || *p == '\t')) {
            break;
        } else {
            argument += *p;
        }
    }
    return argument;
}

}  // namespace morvanta
