// Quorin's words for the weld engine's codes, held once here: the engine
// tests assert the codes, this table what the window says for each.
#include "welder/weld_words.h"

#include <gtest/gtest.h>

namespace morvanta {
namespace test {
namespace {

// Each row is turned into a VolumeProblem, and the text and modality that weld_volume_message
// gives for it are compared with the row. The words are spelled out here rather than taken from
// the code under test, so a changed wording there must be changed here too.
TEST(WeldWords, EveryVolumeVerdictHasItsBox) {
    const char *improper = "Volume size seems to be inproper!\nProbably the splitted package is unusable!";
    // Builds the frame shared by the "is broken" boxes, so that a row gives only its middle line.
    // The quoted name is v.mrv, the last part of the path set in the loop.
    auto broken = [](const std::string &why) {
        return "The volume \"v.mrv\" is broken!\n" + why + "\nProbably the splitted package is unusable!";
    };
    // The rows are filled by position, so a new field or a changed order here touches each of
    // them. The detail stays empty except for the two verdicts whose text quotes it, NameNotPlain
    // and PathTooLong.
    struct Case {
        ChainVerdict verdict;
        bool first;
        std::string detail, text;
        BoxModality modality;
    };
    // Missing has two rows because its text depends on the first flag: "the first volume" against
    // "a volume". ImproperSize and OtherPackage are expected to share one text. The PathTooLong
    // row builds its limit from kLongestVolumePath and follows that constant, while the 260 of
    // LongSourceName is written out and does not.
    const Case cases[] = {
        {ChainVerdict::Missing, true, "", "Cannot open the first volume!\nTry to restart your computer!", BoxModality::Task},
        {ChainVerdict::Missing, false, "", "Cannot open a volume!\nTry to restart your computer!", BoxModality::Task},
        {ChainVerdict::ImproperSize, true, "", improper, BoxModality::System},
        {ChainVerdict::OtherPackage, false, "", improper, BoxModality::System},
        {ChainVerdict::NotAVolume, true, "",
         "The file doesn't seem to be a Morvanta package volume!\nPlease choose another file!", BoxModality::Task},
        {ChainVerdict::NotFirstVolume, true, "",
         "The file doesn't seem to be a first volume!\nPlease choose a first volume of a package!", BoxModality::Task},
        {ChainVerdict::NoMemory, false, "", "Not enough memory!\nTry to restart your computer!", BoxModality::System},
        {ChainVerdict::LongSourceName, true, "",
         broken("The source file name in its header is longer than 260 characters."), BoxModality::Task},
        {ChainVerdict::TooShort, false, "", broken("It is too short to hold its header, data and checksum."),
         BoxModality::Task},
        {ChainVerdict::NameWithoutEnd, false, "", broken("The name of the next volume stored in it has no end."),
         BoxModality::Task},
        {ChainVerdict::NameNotPlain, false, "..\\x",
         broken("The next volume name \"..\\x\" stored in it is not a plain file name."), BoxModality::Task},
        {ChainVerdict::PathTooLong, false, "/far/x",
         broken("The path of its next volume \"/far/x\" is longer than " + std::to_string(kLongestVolumePath) +
                " characters."),
         BoxModality::Task},
        {ChainVerdict::ReachedTwice, false, "",
         broken("It is reached a second time: the names of the volumes lead back to it."), BoxModality::Task},
        {ChainVerdict::NotRegularFile, false, "", broken("It is not a regular file."), BoxModality::Task},
    };
    for (const Case &c : cases) {
        // An EXPECT failure does not stop the loop, so the trace tells by the verdict's number
        // which row failed. Both Missing rows show the same number.
        SCOPED_TRACE(int(c.verdict));
        VolumeProblem problem;
        problem.verdict = c.verdict;
        // The folder part is there to be dropped: a box that showed the whole path would fail the
        // rows made by broken.
        problem.path = "folder/v.mrv";
        problem.first = c.first;
        problem.detail = c.detail;
        VolumeMessage box = weld_volume_message(problem);
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.modality, c.modality);
    }
}

// Pins the box of each weld result, then the fatal texts, the captions and the overwrite question,
// which have no row in the table.
TEST(WeldWords, EveryResultHasItsBox) {
    struct Case {
        // A null text means that weld_result_message must give no text for this result.
        WeldResult result;
        const char *text;
        BoxIcon icon;
        BoxModality modality;
        bool fatal;
    };
    // Only CannotCreateOutput and WriteFailed expect the fatal flag, and they are also the only
    // system-modal rows. The row of WeldResult::Fatal expects false, so the flag cannot be used to
    // recognise that result.
    const Case cases[] = {
        {WeldResult::Done, "Welding successful!", BoxIcon::Information, BoxModality::Task, false},
        {WeldResult::Cancelled, "Cancelled!", BoxIcon::Warning, BoxModality::Task, false},
        {WeldResult::CannotCreateOutput, "Cannot create the output file!\nTry to restart your computer!",
         BoxIcon::Error, BoxModality::System, true},
        {WeldResult::WriteFailed, "Cannot write the output file!\nPlease check your disk for errors!", BoxIcon::Error,
         BoxModality::System, true},
        {WeldResult::CannotCreateFolder,
         "Cannot create the output directory!\nProbably you've specified more than a one unexisting folder in the "
         "path to the output file!",
         BoxIcon::Error, BoxModality::Task, false},
        {WeldResult::CrcFailed,
         "CRC check failed!\nEither the password you have entered is wrong or the package is broken!",
         BoxIcon::Error, BoxModality::Task, false},
        {WeldResult::OutputIsVolume,
         "The output file is a volume of the package!\nPlease choose another output file!", BoxIcon::Error,
         BoxModality::Task, false},
        {WeldResult::OutputAppeared,
         "Another program has created the output file meanwhile!\nIt was not overwritten; please weld again!",
         BoxIcon::Error, BoxModality::Task, false},
        // Their boxes are the volume's and the fatal end's (below).
        {WeldResult::VolumeLoadFailed, nullptr, BoxIcon::Error, BoxModality::Task, false},
        {WeldResult::Fatal, nullptr, BoxIcon::Error, BoxModality::Task, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.result));
        WeldMessage box = weld_result_message(c.result);
        // EXPECT_STREQ compares the characters; EXPECT_EQ on two char pointers would compare their
        // addresses.
        if (c.text) EXPECT_STREQ(box.text, c.text);
        else EXPECT_EQ(box.text, nullptr);
        EXPECT_EQ(box.icon, c.icon);
        EXPECT_EQ(box.modality, c.modality);
        EXPECT_EQ(box.fatal, c.fatal);
    }
    EXPECT_STREQ(weld_fatal_text(WeldFatal::NoMemory), "Not enough memory!\nTry to restart your computer!");
    EXPECT_STREQ(weld_fatal_text(WeldFatal::CannotRead), "Cannot read the volume!\nPlease check your disk for errors!");
    EXPECT_STREQ(kWelderCaption, "Quorin");
    EXPECT_STREQ(kWelderReplaceCaption, "File already exists");
    EXPECT_EQ(replace_question("out.bin"), "The file \"out.bin\" already exists.\nOverwrite it?");
}

}  // namespace
}  // namespace test
}  // namespace morvanta
