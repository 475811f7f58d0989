// The steps weld and verify share: loading the first volume with the weld
// engine, and getting the password of an encrypted package.
#pragma once

#include <string>

#include "cli/terminal_host.h"
#include "welder/weld_engine.h"

namespace morvanta {

constexpr int kStepOk = -1;

// Loads state->first_volume_path. kStepOk, or the exit code after the error
// has been printed.
int load_first(WeldState *state, TerminalHost *terminal);

// The password from password_file, or asked once on the terminal. kStepOk, or
// the exit code after the error has been printed.
int get_package_password(const std::string &password_file, std::string *password);

}  // namespace morvanta
