/*
 * Puts the welder's verdicts and its unfinished results into words for the user.
 * describe_weld_problem and describe_weld_fatal take the system's reason from the shared file
 * activity, so they must run before another tracked file operation replaces it. The first also
 * picks the exit code and leaves verdicts on a volume's content to broken_volume_words. The two
 * output notes tell what a weld that ended early left behind.
 */
#include "cli/weld_messages.h"


#include "cli/exit_codes.h"
#include "cli/terminal_host.h"
#include "cli/tracked_files.h"
#include "platform/file.h"
#include "platform/local_path.h"
#include "welder/weld_engine.h"

namespace morvanta {

const char kCountZeroWarning[] =
    "warning: the first volume counts 0 volumes (the split that made it did not finish); it is read as a package of one volume";

std::string broken_volume_words(const VolumeProblem &problem) {
    switch (problem.verdict) {
    case ChainVerdict::OtherPackage: return "is of another package, or cut";
    case ChainVerdict::LongSourceName:
        return "is broken: the source file name in its header is longer than 260 characters";
    case ChainVerdict::TooShort: return "is broken: it is too short to hold its header, data and checksum";
    case ChainVerdict::NameWithoutEnd: return "is broken: the name of the next volume stored in it has no end";
    case ChainVerdict::NameNotPlain:
        return "is broken: the next volume name \"" + problem.detail + "\" stored in it is not a plain file name";
    case ChainVerdict::PathTooLong:
        return "is broken: the path of its next volume \"" + problem.detail + "\" is longer than " +
               std::to_string(kLongestVolumePath) + " characters";
    case ChainVerdict::ReachedTwice:
        return "is broken: it is reached a second time: the names of the volumes lead back to it";
    case ChainVerdict::NotRegularFile: return "is broken: it is not a regular file";
    default: return "is broken: ";
    }
}

std::string partial_output_note(const WeldState &state, bool partial_chunk) {
    if (state.output_stream) {
        // Bytes sent to a stream cannot be taken back, so the note counts them: 1 gives "1
        // verified byte", 0 and 4096 give "bytes".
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

bool volume_file_is_there(const std::string &path) {
    FileInfo info;
    // The native table, not the tracked one: this check runs between the failed open and the
    // reading of last_error in describe_weld_problem, and must not replace that reason.
    const FileOps &files = native_file_ops();
    // A folder at the path does not count as a volume. Where the table has no inspect, plain
    // existence decides.
    return files.inspect ? files.inspect(path.c_str(), true, &info) && info.kind != FileKind::Folder
                         : file_exists(files, path.c_str());
}

std::string describe_weld_problem(const VolumeProblem &problem, int *exit_code) {
    const FileActivity &a = file_activity();
    const std::string &path = problem.path;
    *exit_code = kExitDamaged;
    // The code starts as kExitDamaged; only lack of memory, a first volume that cannot be opened,
    // or a later one that is there but does not open turns it into kExitFailure.
    switch (problem.verdict) {
    case ChainVerdict::Missing:
        if (problem.first) {
            *exit_code = kExitFailure;
            return "cannot open '" + path + "': " + a.last_error;
        }
        // A volume that is there but cannot be opened is a failure to read, not a broken package.
        if (volume_file_is_there(path)) *exit_code = kExitFailure;
        return "cannot open the volume '" + path + "': " + a.last_error;
    case ChainVerdict::ImproperSize:
        return "'" + path + "' cannot be a volume: its size cannot be read or is 4 GiB or more";
    case ChainVerdict::NotAVolume: return "'" + path + "' is not a volume of a Morvanta package";
    case ChainVerdict::NotFirstVolume: return "'" + path + "' is not the first volume of a package";
    case ChainVerdict::NoMemory:
        *exit_code = kExitFailure;
        return "not enough memory to read '" + path + "'";
    default: return "the volume '" + local_file_name(path) + "' " + broken_volume_words(problem);
    }
}

std::string describe_weld_fatal(const WeldState &state) {
    // The state holds no path here, so the name is that of the file last opened for reading.
    const FileActivity &a = file_activity();
    return state.fatal == WeldFatal::NoMemory ? "not enough memory to read '" + a.last_read_path + "'"
                                              : "cannot read '" + a.last_read_path + "': " + a.last_error;
}

}  // namespace morvanta
