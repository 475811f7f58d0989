/*
 * Turns the result of a finished split into what the user sees: a message text, a box icon and the
 * decision whether the program ends. The three functions share no state and call nothing of the
 * engine, so they can be called in any order. The message takes the whole outcome because several
 * texts quote its names and sizes; the icon and the fatal test need the result code alone. A new
 * SplitResult value has to be considered in all three switches.
 */
#include "splitter/split_words.h"

#include "platform/box_texts.h"
#include "platform/local_path.h"
#include "platform/file.h"

namespace morvanta {

// Each enumerator returns from its own case and there is no default, so a value without a case
// drops to the empty string at the end. Which outcome fields are read depends on the result, and
// they must have been filled in for it.
std::string split_result_message(const SplitOutcome &outcome) {
    switch (outcome.result) {
        case SplitResult::Done: return "Done successfully!";
        case SplitResult::StubUnreadable: return "Cannot open or read stub!\nPlease reinstall Morvanta!";
        case SplitResult::StubSizeUnknown: return "Stub seems to be too large!\nPlease check your disk for errors!";
        case SplitResult::OutOfMemory: return kMemoryProblemText;
        case SplitResult::FirstVolumeStubHasMagic:
            return "First stub contains DATABLOCKHEADER!\nPlease reinstall Morvanta!";
        case SplitResult::NextVolumeStubHasMagic:
            return "Second stub contains DATABLOCKHEADER!\nPlease reinstall Morvanta!";
        case SplitResult::SourceUnopenable: return "Cannot open the file to split!\nTry to restart your computer!";
        case SplitResult::SourceTooLarge:
            return "File to split seems to be too large!\nPlease check your disk for errors!";
        // One number is shown for both kinds of volume, so it has to be the larger minimum: with
        // 5000 for the first volume and 7000 for the next ones, the text says 7000, which
        // satisfies both.
        case SplitResult::VolumeSizeTooSmall: {
            uint32_t larger = outcome.min_first_volume_size > outcome.min_next_volume_size
                                  ? outcome.min_first_volume_size
                                  : outcome.min_next_volume_size;
            return "Maximum volume size must be not lesser than " + std::to_string(larger) +
                   " bytes.\nIt will be automatically increased.";
        }
        case SplitResult::VolumeWriteFailed: return "Cannot create output file!\nTry to restart your computer!";
        case SplitResult::SourceReadFailed: return "Cannot read the file to split!\nPlease check your disk for errors!";
        case SplitResult::Cancelled: return "Cancelled!";
        case SplitResult::CountPatchFailed:
            return "Cannot open or write the file to split!\nTry to restart your computer!";
        case SplitResult::VolumeNameTooLong:
            return "The naming rule gives a volume name longer than 260 characters!\n"
                   "Please choose a shorter naming rule!";
        case SplitResult::VolumeNameNotPlain:
            return "The naming rule gives the volume name \"" + outcome.long_name +
                   "\",\nwhich is not a plain file name!\nPlease remove folders, drives, \"\\\", \"/\" and \":\" from the naming rule!";
        case SplitResult::SourceNameTooLong:
            return "The name of the file to split is longer than 260 characters!\nPlease rename the file!";
        // long_name may hold a path here, so it is cut to its file name. The conversion to
        // std::string lets + join that name to the literals.
        case SplitResult::VolumeIsSource:
            return "The volume \"" + std::string(local_file_name(outcome.long_name.c_str())) +
                   "\" would replace the file to split!\nPlease choose another naming rule or output folder!";
        case SplitResult::VolumeNameRepeated:
            // The same result covers two clashes: with another file written by the run, or between
            // two volumes. The flag picks the wording, since numbering the volumes is the cure
            // only for the second.
            if (outcome.repeats_other_file)
                return "The naming rules give a volume the name \"" + outcome.long_name +
                       "\" of another file of this split!\nPlease choose another naming rule!";
            return "The naming rules give more than one volume the name \"" + outcome.long_name +
                   "\"!\nPlease choose naming rules that number the volumes!";
        // Three causes share this result, told apart by the fields: the folder flag first, then a
        // nonzero name_limit for a single name, and otherwise long_name is a full path.
        case SplitResult::VolumePathTooLong:
            // The text names the longest length that still fits, one below kTempFolderLimit.
            if (outcome.folder_too_long)
                return "The output folder \"" + outcome.long_name + "\" is longer than " +
                       std::to_string(kTempFolderLimit - 1) +
                       " characters!\nPlease choose a shorter output folder!";
            if (outcome.name_limit)
                return "The name \"" + outcome.long_name + "\" is longer than the " +
                       std::to_string(outcome.name_limit) +
                       " characters that the output folder takes!\nPlease choose a shorter naming rule!";
            return "The path \"" + outcome.long_name +
                   "\" is longer than 260 characters!\nPlease choose a shorter output folder or naming rule!";
        case SplitResult::VolumeNameIsFolder:
            return "A folder is at \"" + outcome.long_name +
                   "\", where a volume would go!\nPlease choose another naming rule or output folder!";
        // The number is the whole need of the new package, not the shortfall: with 900 bytes
        // needed and 300 free, the text asks for 900 bytes free.
        case SplitResult::NoRoomForBoth:
            return "The files that the volumes replace stay until every volume is written, and the disk has no room "
                   "for both!\nPlease make " + std::to_string(outcome.bytes_needed) + " bytes free, or choose another output folder!";
        case SplitResult::VolumeTaken:
            return "Another program made the file \"" + std::string(local_file_name(outcome.long_name.c_str())) +
                   "\" while the volumes were written!\nNothing was replaced; please split again!";
        case SplitResult::Refused: return "Nothing was written!";
    }
    // Reached only by a value outside the cases above.
    return "";
}

// Results not listed count as not fatal, so a new one leaves the splitter running unless it is
// added here.
bool split_result_is_fatal(SplitResult result) {
    switch (result) {
        case SplitResult::StubUnreadable:
        case SplitResult::StubSizeUnknown:
        case SplitResult::OutOfMemory:
        case SplitResult::FirstVolumeStubHasMagic:
        case SplitResult::NextVolumeStubHasMagic:
        case SplitResult::SourceTooLarge: return true;
        default: return false;
    }
}

// The warnings are results that the user caused or can cure by another choice, name or folder.
// Anything unlisted gets the Error icon, including the fatal results and VolumeTaken.
BoxIcon split_result_icon(SplitResult result) {
    switch (result) {
        case SplitResult::Done: return BoxIcon::Information;
        case SplitResult::Cancelled:
        case SplitResult::VolumeSizeTooSmall:
        case SplitResult::VolumeNameTooLong:
        case SplitResult::VolumeNameNotPlain:
        case SplitResult::SourceNameTooLong:
        case SplitResult::VolumeIsSource:
        case SplitResult::VolumeNameRepeated:
        case SplitResult::VolumePathTooLong:
        case SplitResult::VolumeNameIsFolder:
        case SplitResult::NoRoomForBoth:
        case SplitResult::Refused: return BoxIcon::Warning;
        default: return BoxIcon::Error;
    }
}

}  // namespace morvanta
