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

// The same for a fatal end (no memory, a volume that cannot be read); while
// a weld runs (note_weld_in_progress) it also names the partial output.
std::string describe_weld_fatal(const char *text);

// What is wrong with a broken volume, the tool's own words: "is broken: it is
// too short ...", or "is of another package, or cut".
std::string broken_volume_words(const VolumeProblem &problem);

// Weld and verify say it alike: a count of 0 is read as one volume, as the welder does.
extern const char kCountZeroWarning[];

struct WeldState;
// The weld whose partial output a fatal end names; null when none runs.
void note_weld_in_progress(const WeldState *state);
// The state whose fatal end (WeldState::fatal) describe_weld_fatal words.
void note_weld_reader(const WeldState *state);
// What a weld that ended early leaves: on the standard output "N verified
// bytes welded before" (partial_chunk: and part of the next chunk); a file
// is never left half-written (unfinished_output_note).
std::string partial_output_note(const WeldState &state, bool partial_chunk);
// "nothing was written; 'out' is unchanged" when a file is there, else that
// no file was made.
std::string unfinished_output_note(const std::string &output);

}  // namespace morvanta
