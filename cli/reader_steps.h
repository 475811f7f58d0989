// The steps weld and verify share: loading the first volume with the weld
// engine, and getting the password of an encrypted package.
#pragma once

#include <string>

#include "cli/reader_options.h"
#include "cli/terminal_host.h"
#include "welder/weld_engine.h"

namespace morvanta {

constexpr int kStepOk = -1;

// Sets up Ctrl-C, the terminal host (existing files handled as given) and the
// weld state, then loads the first volume named in options. kStepOk, or the
// exit code after the error has been printed.
int open_first_volume(const ReaderOptions &options, ExistingFiles existing, TerminalHost *terminal, WeldState *state);

// An output written as a whole (weld, extract) goes into a temporary file in
// its folder first; on Windows that folder leaves room for the temporary
// file's name only up to a length. kStepOk, or the exit code (a path too long)
// after the error has been printed, before anything is read or written.
int check_output_folder(const std::string &output);

// For an encrypted package, the password from password_file or asked once on
// the terminal. kStepOk, or the exit code after the error has been printed.
int get_package_password(const std::string &password_file, WeldState *state);
// The same for any package: the password from password_file or asked once.
int ask_package_password(const std::string &password_file, std::string *password);

}  // namespace morvanta
