// The splitter main window's rules, without a window: what reading the
// controls back does to PackageSettings, what a refresh puts into them, the
// three previews, the pop-up menus' insertions, the recommended-size toggle,
// the source file's effect and the checks before a split. The Win32 dialog
// only moves texts and ticks between its controls and these functions.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file.h"
#include "splitter/package_settings.h"
#include "splitter/resource_ids.h"

namespace morvanta {

// The largest volume size the window recommends (32 MiB).
constexpr uint32_t kRecommendedVolumeSize = 33554432;

// The contents of the main window's controls.
struct WindowControls {
    std::string source_file;      // 1027
    std::string output_folder;    // 1029
    std::string extract_path;     // 1031
    std::string first_rule;       // 1034
    std::string first_extension;  // 1066
    std::string next_rule;        // 1042
    std::string next_extension;   // 1067
    std::string volume_size;      // 1044
    std::string first_number;     // 1047
    std::string password;         // 1045; never written by a refresh
    std::string package_name;     // 1052
    bool first_executable = false;  // 1033
    bool first_custom = false;      // 1050
    bool next_executable = false;   // 1041
    bool next_custom = false;       // 1053
    bool auto_extract = false;      // 1036
    bool encrypt = false;           // 1049
};

// The three preview fields.
struct WindowPreviews {
    std::string extract_path;   // 1060
    std::string first_volume;   // 1061
    std::string second_volume;  // 1062
};

// Everything a refresh sets: the controls' contents (the password aside),
// which controls are enabled, and the previews.
struct WindowView {
    WindowControls controls;
    bool recommended_size = false;          // 1051 ticked
    bool volume_size_enabled = true;        // 1044
    bool auto_extract_enabled = false;      // 1036
    bool password_enabled = false;          // 1045
    bool extract_path_enabled = false;      // 1031 and 1032
    bool first_extension_enabled = false;   // 1066 and 1039
    bool next_extension_enabled = false;    // 1067 and 1040
    WindowPreviews previews;
};

// Copies the controls into the settings, in the window's read-back order. The
// paths are taken whole; the rules and extensions are cut to 260 characters
// (their fields hold no more); the extension fields are
// taken only for a bare volume kind; the stub file names follow the ticks.
void read_back_controls(const WindowControls &controls, PackageSettings *settings);

// What the controls show for these settings.
WindowView window_view(const PackageSettings &settings);
WindowPreviews window_previews(const PackageSettings &settings);

// The decimal number at the start of text: 0 for none, 4294967295 for any
// number beyond 32 bits.
uint32_t leading_number(const std::string &text);

// Appends an insertion to a text-260 field; false, with the field unchanged,
// when the result would be longer than 260 characters.
bool append_to_field(std::string *field, const std::string &insertion);

// The pop-up menus: 116 naming specials, 117 extract-path specials, 118 sizes.
enum class PopupMenu {
    NamingSpecials = IDM_NAMING_SPECIALS,
    ExtractPathSpecials = IDM_EXTRACT_PATH_SPECIALS,
    VolumeSizes = IDM_VOLUME_SIZES
};
// The number dialog that a menu command asks first: none, leading zeros,
// kilobytes or megabytes.
enum class NumberQuestion { None, LeadingZeros, Kilobytes, Megabytes };
// What a menu command does: the text it appends (menus 116 and 117), or the
// size it sets (menu 118), multiplied by the number asked for when question is
// not None. known is false for a command that the menu does not list.
struct MenuAction {
    bool known = false;
    const char *insertion = nullptr;
    uint32_t size = 0;
    NumberQuestion question = NumberQuestion::None;
};
MenuAction menu_action(PopupMenu menu, int command);
// The size a size command sets: its size times the number, limited to
// 4294967295.
uint32_t menu_size(const MenuAction &action, uint32_t number);

// The recommended-size box was clicked, after the read back; ticked is its new
// state. Ticking keeps the current size in *saved_size and sets 32 MiB;
// clearing puts the saved size back (1457664 when none was saved).
void toggle_recommended_size(PackageSettings *settings, uint32_t *saved_size, bool ticked);

// The folder proposed for a chosen source file: the text before its last
// backslash (or forward slash), a drive root keeping its backslash; empty
// without a separator.
std::string folder_of_file(const std::string &path);
// The user chose a source file: it becomes sourceFile, fills an empty output
// folder with its folder, and empties the package name.
void choose_source_file(PackageSettings *settings, const std::string &path);

// The checks before a split, in their order; NoPackageName is a question.
// SourceNotRegular: the source is a folder, a pipe or a device (its size,
// which the window's split needs, reads as 0); one that is not there is left
// to the split, which names it.
enum class SplitCheck {
    Ready, NoSourceFile, SourceNotRegular, NoOutputFolder, NoFirstRule, NoNextRule, NoPackageName, NoPassword
};
// The first check from `from` on that the settings fail; Ready when none.
// files tells what the source is.
SplitCheck check_split(const PackageSettings &settings, const FileOps &files,
                       SplitCheck from = SplitCheck::NoSourceFile);
const char *split_check_message(SplitCheck check);

// Whether the program folder leaves room for every data file's default path
// within 260 characters.
bool program_folder_fits(const std::string &program_folder);

}  // namespace morvanta
