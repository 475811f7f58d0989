// The tool's portable parts: command lines, volume sizes and presets, and the
// settings a split command line gives the engine.
#include <gtest/gtest.h>

#include "cli/argument_parser.h"
#include "cli/printable_text.h"
#include "cli/progress_format.h"
#include "cli/reader_options.h"
#include "cli/recovery_options.h"
#include "cli/split_options.h"
#include "cli/volume_size.h"
#include "package/volume_naming.h"

namespace morvanta {
namespace {

// K, M and G are binary multiples: 700K is 700 * 1024 = 716800 bytes, and 3G is 3 * 1024^3 =
// 3221225472. Presets keep values of their own, so mail-25 is a decimal 25000000. The case of a
// unit letter or a preset name does not matter. 4194303K is the largest K count that fits 32 bits:
// 4194303 * 1024 = 4294966272, while one more K would make 2^32.
TEST(CliVolumeSize, AcceptsBytesUnitsAndPresets) {
    struct Case {
        const char *text;
        uint32_t bytes;
    } cases[] = {
        {"1457664", 1457664},       {"1", 1},
        {"700K", 700 * 1024},       {"700k", 700 * 1024},
        {"32M", 33554432},          {"32MiB", 33554432},
        {"3G", 3221225472u},        {"4294967295", 4294967295u},
        {"4194303K", 4294966272u},  {"floppy-1.2", 1213952},
        {"floppy-1.44", 1457664},   {"FLOPPY-1.44", 1457664},
        {"floppy-2.88", 2915328},   {"cd-650", 681574400},
        {"cd-700", 737280000},      {"fat32", 4294967295u},
        {"2gb-limit", 2147483647},  {"2GB-LIMIT", 2147483647},
        {"mail-25", 25000000},      {"recommended", 33554432},
    };
    for (const Case &c : cases) {
        uint32_t bytes = 0;
        std::string error;
        // An EXPECT rather than an ASSERT, so one bad row does not hide the rows after it.
        EXPECT_TRUE(parse_volume_size(c.text, &bytes, &error)) << c.text << ": " << error;
        EXPECT_EQ(bytes, c.bytes) << c.text;
    }
}

// The rows sit on the edges of the accepted grammar. 4G, 4194304K and 4294967296 are each exactly
// 2^32, one more than a uint32_t holds, and the row of nines overflows 64 bits too. 32MB is
// refused although 32MiB is accepted, and a preset's first word alone ("floppy", "cd") names no
// preset.
TEST(CliVolumeSize, RefusesWhatIsNoSize) {
    const char *cases[] = {"",    "0",   "0K",         "4G",          "4294967296", "99999999999999999999999",
                           "12X", "M",   "1.5M",       "-5",          "12 M",       "floppy",
                           "cd",  "32MB", "4194304K"};
    for (const char *text : cases) {
        // 7 is a marker: a refused text must leave the caller's value untouched, not zero it or
        // store a partly read number. The check below would miss a stray write if this started at
        // 0.
        uint32_t bytes = 7;
        std::string error;
        EXPECT_FALSE(parse_volume_size(text, &bytes, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(bytes, 7u) << text;
    }
}

TEST(CliVolumeSize, EveryPresetParsesToItsOwnValue) {
    // The preset table has no count; an entry with a null name ends it. Since the loop reads the
    // table itself, a preset added there is tested without a change here.
    for (const SizePreset *p = kSizePresets; p->name; ++p) {
        uint32_t bytes = 0;
        std::string error;
        ASSERT_TRUE(parse_volume_size(p->name, &bytes, &error)) << p->name;
        EXPECT_EQ(bytes, p->bytes) << p->name;
    }
}

TEST(CliArguments, LongShortGroupedAndOperandsInAnyOrder) {
    // Each entry holds the long name, the short letter, whether the option takes a value, and the
    // id that the parsed option reports.
    std::vector<OptionDef> table = {{"output", 'o', true, 1}, {"force", 'f', false, 2}, {"quiet", 'q', false, 3}};
    ParsedArguments parsed;
    std::string error;
    // Traced from the left: "--output=x" is option 0, "-qf" splits into quiet (id 3) and then
    // force (id 2), "-oy" carries its value in the same word, and "-o" takes "z" from the next
    // one. That makes five options in command-line order. After "--" even "-f" and "--output" are
    // operands.
    ASSERT_TRUE(parse_arguments({"a", "--output=x", "-qf", "-oy", "b", "-o", "z", "--", "-f", "--output"}, table,
                                &parsed, &error))
        << error;
    // This has to be an ASSERT, because the lines below index up to options[4] and would read past
    // the end of a shorter list.
    ASSERT_EQ(parsed.options.size(), 5u);
    EXPECT_EQ(parsed.options[0].value, "x");
    EXPECT_EQ(parsed.options[1].id, 3);
    EXPECT_EQ(parsed.options[2].id, 2);
    EXPECT_EQ(parsed.options[3].value, "y");
    EXPECT_EQ(parsed.options[4].value, "z");
    EXPECT_EQ(parsed.operands, (std::vector<std::string>{"a", "b", "-f", "--output"}));
}

// Messages are compared whole, so a change of wording in the parser must be made here too. When
// the unknown option is only a piece of its argument, the message names both: in "-fx" the f is
// known and the x is not, which gives '-x' in '-fx'. A bare "-x" is its own argument and is named
// once.
TEST(CliArguments, RefusesUnknownAndIncompleteOptions) {
    std::vector<OptionDef> table = {{"output", 'o', true, 1}, {"force", 'f', false, 2}};
    struct Case {
        std::vector<std::string> args;
        const char *error;
    } cases[] = {
        {{"--nope"}, "unknown option '--nope' (a file name that starts with '-' goes after '--')"},
        {{"--nope=1"}, "unknown option '--nope' in '--nope=1' (a file name that starts with '-' goes after '--')"},
        {{"-x"}, "unknown option '-x' (a file name that starts with '-' goes after '--')"},
        {{"-fx"}, "unknown option '-x' in '-fx' (a file name that starts with '-' goes after '--')"},
        {{"--output"}, "option '--output' needs a value"},
        {{"a", "-o"}, "option '-o' needs a value"},
        {{"--force=yes"}, "option '--force' takes no value"},
    };
    for (const Case &c : cases) {
        ParsedArguments parsed;
        std::string error;
        EXPECT_FALSE(parse_arguments(c.args, table, &parsed, &error));
        EXPECT_EQ(error, c.error);
    }
}

// Runs the two steps in the order they depend on: parsing records what the user gave, then
// completion fills in the rest from the tool's folder. The folder is passed with its trailing
// slash, as the expected paths are that text with a file name appended. The parse is checked with
// EXPECT because a fatal gtest assertion can't be used in a function that returns a value.
SplitOptions parsed_split(std::vector<std::string> args) {
    SplitOptions options;
    std::string error;
    EXPECT_TRUE(parse_split_options(args, &options, &error)) << error;
    complete_split_settings(&options, "/opt/mv/");
    return options;
}

TEST(CliSplitOptions, DefaultsAreTheSplittersWithFilesBesideTheTool) {
    SplitOptions o = parsed_split({"report.pdf"});
    const PackageSettings &s = o.settings;
    EXPECT_EQ(s.sourceFile, "report.pdf");
    EXPECT_EQ(s.outputFolder, ".");
    // The same number of bytes as the floppy-1.44 preset.
    EXPECT_EQ(s.maxVolumeSize, 1457664u);
    EXPECT_EQ(s.firstVolumeNumber, 1u);
    EXPECT_EQ(s.firstVolumeFormat, "*n - *d2");
    EXPECT_EQ(s.nextVolumeFormatExt, "mrv");
    EXPECT_EQ(s.headpieceFilename, "/opt/mv/Headpiece.stu");
    EXPECT_EQ(s.tailpieceFilename, "/opt/mv/Tailpiece.stu");
    EXPECT_EQ(s.firstCusStubFilename, "/opt/mv/default_first_custom_stub.zip");
    EXPECT_EQ(s.nextCusStubFilename, "/opt/mv/default_next_custom_stub.zip");
    EXPECT_EQ(s.leftsideImagePath, "/opt/mv/default_leftside_bitmap.bmp");
    EXPECT_EQ(s.leftsideMaskPath, "/opt/mv/default_leftside_mask.bmp");
    EXPECT_EQ(s.aboutBoxText, "\r\nPacked using\r\nMORVANTA 1.01");
    EXPECT_EQ(s.programFolder, "/opt/mv/");
    EXPECT_EQ(s.encrypt, 0u);
    EXPECT_EQ(s.extractZip, 0u);
    // The stub modes are not fields of their own; they are worked out from the finished settings,
    // so these two lines also check the piece file names above.
    EXPECT_EQ(first_stub_mode(s), StubMode::Executable);
    EXPECT_EQ(next_stub_mode(s), StubMode::Executable);
    EXPECT_EQ(o.existing, ExistingFiles::Ask);
}

// The dress decides which file ends up as headpiece or tailpiece: none for bare, the .stu for exe,
// and for custom the given stub or else the default zip. The third row shows that --first-stub
// alone is enough to choose custom, without a --first-dress.
TEST(CliSplitOptions, DressesGiveTheStubModes) {
    struct Case {
        std::vector<std::string> args;
        StubMode first, next;
        const char *headpiece, *tailpiece;
    } cases[] = {
        {{"f", "--first-dress", "bare", "--next-dress=bare"}, StubMode::None, StubMode::None, "", ""},
        {{"f", "--first-dress", "custom", "--next-dress", "exe"}, StubMode::Custom, StubMode::Executable,
         "/opt/mv/default_first_custom_stub.zip", "/opt/mv/Tailpiece.stu"},
        {{"f", "--first-stub", "my.zip"}, StubMode::Custom, StubMode::Executable, "my.zip", "/opt/mv/Tailpiece.stu"},
        {{"f", "--next-stub", "n.cab", "--next-dress", "custom", "--first-dress", "executable"}, StubMode::Executable,
         StubMode::Custom, "/opt/mv/Headpiece.stu", "n.cab"},
    };
    for (const Case &c : cases) {
        SplitOptions o = parsed_split(c.args);
        // The label reads args[1], so each row needs at least two arguments.
        EXPECT_EQ(first_stub_mode(o.settings), c.first) << c.args[1];
        EXPECT_EQ(next_stub_mode(o.settings), c.next) << c.args[1];
        EXPECT_EQ(o.settings.headpieceFilename, c.headpiece);
        EXPECT_EQ(o.settings.tailpieceFilename, c.tailpiece);
    }
}

// Nearly every value differs from the others and from its default, so two settings swapped or one
// dropped would show. "Data.ZIP" passes the check that --zip makes on the name, which therefore
// ignores case.
TEST(CliSplitOptions, EveryOptionReachesItsSetting) {
    SplitOptions o = parsed_split({"-o", "out", "-s", "cd-700", "--first-number", "7", "--first-rule", "*a_*d3",
                                   "--next-rule", "*a.*h2", "--first-ext", "f", "--next-ext", "", "--name", "Pkg",
                                   "--zip", "--extract-path", "*t\\x", "--caption", "C", "--description", "D",
                                   "--about", "A", "--message", "M", "--image", "i.bmp", "--mask", "m.bmp",
                                   "--password-file", "pw", "--force", "-q", "Data.ZIP"});
    const PackageSettings &s = o.settings;
    EXPECT_EQ(s.outputFolder, "out");
    EXPECT_EQ(s.maxVolumeSize, 737280000u);
    EXPECT_EQ(s.firstVolumeNumber, 7u);
    EXPECT_EQ(s.firstVolumeFormat, "*a_*d3");
    EXPECT_EQ(s.nextVolumeFormat, "*a.*h2");
    EXPECT_EQ(s.firstVolumeFormatExt, "f");
    // An empty extension is a valid choice and must replace the default "mrv"; an empty naming
    // rule, by contrast, is refused.
    EXPECT_EQ(s.nextVolumeFormatExt, "");
    EXPECT_EQ(s.packageName, "Pkg");
    EXPECT_EQ(s.extractZip, 1u);
    EXPECT_EQ(s.defExtractPath, "*t\\x");
    EXPECT_EQ(s.windowCaptionText, "C");
    EXPECT_EQ(s.descriptionText, "D");
    EXPECT_EQ(s.aboutBoxText, "A");
    EXPECT_EQ(s.nextVolumeMessage, "M");
    EXPECT_EQ(s.leftsideImagePath, "i.bmp");
    EXPECT_EQ(s.leftsideMaskPath, "m.bmp");
    EXPECT_EQ(o.password_file, "pw");
    // The command line has no --encrypt: naming a password file turns encryption on by itself.
    EXPECT_EQ(s.encrypt, 1u);
    EXPECT_TRUE(o.quiet);
    EXPECT_EQ(o.existing, ExistingFiles::Overwrite);
    // Tried on a command line of its own, because --force and --skip-existing can't be given
    // together.
    EXPECT_EQ(parsed_split({"f", "--skip-existing"}).existing, ExistingFiles::Skip);
    EXPECT_EQ(parsed_split({"f", "--encrypt"}).settings.encrypt, 1u);
}

// Only parse_split_options runs here, so each contradiction must be caught before the settings are
// completed. The ZIP check looks at the end of the name, so "dir.zip/data" fails, and for the
// source "-" it goes by --source-name.
TEST(CliSplitOptions, RefusesContradictionsWithAReason) {
    // One character over the limit of 260 that the messages state.
    std::string long_rule(261, 'r');
    struct Case {
        std::vector<std::string> args;
        const char *error;
    } cases[] = {
        {{}, "no file to split given"},
        {{"a", "b"}, "one file to split at a time ('b' is one too many)"},
        {{"data.bin", "--zip"}, "--zip needs a ZIP file to split: 'data.bin' does not end in .zip"},
        {{"dir.zip/data", "--zip"}, "--zip needs a ZIP file to split: 'dir.zip/data' does not end in .zip"},
        {{"-", "--source-name", "b.bin", "--zip"}, "--zip needs a ZIP file to split: 'b.bin' does not end in .zip"},
        {{"a.zip", "--zip", "--first-dress", "bare"},
         "--zip needs a dressed first volume: a bare one carries no auto-extract flag"},
        {{"f", "--first-stub", "s.zip", "--first-dress", "exe"}, "--first-stub needs --first-dress custom"},
        {{"f", "--next-dress", "bare", "--next-stub", "s.zip"}, "--next-stub needs --next-dress custom"},
        {{"f", "--first-dress", "zip"}, "unknown dress 'zip' for --first-dress: exe, custom or bare"},
        {{"f", "--force", "--skip-existing"}, "--force and --skip-existing exclude each other"},
        {{"f", "--first-rule="}, "the first volume naming rule is empty"},
        {{"f", "--next-rule", ""}, "the next volume naming rule is empty"},
        {{"f", "--first-rule", long_rule}, "--first-rule is longer than 260 characters"},
        {{"f", "--extract-path", long_rule}, "--extract-path is longer than 260 characters"},
        {{"f", "--first-number", "-1"}, "--first-number needs a number from 0 to 4294967295"},
        {{"f", "--first-number", "4294967296"}, "--first-number needs a number from 0 to 4294967295"},
        {{"f", "-s", "tiny"}, "unknown volume size 'tiny': give bytes, a number with K, M or G, or a preset"},
    };
    for (const Case &c : cases) {
        SplitOptions options;
        std::string error;
        EXPECT_FALSE(parse_split_options(c.args, &options, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(CliReaderOptions, EachCommandTakesItsOwnOptions) {
    ReaderOptions o;
    std::string error;
    ASSERT_TRUE(parse_reader_options(ReaderCommand::Weld, {"v - 01.exe", "-o", "out", "--password-file", "pw", "-f"},
                                     &o, &error));
    EXPECT_EQ(o.first_volume, "v - 01.exe");
    EXPECT_EQ(o.output, "out");
    EXPECT_EQ(o.password_file, "pw");
    EXPECT_TRUE(o.force);
    // An option that belongs to another command gets the same message as one that exists nowhere:
    // -o is known to Weld but not to Verify.
    EXPECT_FALSE(parse_reader_options(ReaderCommand::Verify, {"v", "-o", "out"}, &o, &error));
    EXPECT_EQ(error, "unknown option '-o' (a file name that starts with '-' goes after '--')");
    EXPECT_FALSE(parse_reader_options(ReaderCommand::Info, {"v", "--password-file", "pw"}, &o, &error));
    EXPECT_FALSE(parse_reader_options(ReaderCommand::Weld, {}, &o, &error));
    EXPECT_EQ(error, "no first volume given");
    EXPECT_FALSE(parse_reader_options(ReaderCommand::Weld, {"v", "-o", ""}, &o, &error));
    // Help is accepted without a first volume, which the empty Weld command line above is refused
    // for.
    ASSERT_TRUE(parse_reader_options(ReaderCommand::Info, {"--help"}, &o, &error));
    EXPECT_TRUE(o.help);
}

// Every command takes a file name that starts with '-' after "--", and only
// there; before it such a name is an unknown option, named with the way out.
TEST(CliArguments, EveryCommandEndsItsOptionsAtDoubleDash) {
    // The hex escape ends after E9 because 't' is no hex digit; a letter from a to f there would
    // be read as part of it.
    const std::string name = "-\xE9t\xE9 x.bin";  // a dash, Latin-1 bytes, a space
    std::string operand;
    // Runs the parser that belongs to the command and leaves the file name it found in operand,
    // whether or not parsing succeeded. A command that matches no branch is parsed as Info, so a
    // new name in the list below needs a branch here or it would test the wrong parser.
    auto parse = [&](const std::string &command, const std::vector<std::string> &args, std::string *error) {
        if (command == "split") {
            SplitOptions o;
            bool ok = parse_split_options(args, &o, error);
            operand = o.settings.sourceFile;
            return ok;
        }
        if (command == "repair" || command == "recover-create") {
            RecoveryOptions o;
            bool ok = parse_recovery_options(command == "repair" ? RecoveryCommand::Repair : RecoveryCommand::Create,
                                             args, &o, error);
            operand = o.first_volume;
            return ok;
        }
        ReaderOptions o;
        ReaderCommand c = command == "weld"      ? ReaderCommand::Weld
                          : command == "extract" ? ReaderCommand::Extract
                          : command == "verify"  ? ReaderCommand::Verify
                                                 : ReaderCommand::Info;
        bool ok = parse_reader_options(c, args, &o, error);
        operand = o.first_volume;
        return ok;
    };
    for (const char *command : {"split", "weld", "extract", "info", "verify", "repair", "recover-create"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> extra;
        // These must come before "--", or they would be taken as operands. For the same reason
        // each case below starts again from extra instead of adding to the previous args.
        if (std::string(command) == "recover-create") extra = {"--recovery", "10"};
        std::string error;
        std::vector<std::string> args = extra;
        args.insert(args.end(), {"--", name});
        EXPECT_TRUE(parse(command, args, &error)) << error;
        EXPECT_EQ(operand, name);
        args = extra;
        args.insert(args.end(), {"--", "--help"});  // after "--" not an option either
        EXPECT_TRUE(parse(command, args, &error)) << error;
        EXPECT_EQ(operand, "--help");

        args = extra;
        args.push_back(name);
        EXPECT_FALSE(parse(command, args, &error));
        // A short option is one byte, so the message quotes only the dash and E9 and then the
        // whole argument. The long form below is quoted once, since the entire word is the option.
        EXPECT_EQ(error, "unknown option '-\xE9' in '" + name + "' (a file name that starts with '-' goes after '--')");
        args = extra;
        args.push_back("--\xE9t\xE9");
        EXPECT_FALSE(parse(command, args, &error));
        EXPECT_EQ(error, "unknown option '--\xE9t\xE9' (a file name that starts with '-' goes after '--')");
    }
}

// What reaches the terminal: controls as \xNN, names in any encoding as they are.
TEST(CliPrintable, ShowsControlsAsHexAndKeepsOtherBytes) {
    struct Case {
        const char *text, *shown;
    } cases[] = {
        {"plain name.bin", "plain name.bin"},
        {"caf\xE9.bin", "caf\xE9.bin"},                  // Latin-1
        {"caf\xC3\xA9 \xE2\x82\xAC.bin", "caf\xC3\xA9 \xE2\x82\xAC.bin"},  // UTF-8, continuation bytes in 0x80-0x9F
        {"\x1b]0;x\x07", "\\x1B]0;x\\x07"},
        {"a\nb\x7f", "a\\x0Ab\\x7F"},
        {"\xC2\x9B" "2J", "\\xC2\\x9B2J"},                // CSI in UTF-8
        {"\xC2\x80\xC2\xA0", "\\xC2\\x80\xC2\xA0"},      // U+0080 shown, U+00A0 kept
        {"\x9B" "2J \xC2", "\x9B" "2J \xC2"},            // a lone byte is no UTF-8 control
    };
    for (const Case &c : cases) EXPECT_EQ(printable(c.text), c.shown) << c.shown;
    // The two functions differ on purpose here: printable escapes the pair C2 9B, but
    // has_control_characters does not count it. A tab does count.
    EXPECT_FALSE(has_control_characters("caf\xE9 \xC2\x9B.bin"));  // such a file is still made, its name shown safely
    EXPECT_TRUE(has_control_characters("a\tb"));
}

// Sizes show three significant digits once they leave plain bytes: 1536 / 1024 gives 1.50 and
// 33554432 / 1048576 gives 32.0. For durations, 3723 s is 3600 + 2 * 60 + 3, so 1:02:03; a
// negative one stands for unknown.
TEST(CliProgress, FiguresAndTheLineFitTheWidth) {
    EXPECT_EQ(format_bytes(0), "0 B");
    EXPECT_EQ(format_bytes(1023), "1023 B");
    EXPECT_EQ(format_bytes(1536), "1.50 KiB");
    EXPECT_EQ(format_bytes(33554432), "32.0 MiB");
    EXPECT_EQ(format_bytes(1073741824), "1.00 GiB");
    EXPECT_EQ(format_duration(7), "0:07");
    EXPECT_EQ(format_duration(754), "12:34");
    EXPECT_EQ(format_duration(3723), "1:02:03");
    EXPECT_EQ(format_duration(-1), "--:--");

    // 50 MiB of 100 MiB in 10 seconds is 5 MiB/s, so the remaining 50 MiB need another 10 seconds,
    // shown as 0:10 left.
    std::string line = format_progress_line("data - 02.exe", 50 << 20, 100 << 20, 10.0, 80);
    EXPECT_LE(line.size(), 80u);
    EXPECT_NE(line.find("data - 02.exe ["), std::string::npos) << line;
    EXPECT_NE(line.find(" 50%  50.0 MiB / 100 MiB  5.00 MiB/s  0:10 left"), std::string::npos) << line;
    // The 300-character name is longer than any of these widths, so the line has to be cut; at
    // width 0 it must be empty.
    for (size_t width : {0, 5, 20, 40, 200}) {
        EXPECT_LE(format_progress_line(std::string(300, 'n'), 1, 3, 1.0, width).size(), width);
    }
    // With a total of 0 there is nothing to take a percentage or remaining time from, so only the
    // name and the bytes done appear.
    EXPECT_EQ(format_progress_line("x", 5, 0, 0.1, 80), "x  5 B");
}

}  // namespace
}  // namespace morvanta
