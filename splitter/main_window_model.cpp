/*
 * Carries texts and ticks from WindowControls into PackageSettings and back again, and works out
 * from the settings the previews, menu results and pre-split checks. No state is kept here: the
 * caller owns the settings and the remembered volume size. The stub modes derived from the
 * settings link the two directions, since they decide which extension fields are shown as derived
 * text, enabled, and taken back. A change to the settings must therefore be followed by a refresh
 * from window_view before the next read_back_controls, or the old control texts overwrite it.
 */
#include "splitter/main_window_model.h"

#include <cstring>

#include "package/constants.h"
#include "package/paths.h"
#include "package/specials.h"
#include "package/volume_format.h"
#include "package/volume_naming.h"
#include "splitter/settings_model.h"

namespace morvanta {
namespace {

const char kNoPreview[] = "[No preview]";
// Serves both as the 1440 KB menu size and as what toggle_recommended_size falls back to when it
// has no other size to restore.
const uint32_t kFloppySize = 1457664;

std::string cut_to_path(const std::string &text) { return text.substr(0, kMaxPath); }

// The extension of a path's file name (after its last dot); empty without one.
std::string extension_of(const std::string &path) { return split_path(path).extension; }

// What the extension field shows for a volume kind.
std::string shown_extension(StubMode mode, const std::string &bare_extension, const std::string &custom_stub) {
    // For the two stub modes the text is derived, not stored. read_back_controls skips the field
    // in those modes, so the user's bare extension survives behind it.
    switch (mode) {
        case StubMode::None: return bare_extension;
        case StubMode::Executable: return "exe";
        case StubMode::Custom: return extension_of(custom_stub);
    }
    // Reached only by a mode that is none of the three above.
    return "";
}

// The kind holds pointers into the strings of s, so s must stay unchanged while the name is made.
std::string volume_preview(const VolumeKind &kind, const PackageSettings &s, uint32_t number) {
    if (s.sourceFile.empty() || !*kind.rule) return kNoPreview;
    std::string name;
    make_volume_name(kind, s.sourceFile.c_str(), s.packageName.c_str(), number, &name);
    return name;  // an over-long name is shown as it is; the split refuses it
}

std::string extract_path_preview(const PackageSettings &s) {
    if (s.sourceFile.empty() || s.defExtractPath.empty()) return kNoPreview;
    SpecialValues values;
    values.package_name = s.packageName.c_str();
    set_source_values(&values, s.sourceFile.c_str());
    set_preview_folders(&values);
    // The zero fill supplies the terminator: strncpy writes none when the path has kMaxPath
    // characters or more.
    char buffer[kExtractPathBuffer] = {};
    std::strncpy(buffer, s.defExtractPath.c_str(), kMaxPath);
    char *text = buffer;
    // A path too long to expand is shown unexpanded.
    expand_specials(&text, uint32_t(std::strlen(buffer)), ExpandMode::InPlace, sizeof buffer, values);
    return buffer;
}

}  // namespace

// Stops at the first character that is not a digit, so "12a3" gives 12, while "-5" and an empty
// text give 0.
uint32_t leading_number(const std::string &text) {
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + uint64_t(c - '0');
        // Checked after each digit, so value is at most 4294967295 before the next step and the
        // 64-bit product cannot overflow. "4294967296" returns 4294967295 here.
        if (value > UINT32_MAX) return UINT32_MAX;
    }
    return uint32_t(value);
}

void read_back_controls(const WindowControls &c, PackageSettings *s) {
    // Both modes are taken before the stub file names change below, because the extension fields
    // still show what the last refresh put there. When the executable box has just been cleared,
    // the field still reads "exe"; the earlier mode keeps that out of firstVolumeFormatExt, and
    // the refresh brings the stored extension back.
    const StubMode first_mode = first_stub_mode(*s), next_mode = next_stub_mode(*s);
    // The paths are taken whole: one too long is named at Split, never cut
    // into another path.
    s->sourceFile = c.source_file;
    s->outputFolder = c.output_folder;
    s->defExtractPath = c.extract_path;
    s->firstVolumeFormat = cut_to_path(c.first_rule);
    if (first_mode == StubMode::None) s->firstVolumeFormatExt = cut_to_path(c.first_extension);
    s->nextVolumeFormat = cut_to_path(c.next_rule);
    if (next_mode == StubMode::None) s->nextVolumeFormatExt = cut_to_path(c.next_extension);
    s->maxVolumeSize = leading_number(c.volume_size);
    s->firstVolumeNumber = leading_number(c.first_number);
    // The executable tick wins if both are set, and no tick leaves the name empty. programFolder
    // already ends with its separator, so the file name is simply appended.
    s->headpieceFilename = c.first_executable ? cut_to_path(s->programFolder + "Headpiece.stu")
                           : c.first_custom   ? s->firstCusStubFilename
                                              : "";
    s->tailpieceFilename = c.next_executable ? cut_to_path(s->programFolder + "Tailpiece.stu")
                           : c.next_custom   ? s->nextCusStubFilename
                                             : "";
    s->extractZip = c.auto_extract ? 1 : 0;
    s->encrypt = c.encrypt ? 1 : 0;
    // Without the tick, a password still standing in the field does not reach the settings.
    s->password = c.encrypt ? c.password : "";
    s->packageName = c.package_name;
}

WindowPreviews window_previews(const PackageSettings &s) {
    WindowPreviews p;
    p.extract_path = extract_path_preview(s);
    p.first_volume = volume_preview(first_volume_kind(s), s, s.firstVolumeNumber);
    // The second volume follows the next volumes' rule, extension and stub, and takes the number
    // after the first: 2 when the first is 1.
    p.second_volume = volume_preview(next_volume_kind(s), s, s.firstVolumeNumber + 1);
    return p;
}

WindowView window_view(const PackageSettings &s) {
    const StubMode first_mode = first_stub_mode(s), next_mode = next_stub_mode(s);
    WindowView v;
    WindowControls &c = v.controls;
    c.first_executable = first_mode == StubMode::Executable;
    c.first_custom = first_mode == StubMode::Custom;
    c.next_executable = next_mode == StubMode::Executable;
    c.next_custom = next_mode == StubMode::Custom;
    c.auto_extract = s.extractZip == 1;
    c.encrypt = s.encrypt == 1;
    v.password_enabled = c.encrypt;
    // Needs a zip source and a first volume that carries a stub. Only the enabling depends on
    // this; the tick itself follows extractZip.
    v.auto_extract_enabled = has_zip_extension(s.sourceFile) && first_mode != StubMode::None;
    // The box has no setting of its own and is recognised by the value. Typing 33554432 by hand
    // therefore ticks it, and disables the size field, at the next refresh.
    v.recommended_size = s.maxVolumeSize == kRecommendedVolumeSize;
    v.volume_size_enabled = !v.recommended_size;
    c.source_file = s.sourceFile;
    c.output_folder = s.outputFolder;
    c.package_name = s.packageName;
    c.extract_path = s.defExtractPath;
    c.first_rule = s.firstVolumeFormat;
    c.first_extension = shown_extension(first_mode, s.firstVolumeFormatExt, s.firstCusStubFilename);
    c.next_rule = s.nextVolumeFormat;
    c.next_extension = shown_extension(next_mode, s.nextVolumeFormatExt, s.nextCusStubFilename);
    c.volume_size = std::to_string(s.maxVolumeSize);
    c.first_number = std::to_string(s.firstVolumeNumber);
    v.previews = window_previews(s);
    v.extract_path_enabled = first_mode != StubMode::None;
    // Must agree with read_back_controls, which takes the extension only in this same mode.
    v.first_extension_enabled = first_mode == StubMode::None;
    v.next_extension_enabled = next_mode == StubMode::None;
    return v;
}

bool append_to_field(std::string *field, const std::string &insertion) {
    // Tested before appending, so a refusal leaves the field as it was: 258 characters plus "*d"
    // just fit, 259 do not.
    if (field->size() + insertion.size() > kMaxPath) return false;
    *field += insertion;
    return true;
}

// Looks up the menu and the command together, because the menus share command numbers such as
// ID_SPECIAL_PACKAGE_NAME.
MenuAction menu_action(PopupMenu menu, int command) {
    struct Entry {
        PopupMenu menu;
        int command;
        // Null in the size rows. Rows that ask for leading zeros leave the digits off: "*d" here
        // against the complete "*d0". "*a" stands in two naming rows, which only the question
        // tells apart.
        const char *insertion;
        // A whole size in bytes, or the unit to multiply when the row asks for a number; 0 in the
        // rows that insert text.
        uint32_t size;
        NumberQuestion question;
    };
    static const Entry kEntries[] = {
        {PopupMenu::NamingSpecials, ID_SPECIAL_PACKAGE_NAME, "*a", 0, NumberQuestion::None},
        {PopupMenu::NamingSpecials, ID_SPECIAL_SOURCE_NAME, "*n", 0, NumberQuestion::None},
        {PopupMenu::NamingSpecials, ID_SPECIAL_SOURCE_EXTENSION, "*x", 0, NumberQuestion::None},
        {PopupMenu::NamingSpecials, ID_SPECIAL_DECIMAL, "*d0", 0, NumberQuestion::None},
        {PopupMenu::NamingSpecials, ID_SPECIAL_DECIMAL_ZEROS, "*d", 0, NumberQuestion::LeadingZeros},
        {PopupMenu::NamingSpecials, ID_SPECIAL_HEXADECIMAL, "*h0", 0, NumberQuestion::None},
        {PopupMenu::NamingSpecials, ID_SPECIAL_HEXADECIMAL_ZEROS, "*h", 0, NumberQuestion::LeadingZeros},
        {PopupMenu::NamingSpecials, ID_SPECIAL_ALPHANUMERIC, "*a0", 0, NumberQuestion::None},
        {PopupMenu::NamingSpecials, ID_SPECIAL_ALPHANUMERIC_ZEROS, "*a", 0, NumberQuestion::LeadingZeros},
        {PopupMenu::ExtractPathSpecials, ID_SPECIAL_PACKAGE_NAME, "*a", 0, NumberQuestion::None},
        {PopupMenu::ExtractPathSpecials, ID_SPECIAL_PACKAGE_NAME_UPPERCASED, "*A", 0, NumberQuestion::None},
        {PopupMenu::ExtractPathSpecials, ID_SPECIAL_SOURCE_NAME, "*n", 0, NumberQuestion::None},
        {PopupMenu::ExtractPathSpecials, ID_SPECIAL_SOURCE_EXTENSION, "*x", 0, NumberQuestion::None},
        {PopupMenu::ExtractPathSpecials, ID_SPECIAL_PROGRAM_FILES, "*p", 0, NumberQuestion::None},
        {PopupMenu::ExtractPathSpecials, ID_SPECIAL_MY_DOCUMENTS, "*d", 0, NumberQuestion::None},
        {PopupMenu::ExtractPathSpecials, ID_SPECIAL_WINDOWS, "*w", 0, NumberQuestion::None},
        {PopupMenu::ExtractPathSpecials, ID_SPECIAL_SYSTEM, "*s", 0, NumberQuestion::None},
        {PopupMenu::ExtractPathSpecials, ID_SPECIAL_TEMPORARY, "*t", 0, NumberQuestion::None},
        {PopupMenu::VolumeSizes, ID_SIZE_1200_KB, nullptr, 1213952, NumberQuestion::None},
        {PopupMenu::VolumeSizes, ID_SIZE_1440_KB, nullptr, kFloppySize, NumberQuestion::None},
        {PopupMenu::VolumeSizes, ID_SIZE_2880_KB, nullptr, 2915328, NumberQuestion::None},
        // The larger media of today, as morvanta-cli's presets give them.
        {PopupMenu::VolumeSizes, ID_SIZE_CD, nullptr, 737280000, NumberQuestion::None},      // 700 MB CD
        {PopupMenu::VolumeSizes, ID_SIZE_EMAIL, nullptr, 25000000, NumberQuestion::None},    // 25 MB e-mail
        {PopupMenu::VolumeSizes, ID_SIZE_2_GB, nullptr, 2147483647, NumberQuestion::None},   // 2 GB file limit
        {PopupMenu::VolumeSizes, ID_SIZE_FAT32, nullptr, 4294967295u, NumberQuestion::None}, // FAT32's largest file
        {PopupMenu::VolumeSizes, ID_SIZE_KILOBYTES, nullptr, 1024, NumberQuestion::Kilobytes},
        {PopupMenu::VolumeSizes, ID_SIZE_MEGABYTES, nullptr, 1048576, NumberQuestion::Megabytes},
    };
    for (const Entry &e : kEntries)
        if (e.menu == menu && e.command == command) return MenuAction{true, e.insertion, e.size, e.question};
    // The default action has known false and a null insertion, so known must be tested first.
    return MenuAction{};
}

uint32_t menu_size(const MenuAction &action, uint32_t number) {
    if (action.question == NumberQuestion::None) return action.size;
    // Multiplied in 64 bits, so the limit below sees the true product. With the megabyte unit
    // 1048576, 4095 gives 4293918720, while 4096 gives 4294967296 and is limited to 4294967295.
    uint64_t size = uint64_t(action.size) * number;
    return size > UINT32_MAX ? UINT32_MAX : uint32_t(size);
}

void toggle_recommended_size(PackageSettings *s, uint32_t *saved_size, bool ticked) {
    // A current size of 32 MiB is not worth remembering: restoring it would make window_view tick
    // the box again, so the floppy size is kept instead. Otherwise 25000000 is saved on ticking
    // and comes back on clearing.
    if (ticked) {
        *saved_size = s->maxVolumeSize == kRecommendedVolumeSize ? kFloppySize : s->maxVolumeSize;
        s->maxVolumeSize = kRecommendedVolumeSize;
    } else {
        // Zero means nothing was saved, so a size of 0 that was remembered also comes back as
        // 1457664.
        s->maxVolumeSize = *saved_size == 0 ? kFloppySize : *saved_size;
    }
}

std::string folder_of_file(const std::string &path) {
    size_t cut = path.find_last_of('\\');
    // Forward slashes count only in a path without any backslash.
    if (cut == std::string::npos) cut = path.find_last_of('/');
    if (cut == std::string::npos) return "";
    std::string folder = path.substr(0, cut);
    // "C:\a.zip" is cut to "C:", which Windows reads as the current folder of that drive; the
    // added backslash makes it the root.
    if (!folder.empty() && folder.back() == ':') folder += '\\';
    return folder;
}

void choose_source_file(PackageSettings *s, const std::string &path) {
    s->sourceFile = cut_to_path(path);
    // Uses the path already cut above, and leaves alone an output folder that is already set.
    if (s->outputFolder.empty()) s->outputFolder = folder_of_file(s->sourceFile);
    s->packageName.clear();
}

namespace {

// Whether the file system tells that path is something other than a regular
// file; what it cannot tell is left to the split.
bool source_not_regular(const FileOps &files, const std::string &path) {
    FileInfo info;
    // inspect may be absent or fail; both count as no objection.
    if (!files.inspect || !files.inspect(path.c_str(), true, &info)) return false;
    return info.kind != FileKind::Regular && info.kind != FileKind::Other;
}

}  // namespace

SplitCheck check_split(const PackageSettings &s, const FileOps &files, SplitCheck from) {
    // Must follow the order of the SplitCheck values, since the loop skips by comparing their
    // numbers. After the package name question, a caller can resume with NoPassword, and only the
    // password is tested.
    const SplitCheck order[] = {SplitCheck::NoSourceFile, SplitCheck::SourceNotRegular, SplitCheck::NoOutputFolder,
                                SplitCheck::NoFirstRule,  SplitCheck::NoNextRule,       SplitCheck::NoPackageName,
                                SplitCheck::NoPassword};
    for (SplitCheck check : order) {
        if (int(check) < int(from)) continue;
        bool failed = false;
        switch (check) {
            case SplitCheck::NoSourceFile: failed = s.sourceFile.empty(); break;
            case SplitCheck::SourceNotRegular: failed = source_not_regular(files, s.sourceFile); break;
            case SplitCheck::NoOutputFolder: failed = s.outputFolder.empty(); break;
            case SplitCheck::NoFirstRule: failed = s.firstVolumeFormat.empty(); break;
            case SplitCheck::NoNextRule: failed = s.nextVolumeFormat.empty(); break;
            case SplitCheck::NoPackageName:
                // An empty package name is questioned only when the first volume is executable.
                failed = s.packageName.empty() && first_stub_mode(s) == StubMode::Executable;
                break;
            case SplitCheck::NoPassword: failed = s.encrypt == 1 && s.password.empty(); break;
            // Never in the list above; the case only completes the switch.
            case SplitCheck::Ready: break;
        }
        if (failed) return check;
    }
    return SplitCheck::Ready;
}

const char *split_check_message(SplitCheck check) {
    switch (check) {
        case SplitCheck::NoSourceFile: return "Please specify a file to split!";
        case SplitCheck::SourceNotRegular:
            return "The file to split is not a regular file!\nPlease choose a file, not a folder, a pipe or a device!";
        case SplitCheck::NoOutputFolder: return "Please specify an output folder!";
        case SplitCheck::NoFirstRule: return "Please specify a first volume naming rule!";
        case SplitCheck::NoNextRule: return "Please specify an every next volume naming rule!";
        case SplitCheck::NoPackageName: return "Package name is not specified!\nAre you sure to continue?";
        case SplitCheck::NoPassword: return "Please enter a password for encryption!";
        case SplitCheck::Ready: break;
    }
    return "";
}

// The name below has 29 characters, so a folder of up to 231, its separator included, passes. The
// shorter stub names that read_back_controls appends then fit as well.
bool program_folder_fits(const std::string &program_folder) {
    // The longest file name the program keeps beside itself.
    return program_folder.size() + std::strlen("default_first_custom_stub.zip") <= kMaxPath;
}

}  // namespace morvanta
