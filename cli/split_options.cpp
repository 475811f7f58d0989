/*
 * Reads the words after "split" into a SplitOptions in two stages. parse_split_options takes one
 * option at a time in a loop, then checks the rules that join several options, which must wait
 * until the whole command line is known. complete_split_settings comes after it: it turns the
 * dresses, stubs and pictures chosen there into file paths, and it copies the encrypt choice into
 * the settings. An error ends parsing at once with one line in *error.
 */
#include "cli/split_options.h"

#include "cli/argument_parser.h"
#include "cli/recovery_options.h"
#include "cli/volume_size.h"
#include "package/constants.h"
#include "package/paths.h"
#include "package/volume_format.h"
#include "platform/local_path.h"
#include "splitter/settings_model.h"

namespace morvanta {
namespace {

// An id ties a row of kSplitOptions to its case in parse_split_options. The switch there has no
// default, so an option with a row but no case would be accepted and then ignored.
enum Id {
    kOutput, kSize, kFirstNumber, kFirstRule, kNextRule, kFirstExt, kNextExt, kFirstDress, kNextDress,
    kFirstStub, kNextStub, kName, kZip, kExtractPath, kCaption, kDescription, kAbout, kMessage, kImage,
    kMask, kPasswordFile, kEncrypt, kForce, kSkipExisting, kQuiet, kJson, kHelp, kRecovery, kRecoveryFiles,
    kSourceName,
};

// A row holds the long name, the short letter (0 for none), whether a value follows, and the id.
// So --size takes a value, while --zip stands alone.
const std::vector<OptionDef> kSplitOptions = {
    {"output", 'o', true, kOutput},          {"size", 's', true, kSize},
    {"first-number", 0, true, kFirstNumber}, {"first-rule", 0, true, kFirstRule},
    {"next-rule", 0, true, kNextRule},       {"first-ext", 0, true, kFirstExt},
    {"next-ext", 0, true, kNextExt},         {"first-dress", 0, true, kFirstDress},
    {"next-dress", 0, true, kNextDress},     {"first-stub", 0, true, kFirstStub},
    {"next-stub", 0, true, kNextStub},       {"name", 0, true, kName},
    {"zip", 0, false, kZip},                 {"extract-path", 0, true, kExtractPath},
    {"caption", 0, true, kCaption},          {"description", 0, true, kDescription},
    {"about", 0, true, kAbout},              {"message", 0, true, kMessage},
    {"image", 0, true, kImage},              {"mask", 0, true, kMask},
    {"password-file", 0, true, kPasswordFile}, {"encrypt", 0, false, kEncrypt},
    {"force", 'f', false, kForce},           {"skip-existing", 0, false, kSkipExisting},
    {"json", 0, false, kJson},               {"quiet", 'q', false, kQuiet},           {"help", 'h', false, kHelp},
    {"recovery", 0, true, kRecovery},        {"recovery-files", 0, true, kRecoveryFiles},
    {"source-name", 0, true, kSourceName},
};

// One parser for both --first-dress and --next-dress; option.spelled puts the right one in the
// message. The form "return *error = text, false" used here and below relies on the comma
// operator: it stores the text, then returns false.
bool parse_dress(const ParsedOption &option, Dress *dress, std::string *error) {
    if (option.value == "exe" || option.value == "executable") *dress = Dress::Executable;
    else if (option.value == "custom") *dress = Dress::Custom;
    else if (option.value == "bare") *dress = Dress::Bare;
    else return *error = "unknown dress '" + option.value + "' for " + option.spelled + ": exe, custom or bare", false;
    return true;
}

// Rules, extensions and the extract path hold at most 260 characters.
bool check_length(const std::string &text, const char *what, std::string *error) {
    // The limit itself still passes: a text of exactly 260 is accepted and 261 is refused. The
    // length is counted in bytes.
    if (text.size() <= kMaxPath) return true;
    *error = std::string(what) + " is longer than 260 characters";
    return false;
}

}  // namespace

// *out is reset first, so an option that is not given keeps its default and nothing survives from
// an earlier call. When an option is repeated, the later one in parsed.options wins, because each
// case simply assigns. After a false return *out may be half filled and only *error is of use.
bool parse_split_options(const std::vector<std::string> &args, SplitOptions *out, std::string *error) {
    *out = SplitOptions();
    ParsedArguments parsed;
    if (!parse_arguments(args, kSplitOptions, &parsed, error)) return false;
    PackageSettings &s = out->settings;
    // Executable is the default dress, so the dress value alone cannot tell "--first-dress exe"
    // from no option at all. These flags keep the two apart for the stub checks below.
    bool first_dress_given = false, next_dress_given = false, force = false, skip = false;
    for (const ParsedOption &o : parsed.options) {
        switch (o.id) {
        case kOutput: s.outputFolder = o.value; break;
        case kSize:
            if (!parse_volume_size(o.value, &s.maxVolumeSize, error)) return false;
            break;
        case kFirstNumber:
            if (!parse_u32(o.value, &s.firstVolumeNumber))
                return *error = "--first-number needs a number from 0 to 4294967295", false;
            break;
        case kFirstRule: s.firstVolumeFormat = o.value; break;
        case kNextRule: s.nextVolumeFormat = o.value; break;
        case kFirstExt: s.firstVolumeFormatExt = o.value; break;
        case kNextExt: s.nextVolumeFormatExt = o.value; break;
        case kFirstDress:
            if (!parse_dress(o, &out->first_dress, error)) return false;
            first_dress_given = true;
            break;
        case kNextDress:
            if (!parse_dress(o, &out->next_dress, error)) return false;
            next_dress_given = true;
            break;
        case kFirstStub: out->first_stub = o.value; break;
        case kNextStub: out->next_stub = o.value; break;
        case kName: s.packageName = o.value; break;
        case kZip: s.extractZip = 1; break;
        case kExtractPath: s.defExtractPath = o.value; break;
        case kCaption: s.windowCaptionText = o.value; break;
        case kDescription: s.descriptionText = o.value; break;
        case kAbout: s.aboutBoxText = o.value; break;
        case kMessage: s.nextVolumeMessage = o.value; break;
        case kImage: out->image = o.value; break;
        case kMask: out->mask = o.value; break;
        // Naming a password file is enough to ask for encryption; --encrypt need not be given as
        // well.
        case kPasswordFile: out->password_file = o.value, out->encrypt = true; break;
        case kEncrypt: out->encrypt = true; break;
        case kForce: force = true; break;
        case kSkipExisting: skip = true; break;
        case kQuiet: out->quiet = true; break;
        case kJson: out->json = true; break;
        case kHelp: out->help = true; break;
        case kRecovery:
            if (!parse_recovery_percent(o, &out->recovery_percent, error)) return false;
            break;
        case kRecoveryFiles:
            if (!parse_recovery_file_count(o, &out->recovery_files, error)) return false;
            break;
        case kSourceName:
            // Refused here because an empty sourceName means "not given" in the checks further
            // down.
            if (o.value.empty()) return *error = "--source-name needs a file name", false;
            s.sourceName = o.value;
            break;
        }
    }
    // Help skips the checks below, so "split --help" succeeds without a file to split. A bad value
    // met in the loop above is still an error, even with --help.
    if (out->help) return true;

    // Both fields are 0 when their options are absent, so only a file count without a percentage
    // is refused.
    if (out->recovery_files && !out->recovery_percent) return *error = "--recovery-files needs --recovery", false;
    if (parsed.operands.empty()) return *error = "no file to split given", false;
    if (parsed.operands.size() > 1) return *error = "one file to split at a time ('" + parsed.operands[1] + "' is one too many)", false;
    s.sourceFile = parsed.operands[0];
    // The standard input has no file name of its own to store.
    if (s.sourceFile == "-" && s.sourceName.empty())
        return *error = "split - reads the standard input: give --source-name NAME, the file name to store in the package", false;
    if (s.sourceFile == "-" && out->password_file == "-")
        return *error = "split - and --password-file - cannot both read the standard input", false;
    // Only a name given with --source-name is tested here. Without one, sourceName stays empty and
    // this check is passed over.
    if (!s.sourceName.empty() && !is_bare_file_name(s.sourceName.c_str()))
        return *error = "--source-name '" + s.sourceName + "' is not a plain file name (no folder, drive, '.' or '..')", false;
    // A device name, or a name whose ending Windows drops, names no file of that name on Windows.
    if (kLocalPathStyle == PathStyle::Windows && !s.sourceName.empty() &&
        (is_windows_device_name(s.sourceName) || has_windows_dropped_ending(s.sourceName)))
        return *error = "--source-name '" + s.sourceName + "' is not a plain file name on Windows (a device name such "
                        "as CON or NUL.txt, or a name ending in a dot or a space)", false;
    if (force && skip) return *error = "--force and --skip-existing exclude each other", false;
    // The check above rules out both flags at once, so their order here does not matter. With
    // neither, the user is asked.
    out->existing = force ? ExistingFiles::Overwrite : skip ? ExistingFiles::Skip : ExistingFiles::Ask;

    // A custom stub file makes its volume kind custom; another dress has no use for it.
    if (!out->first_stub.empty()) {
        // "--first-stub my.zip" alone turns the dress to Custom, and with "--first-dress exe" it
        // is refused. The reverse is allowed: "--first-dress custom" without a stub gets the
        // default stub in complete_split_settings.
        if (first_dress_given && out->first_dress != Dress::Custom)
            return *error = "--first-stub needs --first-dress custom", false;
        out->first_dress = Dress::Custom;
    }
    if (!out->next_stub.empty()) {
        if (next_dress_given && out->next_dress != Dress::Custom)
            return *error = "--next-stub needs --next-dress custom", false;
        out->next_dress = Dress::Custom;
    }

    // An empty rule can come from the command line, as in --first-rule "". Empty extensions are
    // not refused.
    if (s.firstVolumeFormat.empty()) return *error = "the first volume naming rule is empty", false;
    if (s.nextVolumeFormat.empty()) return *error = "the next volume naming rule is empty", false;
    if (!check_length(s.firstVolumeFormat, "--first-rule", error) ||
        !check_length(s.nextVolumeFormat, "--next-rule", error) ||
        !check_length(s.firstVolumeFormatExt, "--first-ext", error) ||
        !check_length(s.nextVolumeFormatExt, "--next-ext", error) ||
        !check_length(s.defExtractPath, "--extract-path", error))
        return false;
    // Kept apart from the lengths above because check_length has already written its reason, and
    // this case adds the way out to the end of it.
    if (!check_length(stored_source_name(s), "the file name to store", error))
        return *error += " (weld and extract refuse it): --source-name NAME gives another", false;

    // These checks must stay below the stub handling, which may still change first_dress. The
    // ending is tested on the name to be stored, not on the path being read.
    if (s.extractZip) {
        if (!has_zip_extension(stored_source_name(s)))
            return *error = "--zip needs a ZIP file to split: '" + (s.sourceName.empty() ? s.sourceFile : s.sourceName) +
                            "' does not end in .zip",
                   false;
        if (out->first_dress == Dress::Bare)
            return *error = "--zip needs a dressed first volume: a bare one carries no auto-extract flag", false;
    }
    return true;
}

// The folder and file names are joined without a separator: "/opt/tool/" gives
// "/opt/tool/Headpiece.stu", but "/opt/tool" would give "/opt/toolHeadpiece.stu". The options must
// have passed parse_split_options, which settles the dresses used here.
void complete_split_settings(SplitOptions *options, const std::string &program_folder) {
    PackageSettings &s = options->settings;
    s.programFolder = program_folder;
    s.leftsideImagePath = options->image.empty() ? program_folder + "default_leftside_bitmap.bmp" : options->image;
    s.leftsideMaskPath = options->mask.empty() ? program_folder + "default_leftside_mask.bmp" : options->mask;
    // Both custom stub names are filled in whatever the dress is. This has to come before the
    // switches, whose Custom cases copy them.
    s.firstCusStubFilename =
        options->first_stub.empty() ? program_folder + "default_first_custom_stub.zip" : options->first_stub;
    s.nextCusStubFilename =
        options->next_stub.empty() ? program_folder + "default_next_custom_stub.zip" : options->next_stub;
    // The dress alone decides the stub file: Executable takes the one beside the tool, Custom the
    // name set above, and Bare leaves it empty.
    switch (options->first_dress) {
    case Dress::Executable: s.headpieceFilename = program_folder + "Headpiece.stu"; break;
    case Dress::Custom: s.headpieceFilename = s.firstCusStubFilename; break;
    case Dress::Bare: s.headpieceFilename.clear(); break;
    }
    switch (options->next_dress) {
    case Dress::Executable: s.tailpieceFilename = program_folder + "Tailpiece.stu"; break;
    case Dress::Custom: s.tailpieceFilename = s.nextCusStubFilename; break;
    case Dress::Bare: s.tailpieceFilename.clear(); break;
    }
    if (s.outputFolder.empty()) s.outputFolder = ".";
    // The flag is overwritten from the options here, so a value put into settings.encrypt earlier
    // is lost.
    s.encrypt = options->encrypt ? 1 : 0;
}

}  // namespace morvanta
