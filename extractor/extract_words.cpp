/*
 * Turns the codes of the engine and of the set-up into the words, icon, modality and follow-up of
 * Headpiece's boxes; it shows no box and leaves the state unchanged. Fixed texts come back as
 * pointers to string literals, which the caller must not free. Texts that carry a file name are
 * built in a TextBuffer on the stack and then copied into the caller's array. A null text means
 * that the code has no box here, so callers test for it. For a broken volume, text and modality
 * are both derived from volume_verdict, which the engine must have set before.
 */
#include "extractor/extract_words.h"

#include <cstring>

#include "extractor/text_buffer.h"
#include "package/volume_chain.h"

namespace morvanta {

const char kExtractorCaption[] = "Morvanta Extractor";
const char kExtractorReplaceCaption[] = "File already exists";

// None and VolumeRefused fall to the default and give null: after a refused floppy-disk question
// the user needs no further box. A new ExtractFatal value would end just as silently until it gets
// a case.
const char *extract_fatal_text(ExtractFatal fatal) {
    switch (fatal) {
    case ExtractFatal::ImproperSize:
        return "The volume size seems to be inproper!\nProbably the splitted package is unusable!";
    case ExtractFatal::NoMemory: return "Not enough memory!\nTry to restart your computer!";
    case ExtractFatal::CannotRead: return "Cannot read the volume!\nPlease check your disk for errors!";
    default: return nullptr;
    }
}

// Every question other than InsertNextVolume gets the overwrite words, so a new Question needs a
// branch of its own.
void question_text(Question question, const char *name, char text[kQuestionTextSize]) {
    TextBuffer<kQuestionTextSize> box;
    if (question == Question::InsertNextVolume)
        box.add("Cannot open \"").add(name).add("\"!\nProbably you need to insert the next floppy disk.");
    else
        box.add("The file \"").add(name).add("\" already exists.\nOverwrite it?");
    // The one added to the length takes the ending zero along. The box and the caller's array are
    // sized by the same constant, and must stay so for the copy to fit.
    std::memcpy(text, box.c_str(), std::strlen(box.c_str()) + 1);
}

const char kNoStoredFileNameText[] =
    "The package header is broken!\nThe source file name stored in it names no file.";

// Ok and NoMemory give null. Running out of memory is told apart by its caption, which
// memory_caption picks from texts->memory_place.
const char *setup_failure_text(SetupResult result) {
    switch (result) {
        case SetupResult::NoPackage:
            return "Cannot find the package data in this file!\nPlease run the first volume of a package!";
        case SetupResult::BrokenHeader:
            return "The package header is broken!\nProbably the splitted package is unusable!";
        default:
            return nullptr;
    }
}

const char *memory_caption(int place) {
    static const char *const captions[] = {"Morvanta Extractor1", "Morvanta Extractor2", "Morvanta Extractor3",
                                           "Morvanta Extractor4", "Morvanta Extractor5", "Morvanta Extractor6",
                                           "Morvanta Extractor7", "Morvanta Extractor8", "Morvanta Extractor9",
                                           "Morvanta Extractor10"};
    // Places count from 1 and the table from 0: place 1 takes captions[0], place 10 takes
    // captions[9]. Place 0, the header, and anything outside the range get the plain caption, so
    // the index stays within the table.
    return place >= 1 && place <= 10 ? captions[place - 1] : kExtractorCaption;
}

BoxModality extract_volume_modality(const ExtractorState *state) {
    return state->volume_verdict == ChainVerdict::OtherPackage ? BoxModality::System : BoxModality::Task;
}

// NameNotPlain is the one verdict that puts two names into the text, the volume's and the refused
// one, so it is the case to measure against kVolumeTextSize when the wording grows.
void extract_volume_message(const ExtractorState *state, char text[kVolumeTextSize]) {
    TextBuffer<kVolumeTextSize> box;
    switch (state->volume_verdict) {
    // No words are added for Ok, not even the closing sentence, which belongs to the default
    // branch.
    case ChainVerdict::Ok: break;
    // A volume of another package, or one cut short, is a volume of the wrong size.
    case ChainVerdict::OtherPackage:
        box.add("The volume size seems to be inproper!\nProbably the splitted package is unusable!");
        break;
    // The second switch on the same verdict supplies only the middle sentence; the first and the
    // last are shared by all verdicts that reach this branch.
    default:
        box.add("The volume \"").add(state->problem_volume).add("\" is broken!\n");
        switch (state->volume_verdict) {
        case ChainVerdict::NotAVolume: box.add("It holds no Morvanta data block."); break;
        case ChainVerdict::TooShort:
            box.add("It is too short to hold its data, the next volume's name and its checksum.");
            break;
        case ChainVerdict::NameWithoutEnd: box.add("The name of the next volume stored in it has no end."); break;
        case ChainVerdict::NameNotPlain:
            box.add("The next volume name \"").add(state->problem_detail).add("\" stored in it is not a plain file name.");
            break;
        case ChainVerdict::PathTooLong:
            box.add("Its path in the folder of the first volume is longer than 260 characters.");
            break;
        case ChainVerdict::ReachedTwice:
            box.add("It is reached a second time: the names of the volumes lead back to it.");
            break;
        // Any verdict not named above is described as a file that is not regular. A new
        // ChainVerdict needs its own case, or the user is told the wrong reason.
        default: box.add("It is not a regular file."); break;
        }
        box.add("\nProbably the splitted package is unusable!");
    }
    std::memcpy(text, box.c_str(), std::strlen(box.c_str()) + 1);
}

// Each result fills text, caption, icon, modality and follow-up in the order of ExtractMessage's
// fields. System modality goes together with EndsProcess throughout the table; results after which
// the window stays or closes are task-modal.
ExtractMessage extract_result_message(ExtractResult result) {
    const char *c = kExtractorCaption;
    switch (result) {
        case ExtractResult::Done:
            return {"Extraction successful!", c, BoxIcon::Information, BoxModality::Task, AfterResult::Closes};
        case ExtractResult::Cancelled:
            return {"Cancelled!", c, BoxIcon::Warning, BoxModality::Task, AfterResult::StaysOpen};
        case ExtractResult::CannotCreateOutput:
            return {"Cannot create the output file!\nTry to restart your computer!", c, BoxIcon::Error,
                    BoxModality::System, AfterResult::EndsProcess};
        case ExtractResult::WriteFailed:
            return {"Cannot write the output file!\nPlease check your disk for errors!", c, BoxIcon::Error,
                    BoxModality::System, AfterResult::EndsProcess};
        case ExtractResult::CannotCreateTemporary:
            return {"Cannot create the temporary file!\nTry to restart your computer!", c, BoxIcon::Error,
                    BoxModality::System, AfterResult::EndsProcess};
        case ExtractResult::TemporaryWriteFailed:
            return {"Cannot write the temporary file!\nPlease check your disk for errors!", c, BoxIcon::Error,
                    BoxModality::System, AfterResult::EndsProcess};
        case ExtractResult::CannotCreateFolder:
            return {"Cannot create the output directory!\nProbably you've specified more than a one unexisting "
                    "folder in the path!",
                    c, BoxIcon::Error, BoxModality::Task, AfterResult::Closes};
        // A damaged archive and an entry refused for its name share this box. Which of the two it
        // was can only be read from entry_refusal and refused_entry in the state.
        case ExtractResult::CannotUnpack:
            return {"Cannot unpack the file!\nProbably the package is broken!", c, BoxIcon::Error, BoxModality::Task,
                    AfterResult::Closes};
        case ExtractResult::NoMemory:
            return {"Problems with memory!\nTry to restart your computer!", "Morvanta Extractor12", BoxIcon::Error,
                    BoxModality::System, AfterResult::EndsProcess};
        case ExtractResult::CrcFailed:
            return {"CRC check failed!\nEither the password you have entered is wrong or the package is broken!", c,
                    BoxIcon::Error, BoxModality::Task, AfterResult::Closes};
        // Nothing has been written at this point, so the window stays open and the user can name
        // another file.
        case ExtractResult::OutputIsVolume:
            return {"The output file is a volume of the package!\nPlease choose another output file!", c,
                    BoxIcon::Error, BoxModality::Task, AfterResult::StaysOpen};
        case ExtractResult::OutputAppeared:
            return {"Another program has created the output file meanwhile!\nIt was not overwritten; please extract "
                    "again!",
                    c, BoxIcon::Error, BoxModality::Task, AfterResult::StaysOpen};
        case ExtractResult::BrokenVolume:  // the volume's box (extract_volume_message), shown by the worker
            return {nullptr, c, BoxIcon::Error, BoxModality::Task, AfterResult::Closes};
        // Fatal lands here. The null text keeps a second box from following the one of
        // extract_fatal_text, and the end of the process is decided by state->fatal, not by the
        // follow-up given here.
        default:
            return {nullptr, c, BoxIcon::Error, BoxModality::Task, AfterResult::StaysOpen};
    }
}

}  // namespace morvanta
