/*
 * Turns the argument list of the two recovery commands into a RecoveryOptions, or into an error
 * text and false. A table of options is built for the command, parse_arguments() splits the words
 * against it, and the loop fills the result, sending numbers through the two range parsers. Checks
 * on the whole come after the loop, so the order of the options does not matter.
 */
#include "cli/recovery_options.h"

#include "cli/volume_size.h"

namespace morvanta {
namespace {

enum Id { kRecovery, kRecoveryFiles, kForce, kQuiet, kHelp, kPasswordFile };

}  // namespace

bool parse_recovery_percent(const ParsedOption &option, uint32_t *percent, std::string *error) {
    std::string text = option.value;
    // One sign at most is taken off: "25%" is parsed as "25", "25%%" as "25%". The error message
    // still quotes the text as typed.
    if (!text.empty() && text.back() == '%') text.pop_back();
    if (!parse_u32(text, percent) || *percent < 1 || *percent > 100)
        return *error = option.spelled + " needs a percentage from 1 to 100, not '" + option.value + "'", false;
    return true;
}

bool parse_recovery_file_count(const ParsedOption &option, uint32_t *count, std::string *error) {
    if (!parse_u32(option.value, count) || *count < 1 || *count > 1000)
        return *error = option.spelled + " needs a number of files from 1 to 1000, not '" + option.value + "'", false;
    return true;
}

bool parse_recovery_options(RecoveryCommand command, const std::vector<std::string> &args, RecoveryOptions *out,
                            std::string *error) {
    *out = RecoveryOptions();
    std::vector<OptionDef> table = {{"help", 'h', false, kHelp}, {"quiet", 'q', false, kQuiet}};
    table.push_back({"force", 'f', false, kForce});
    table.push_back({"password-file", 0, true, kPasswordFile});
    // Repair gets no table entry for these two, so its percent and files stay 0.
    if (command == RecoveryCommand::Create) {
        table.push_back({"recovery", 'r', true, kRecovery});
        table.push_back({"recovery-files", 0, true, kRecoveryFiles});
    }
    ParsedArguments parsed;
    if (!parse_arguments(args, table, &parsed, error)) return false;
    for (const ParsedOption &o : parsed.options) {
        switch (o.id) {
        case kRecovery:
            if (!parse_recovery_percent(o, &out->percent, error)) return false;
            break;
        case kRecoveryFiles:
            if (!parse_recovery_file_count(o, &out->files, error)) return false;
            break;
        case kForce: out->force = true; break;
        case kPasswordFile: out->password_file = o.value; break;
        case kQuiet: out->quiet = true; break;
        case kHelp: out->help = true; break;
        }
    }
    // Help wins before the operands are checked, so it works without a volume; first_volume then
    // stays empty.
    if (out->help) return true;
    if (parsed.operands.empty()) return *error = "no first volume given", false;
    if (parsed.operands.size() > 1)
        return *error = "one first volume at a time ('" + parsed.operands[1] + "' is one too many)", false;
    // 0 can only mean that the option was not given, since the parser refuses it as a value.
    if (command == RecoveryCommand::Create && out->percent == 0)
        return *error = "--recovery PERCENT is needed: how much recovery data to make", false;
    out->first_volume = parsed.operands[0];
    return true;
}

}  // namespace morvanta
