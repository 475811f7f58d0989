// The weld engine speaks in message-box texts; the tool says the same in one
// line that names the file, and picks the exit code that fits.
#pragma once

#include <string>

namespace morvanta {

// One line for an engine message about the volume the engine last opened
// (file_activity()), and the exit code for it.
std::string describe_weld_message(const std::string &text, int *exit_code);

// The same for a fatal end (no memory, a volume that cannot be read); while
// a weld runs (note_weld_in_progress) it also names the partial output.
std::string describe_weld_fatal(const char *text);

// The reason line of a "The volume \"x\" is broken!" text, in lower case.
std::string broken_volume_reason(const std::string &text);

// Weld and verify say it alike: a count of 0 is read as one volume, as the welder does.
extern const char kCountZeroWarning[];

struct WeldState;
// The weld whose partial output a fatal end names; null when none runs.
void note_weld_in_progress(const WeldState *state);
// What a weld that ended early leaves: on the standard output "N verified
// bytes welded before" (partial_chunk: and part of the next chunk); a file
// is never left half-written (unfinished_output_note).
std::string partial_output_note(const WeldState &state, bool partial_chunk);
// "nothing was written; 'out' is unchanged" when a file is there, else that
// no file was made.
std::string unfinished_output_note(const std::string &output);

}  // namespace morvanta
