// The names of the temporary files the engines write into on POSIX, made so
// that a later run knows which of them a run that was killed left: the
// prefix's first three bytes, "~", a tag of the host, the process number and
// a serial, each in hexadecimal, and ".TMP" ("src~5f3a9c01.1f2e.7.TMP").
#pragma once

#include <cstdint>
#include <string>

namespace morvanta {

struct TempNameParts {
    uint32_t host = 0;
    uint32_t process = 0;
};

std::string temp_file_name(const char *prefix, TempNameParts parts, uint32_t serial);

// True when name has that form; parts then tells whose it is.
bool parse_temp_file_name(const std::string &name, TempNameParts *parts);

// A tag of a host name (FNV-1a): the same on every run of one host.
uint32_t host_tag(const char *host_name);

}  // namespace morvanta
