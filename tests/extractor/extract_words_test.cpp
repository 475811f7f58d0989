// Headpiece's words for the extraction engine's codes, held once here: the
// engine tests assert the codes, this table what the window says for each.
#include "extractor/extract_words.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace morvanta {
namespace test {
namespace {

// Each row gets a fresh state with just the verdict and two strings set, and the whole text is
// compared, so a changed space or line break fails too.
TEST(ExtractWords, EveryBrokenVolumeVerdictHasItsBox) {
    // Builds the three-line text shared by every verdict but OtherPackage; only the middle line
    // varies.
    auto broken = [](const std::string &why) {
        return "The volume \"v.mrv\" is broken!\n" + why + "\nProbably the splitted package is unusable!";
    };
    struct Case {
        ChainVerdict verdict;
        std::string text;
        BoxModality modality;
    };
    // OtherPackage is the one row that names no volume and the one that expects a System box; the
    // others are Task.
    const Case cases[] = {
        {ChainVerdict::OtherPackage, "The volume size seems to be inproper!\nProbably the splitted package is unusable!",
         BoxModality::System},
        {ChainVerdict::NotAVolume, broken("It holds no Morvanta data block."), BoxModality::Task},
        {ChainVerdict::TooShort, broken("It is too short to hold its data, the next volume's name and its checksum."),
         BoxModality::Task},
        {ChainVerdict::NameWithoutEnd, broken("The name of the next volume stored in it has no end."),
         BoxModality::Task},
        {ChainVerdict::NameNotPlain, broken("The next volume name \"..\\x\" stored in it is not a plain file name."),
         BoxModality::Task},
        {ChainVerdict::PathTooLong, broken("Its path in the folder of the first volume is longer than 260 characters."),
         BoxModality::Task},
        {ChainVerdict::ReachedTwice, broken("It is reached a second time: the names of the volumes lead back to it."),
         BoxModality::Task},
        {ChainVerdict::NotRegularFile, broken("It is not a regular file."), BoxModality::Task},
    };
    for (const Case &c : cases) {
        // All rows share the same assertions, so a failure would not tell which verdict it belongs
        // to without this number.
        SCOPED_TRACE(int(c.verdict));
        ExtractorState state;
        state.volume_verdict = c.verdict;
        std::strcpy(state.problem_volume, "v.mrv");
        // Only the NameNotPlain text quotes the detail. The literal is the four characters ..\x,
        // and the expected text above holds the same four.
        std::strcpy(state.problem_detail, c.verdict == ChainVerdict::NameNotPlain ? "..\\x" : "");
        char text[kVolumeTextSize];
        extract_volume_message(&state, text);
        EXPECT_EQ(std::string(text), c.text);
        EXPECT_EQ(extract_volume_modality(&state), c.modality);
    }
}

TEST(ExtractWords, FatalEndsQuestionsAndCaptions) {
    // The same words as for ChainVerdict::OtherPackage above: a change to one text has to be made
    // in both.
    EXPECT_STREQ(extract_fatal_text(ExtractFatal::ImproperSize),
                 "The volume size seems to be inproper!\nProbably the splitted package is unusable!");
    EXPECT_STREQ(extract_fatal_text(ExtractFatal::NoMemory), "Not enough memory!\nTry to restart your computer!");
    EXPECT_STREQ(extract_fatal_text(ExtractFatal::CannotRead),
                 "Cannot read the volume!\nPlease check your disk for errors!");
    EXPECT_EQ(extract_fatal_text(ExtractFatal::VolumeRefused), nullptr);  // the user cancelled: no box

    // One buffer serves both questions. The second text is shorter than the first, so a missing
    // terminator would leave the tail of the first showing.
    char text[kQuestionTextSize];
    question_text(Question::InsertNextVolume, "p - 02.mrv", text);
    EXPECT_STREQ(text, "Cannot open \"p - 02.mrv\"!\nProbably you need to insert the next floppy disk.");
    question_text(Question::ReplaceFile, "data.bin", text);
    EXPECT_STREQ(text, "The file \"data.bin\" already exists.\nOverwrite it?");
    EXPECT_STREQ(kExtractorReplaceCaption, "File already exists");

    // Number 0 gives the bare caption; other numbers are appended without a space, and 10 checks
    // that both digits arrive.
    EXPECT_STREQ(memory_caption(0), "Morvanta Extractor");
    EXPECT_STREQ(memory_caption(1), "Morvanta Extractor1");
    EXPECT_STREQ(memory_caption(10), "Morvanta Extractor10");
    EXPECT_STREQ(setup_failure_text(SetupResult::NoPackage),
                 "Cannot find the package data in this file!\nPlease run the first volume of a package!");
    EXPECT_STREQ(setup_failure_text(SetupResult::BrokenHeader),
                 "The package header is broken!\nProbably the splitted package is unusable!");
}

}  // namespace
}  // namespace test
}  // namespace morvanta
