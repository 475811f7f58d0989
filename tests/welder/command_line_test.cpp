/*
 * Checks how first_command_argument cuts the first argument out of a raw command line: leading
 * blanks are skipped, and a blank ends the argument unless it stands inside quotes.
 */
#include "welder/command_line.h"

#include <gtest/gtest.h>

namespace morvanta {
namespace {

// Quotes are dropped wherever they open, even in mid-path, and an unclosed one runs to the end of
// the text.
TEST(QuorinCommandLine, FirstArgument) {
    const struct {
        const char *arguments;
        const char *first;
    } cases[] = {
        {nullptr, ""},
        {"", ""},
        {"   \t ", ""},
        {"C:\\pkg\\data - 01.exe", "C:\\pkg\\data"},
        {"\"C:\\My Files\\data - 01.exe\"", "C:\\My Files\\data - 01.exe"},
        {"  \"C:\\My Files\\a.mrv\" \"C:\\other.mrv\"", "C:\\My Files\\a.mrv"},
        {"C:\\a.exe C:\\b.exe", "C:\\a.exe"},
        {"\"C:\\unclosed quote\\a.exe", "C:\\unclosed quote\\a.exe"},
        {"C:\\\"My Files\"\\a.exe tail", "C:\\My Files\\a.exe"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(first_command_argument(c.arguments), c.first) << (c.arguments ? c.arguments : "(null)");
}

}  // namespace
}  // namespace morvanta
