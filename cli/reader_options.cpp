/*
 * Turns the words after a reading subcommand into a ReaderOptions. Each subcommand gets its own
 * option table, the general parser matches the words against it, and one switch shared by all of
 * them copies the results into fields. Rules that concern several options or the operand are
 * checked after that, once everything has been collected.
 */
#include "cli/reader_options.h"

#include "cli/argument_parser.h"

namespace morvanta {
namespace {

// These numbers tie a table row to its case in the switch below, so a new option needs an entry in
// both places.
enum Id { kOutput, kPasswordFile, kForce, kSkipExisting, kFolder, kQuiet, kHelp, kIgnoreRecovery, kJson };

// A row holds the long name, the short letter or 0 for none, whether a value follows, and the id.
// Info returns early with help and json alone; the rows for the password file, quiet and ignoring
// recovery are for the other three.
std::vector<OptionDef> option_defs_for(ReaderCommand command) {
    std::vector<OptionDef> table = {{"help", 'h', false, kHelp}};
    if (command == ReaderCommand::Info || command == ReaderCommand::Verify) table.push_back({"json", 0, false, kJson});
    if (command == ReaderCommand::Info) return table;
    table.push_back({"password-file", 0, true, kPasswordFile});
    table.push_back({"quiet", 'q', false, kQuiet});
    table.push_back({"ignore-recovery", 0, false, kIgnoreRecovery});
    if (command == ReaderCommand::Weld) {
        table.push_back({"output", 'o', true, kOutput});
        table.push_back({"force", 'f', false, kForce});
    }
    if (command == ReaderCommand::Extract) {
        table.push_back({"directory", 'C', true, kFolder});
        table.push_back({"force", 'f', false, kForce});
        table.push_back({"skip-existing", 0, false, kSkipExisting});
    }
    return table;
}

}  // namespace

bool parse_reader_options(ReaderCommand command, const std::vector<std::string> &args, ReaderOptions *out,
                          std::string *error) {
    *out = ReaderOptions();
    ParsedArguments parsed;
    if (!parse_arguments(args, option_defs_for(command), &parsed, error)) return false;
    for (const ParsedOption &o : parsed.options) {
        switch (o.id) {
        case kOutput:
            // The comma expression stores the message and then returns false. An empty path has to
            // be refused here because an empty field later means that the option was not given,
            // and the output would go to the default name.
            if (o.value.empty()) return *error = "the output path given to " + o.spelled + " is empty", false;
            out->output = o.value;
            break;
        case kPasswordFile: out->password_file = o.value; break;
        case kForce: out->force = true; break;
        case kSkipExisting: out->skip_existing = true; break;
        case kFolder:
            if (o.value.empty()) return *error = "the folder given to " + o.spelled + " is empty", false;
            out->folder = o.value;
            break;
        case kQuiet: out->quiet = true; break;
        case kIgnoreRecovery: out->ignore_recovery = true; break;
        case kJson: out->json = true; break;
        case kHelp: out->help = true; break;
        }
    }
    // Help skips the checks below, so "weld --help" needs no volume. The checks inside the loop
    // have already run by then, so an empty output path is an error even beside --help.
    if (out->help) return true;
    // Only the table for extract holds both options.
    if (out->force && out->skip_existing) return *error = "--force and --skip-existing exclude each other", false;
    if (parsed.operands.empty()) return *error = "no first volume given", false;
    // The message names the second operand: with "a b c" it complains about b.
    if (parsed.operands.size() > 1)
        return *error = "one first volume at a time ('" + parsed.operands[1] + "' is one too many)", false;
    out->first_volume = parsed.operands[0];
    return true;
}

}  // namespace morvanta
