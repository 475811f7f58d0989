// The weld engine's verdicts, said in one line that names the file, with the
// exit code that fits.
#pragma once

#include <string>

namespace morvanta {

struct VolumeProblem;

// Whether a file is at a volume's path: a link there counts by the file it
// leads to, so that a dangling link is a missing volume, as the engines see it.
bool volume_file_is_there(const std::string &path);

// One line for a volume the engine could not use, and the exit code for it.
std::string describe_weld_problem(const VolumeProblem &problem, int *exit_code);

struct WeldState;
// The same for a fatal condition that ended the engine (WeldState::fatal: no
// memory, a volume that cannot be read), naming the file read last.
std::string describe_weld_fatal(const WeldState &state);

// What is wrong with a broken volume, the tool's own words: "is broken: it is
// too short ...", or "is of another package, or cut".
std::string broken_volume_words(const VolumeProblem &problem);

// Weld and verify say it alike: a count of 0 is read as one volume, as the welder does.
extern const char kCountZeroWarning[];

// What a weld that ended early leaves: on the standard output "N verified
// bytes welded before" (partial_chunk: and part of the next chunk); a file
// is never left half-written (unfinished_output_note).
std::string partial_output_note(const WeldState &state, bool partial_chunk);
// "nothing was written; 'out' is unchanged" when a file is there, else that
// no file was made.
std::string unfinished_output_note(const std::string &output);

}  // namespace morvanta
