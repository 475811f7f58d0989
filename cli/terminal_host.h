// The engines' Host on a terminal: a progress line on standard error, the
// existing-file question asked on the terminal (or answered by --force,
// --skip-existing, or refused when nobody can be asked), Ctrl-C as cancel.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/split_options.h"
#include "package/host.h"

namespace morvanta {

struct TerminalHost {
    Host host;
    bool show_progress = false;  // standard error is a terminal and not --quiet
    bool interactive = false;    // questions can be asked on the terminal
    ExistingFiles existing = ExistingFiles::Ask;
    std::string volume_folder;   // the folder of the files asked about, for messages

    // What happened, for the command's closing message.
    std::string refused_file;           // an existing file that was not overwritten
    std::string kept_file;              // an existing file kept, as --skip-existing asks
    bool declined = false;              // the user answered no or quit
    // The exit code of an engine's fatal condition: a failure, unless the
    // command knows its cause better (a volume that is missing is an
    // incomplete package).
    int fatal_exit_code = 1;

    // The progress line; the command drives it itself when the engine's
    // set_progress is not what it wants to show.
    bool engine_progress = true;
    std::string label;
    uint64_t total = 0;
    uint64_t done = 0;
    bool started = false;
    std::chrono::steady_clock::time_point start_time, last_draw;
    size_t drawn_width = 0;
};

void init_terminal_host(TerminalHost *t, bool quiet, ExistingFiles existing);

// Progress updates from the command itself (the weld engine has none of its own).
void progress_start(TerminalHost *t, uint64_t total);
void progress_update(TerminalHost *t, uint64_t done, const std::string &label, bool force_draw = false);
// Removes the progress line, so that the next text starts on a clean line.
void progress_clear(TerminalHost *t);

// Prints "morvanta-cli: " + text on standard error, clearing any progress line.
void print_error(const std::string &text);

// A yes/no question on the terminal; no for an empty answer, end of input or Ctrl-C.
bool ask_yes_no(const std::string &question);

// The text of a message box on one line: its lines joined with spaces.
std::string join_lines(const char *text);

}  // namespace morvanta
