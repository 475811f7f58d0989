#include "cli/weld_messages.h"

#include <cstring>

#include "cli/exit_codes.h"
#include "cli/terminal_host.h"
#include "cli/tracked_files.h"
#include "platform/file.h"
#include "welder/weld_engine.h"

namespace morvanta {
namespace {

bool starts_with(const std::string &text, const char *prefix) { return text.compare(0, std::strlen(prefix), prefix) == 0; }

// The second line of a box text, without its full stop: the reason in
// "The volume \"x\" is broken!\nIt is too short ...\nProbably ...".
std::string second_line(const std::string &text) {
    size_t start = text.find('\n');
    if (start == std::string::npos) return "";
    size_t end = text.find('\n', start + 1);
    std::string line = text.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    if (!line.empty() && line.back() == '.') line.pop_back();
    if (!line.empty() && line[0] >= 'A' && line[0] <= 'Z') line[0] = char(line[0] - 'A' + 'a');
    return line;
}

const WeldState *g_weld = nullptr;

}  // namespace

const char kCountZeroWarning[] =
    "warning: the first volume counts 0 volumes (the split that made it did not finish); it is read as a package of one volume";

std::string broken_volume_reason(const std::string &text) { return second_line(text); }

void note_weld_in_progress(const WeldState *state) { g_weld = state; }

std::string partial_output_note(const WeldState &state, bool partial_chunk) {
    if (state.output_stream) {
        std::string bytes =
            std::to_string(state.output_verified) + " verified byte" + (state.output_verified == 1 ? "" : "s");
        std::string tail = partial_chunk ? " and the part of the next chunk written before the failure" : " welded before";
        return "the standard output has received " + bytes + tail;
    }
    return unfinished_output_note(state.output_written);
}

std::string unfinished_output_note(const std::string &output) {
    // A failed run never touches the output's name: what is there now was there before.
    return file_exists(native_file_ops(), output.c_str()) ? "nothing was written; '" + output + "' is unchanged"
                                                          : "nothing was written; no file '" + output + "' was made";
}

std::string describe_weld_message(const std::string &text, int *exit_code) {
    const FileActivity &a = file_activity();
    const std::string &path = a.last_read_path;
    *exit_code = kExitDamaged;
    if (starts_with(text, "Cannot open the first volume!")) {
        *exit_code = kExitFailure;
        return "cannot open '" + path + "': " + a.last_error;
    }
    if (starts_with(text, "Cannot open a volume!")) {
        // A volume that is there but cannot be opened is a failure to read, not a broken package.
        if (file_exists(native_file_ops(), path.c_str())) *exit_code = kExitFailure;
        return "cannot open the volume '" + path + "': " + a.last_error;
    }
    if (starts_with(text, "Volume size seems to be inproper!"))
        return "'" + path + "' cannot be a volume: its size cannot be read or is 4 GiB or more";
    if (starts_with(text, "The file doesn't seem to be a Morvanta package volume!"))
        return "'" + path + "' is not a volume of a Morvanta package";
    if (starts_with(text, "The file doesn't seem to be a first volume!"))
        return "'" + path + "' is not the first volume of a package";
    if (starts_with(text, "The volume \"")) {
        size_t end = text.find('"', 12);
        std::string name = end == std::string::npos ? path : text.substr(12, end - 12);
        return "the volume '" + name + "' is broken: " + second_line(text);
    }
    return join_lines(text.c_str());
}

std::string describe_weld_fatal(const char *text) {
    const FileActivity &a = file_activity();
    std::string line;
    if (starts_with(text, "Not enough memory!")) line = "not enough memory to read '" + a.last_read_path + "'";
    else if (starts_with(text, "Cannot read the volume!")) line = "cannot read '" + a.last_read_path + "': " + a.last_error;
    else line = join_lines(text);
    return g_weld ? line + "; " + partial_output_note(*g_weld, false) : line;
}

}  // namespace morvanta
