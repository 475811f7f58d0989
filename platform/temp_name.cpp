/*
 * Builds and reads back temporary file names that carry a host tag, a process number and a serial.
 * temp_file_name writes the form and parse_temp_file_name takes it apart from the end, so the two
 * must change together.
 */
#include "platform/temp_name.h"

#include <cstdio>
#include <cstring>

namespace morvanta {
namespace {

constexpr char kEnding[] = ".TMP";

// A hexadecimal number of 1 to 8 digits in text[from, to), upper case as written.
bool parse_hex(const std::string &text, size_t from, size_t to, uint32_t *value) {
    // Eight digits fill 32 bits; a ninth would shift the first ones out.
    if (to <= from || to - from > 8) return false;
    *value = 0;
    for (size_t i = from; i < to; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return false;
        *value = *value << 4 | uint32_t(digit);
    }
    return true;
}

}  // namespace

std::string temp_file_name(const char *prefix, TempNameParts parts, uint32_t serial) {
    std::string name(prefix, strnlen(prefix, 3));
    char rest[40];
    // At most 32 bytes with the terminator, so rest never cuts the ending off.
    std::snprintf(rest, sizeof rest, "~%X.%X.%X%s", unsigned(parts.host), unsigned(parts.process),
                  unsigned(serial), kEnding);
    return name + rest;
}

// Read from the end, so that the prefix may hold any of the separators.
bool parse_temp_file_name(const std::string &name, TempNameParts *parts) {
    const size_t ending = sizeof kEnding - 1;
    if (name.size() <= ending || name.compare(name.size() - ending, ending, kEnding) != 0) return false;
    const size_t serial_end = name.size() - ending;
    // In "src~5F3A9C01.1F2E.7.TMP" serial_end is 19, serial_dot 17, process_dot 12 and tilde 3.
    const size_t serial_dot = name.rfind('.', serial_end - 1);
    if (serial_dot == std::string::npos || serial_dot == 0) return false;
    const size_t process_dot = name.rfind('.', serial_dot - 1);
    if (process_dot == std::string::npos || process_dot == 0) return false;
    const size_t tilde = name.rfind('~', process_dot - 1);
    // The prefix has at most three bytes, so the tilde cannot stand beyond index 3.
    if (tilde == std::string::npos || tilde > 3) return false;
    uint32_t serial = 0;
    // The process is stored before the host is parsed, so parts may be partly changed when this
    // gives false.
    return parse_hex(name, serial_dot + 1, serial_end, &serial) &&
           parse_hex(name, process_dot + 1, serial_dot, &parts->process) &&
           parse_hex(name, tilde + 1, process_dot, &parts->host);
}

uint32_t host_tag(const char *host_name) {
    uint32_t hash = 2166136261u;
    // The cast keeps bytes above 127 from being sign-extended, which would change the tag.
    for (const char *p = host_name; *p; ++p) hash = (hash ^ uint8_t(*p)) * 16777619u;
    return hash;
}

}  // namespace morvanta
