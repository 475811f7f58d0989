/*
 * Turns the weld engine's codes into the words, icon and modality of message boxes.
 * weld_result_message covers how a weld ended, but gives no text for VolumeLoadFailed and Fatal:
 * their words come from weld_volume_message, given the problem in the state, and from
 * weld_fatal_text. weld_volume_message in turn builds its general box around broken_volume_reason.
 * Nothing is remembered between calls.
 */
#include "welder/weld_words.h"

#include "platform/local_path.h"

namespace morvanta {

const char kWelderCaption[] = "Quorin";
const char kWelderReplaceCaption[] = "File already exists";

namespace {

const char kNoMemory[] = "Not enough memory!\nTry to restart your computer!";
const char kCannotRead[] = "Cannot read the volume!\nPlease check your disk for errors!";
const char kNotRegularFile[] = "It is not a regular file.";

}  // namespace

// Any value but NoMemory gets the read error, WeldFatal::None too, so call it only once a fatal
// condition is set.
const char *weld_fatal_text(WeldFatal fatal) { return fatal == WeldFatal::NoMemory ? kNoMemory : kCannotRead; }

std::string replace_question(const std::string &file_name) {
    return "The file \"" + file_name + "\" already exists.\nOverwrite it?";
}

// Gives the middle sentence of the broken volume box. problem.detail is used for NameNotPlain and
// PathTooLong only, the two verdicts for which the engine's walk fills it in.
std::string broken_volume_reason(const VolumeProblem &problem) {
    switch (problem.verdict) {
    case ChainVerdict::LongSourceName: return "The source file name in its header is longer than 260 characters.";
    case ChainVerdict::TooShort: return "It is too short to hold its header, data and checksum.";
    case ChainVerdict::NameWithoutEnd: return "The name of the next volume stored in it has no end.";
    case ChainVerdict::NameNotPlain:
        return "The next volume name \"" + problem.detail + "\" stored in it is not a plain file name.";
    case ChainVerdict::PathTooLong:
        return "The path of its next volume \"" + problem.detail + "\" is longer than " +
               std::to_string(kLongestVolumePath) + " characters.";
    // The same sentence as VolumeChainGuard::kLoopReason; a change to one leaves the two wordings
    // different.
    case ChainVerdict::ReachedTwice: return "It is reached a second time: the names of the volumes lead back to it.";
    case ChainVerdict::NotRegularFile: return kNotRegularFile;
    default: return "";
    }
}

VolumeMessage weld_volume_message(const VolumeProblem &problem) {
    switch (problem.verdict) {
    // Ok is also the verdict of a fresh VolumeProblem, so an empty text means there is no volume
    // to complain about.
    case ChainVerdict::Ok: return {"", BoxModality::Task};
    case ChainVerdict::Missing:
        return {problem.first ? "Cannot open the first volume!\nTry to restart your computer!"
                              : "Cannot open a volume!\nTry to restart your computer!",
                BoxModality::Task};
    // A volume of another package, or one cut short, is a volume of the wrong size.
    case ChainVerdict::ImproperSize:
    case ChainVerdict::OtherPackage:
        return {"Volume size seems to be inproper!\nProbably the splitted package is unusable!", BoxModality::System};
    case ChainVerdict::NotAVolume:
        return {"The file doesn't seem to be a Morvanta package volume!\nPlease choose another file!",
                BoxModality::Task};
    case ChainVerdict::NotFirstVolume:
        return {"The file doesn't seem to be a first volume!\nPlease choose a first volume of a package!",
                BoxModality::Task};
    case ChainVerdict::NoMemory: return {kNoMemory, BoxModality::System};
    default: break;
    }
    // Verdicts without a box of their own end here, such as TooShort or NameNotPlain. A problem
    // with the path of a file a.002 and TooShort gives three lines: the volume "a.002" is broken,
    // it is too short, the package is probably unusable. A new verdict needs a case in
    // broken_volume_reason too, or the middle line stays blank.
    return {"The volume \"" + std::string(local_file_name(problem.path)) + "\" is broken!\n" +
                broken_volume_reason(problem) + "\nProbably the splitted package is unusable!",
            BoxModality::Task};
}

// The switch has no default, so a compiler that checks enum switches can point out a new
// WeldResult without words. The last value is true just for the two failures to create or write
// the output file.
WeldMessage weld_result_message(WeldResult result) {
    switch (result) {
    case WeldResult::Done:
        return {"Welding successful!", BoxIcon::Information, BoxModality::Task, false};
    case WeldResult::Cancelled:
        return {"Cancelled!", BoxIcon::Warning, BoxModality::Task, false};
    case WeldResult::CannotCreateOutput:
        return {"Cannot create the output file!\nTry to restart your computer!", BoxIcon::Error,
                BoxModality::System, true};
    case WeldResult::WriteFailed:
        return {"Cannot write the output file!\nPlease check your disk for errors!", BoxIcon::Error,
                BoxModality::System, true};
    case WeldResult::CannotCreateFolder:
        return {"Cannot create the output directory!\nProbably you've specified more than a one "
                "unexisting folder in the path to the output file!",
                BoxIcon::Error, BoxModality::Task, false};
    case WeldResult::CrcFailed:
        return {"CRC check failed!\nEither the password you have entered is wrong or the package is broken!",
                BoxIcon::Error, BoxModality::Task, false};
    case WeldResult::OutputIsVolume:
        return {"The output file is a volume of the package!\nPlease choose another output file!", BoxIcon::Error,
                BoxModality::Task, false};
    case WeldResult::OutputAppeared:
        return {"Another program has created the output file meanwhile!\nIt was not overwritten; please weld again!",
                BoxIcon::Error, BoxModality::Task, false};
    case WeldResult::VolumeLoadFailed:  // the volume's box (weld_volume_message)
    case WeldResult::Fatal:             // weld_fatal_text
        break;
    }
    // The null text marks a result whose words come from elsewhere. A caller must test for it
    // before showing the text or making a string of it; the icon and modality beside it are only
    // fillers.
    return {nullptr, BoxIcon::Error, BoxModality::Task, false};
}

}  // namespace morvanta
