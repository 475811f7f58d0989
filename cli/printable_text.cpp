#include "cli/printable_text.h"

#include <cstdio>

namespace morvanta {
namespace {

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

}  // namespace

std::string printable(const std::string &text) {
    std::string out;
    for (unsigned char c : text) {
        if (!is_control(c)) {
            out += char(c);
            continue;
        }
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        out += hex;
    }
    return out;
}

bool has_control_characters(const std::string &text) {
    for (unsigned char c : text)
        if (is_control(c)) return true;
    return false;
}

}  // namespace morvanta
