// The rules around PackageSettings that need no store: the defaults, which
// fields are stored and in which order, the program folder, the uninstall
// request, the main window's reset and the package header's fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "package/constants.h"
#include "package/volume_format.h"
#include "splitter/package_settings.h"

namespace morvanta {

// The registry key under HKEY_LOCAL_MACHINE that holds the stored fields.
constexpr char kSettingsKeyPath[] = "Software\\Morvanta";

enum class StoredKind {
    Text260,   // at most 260 characters; a longer stored value is replaced by its default
    FreeText,  // any length
    Number,    // 32-bit, stored as REG_DWORD
};

// One stored field: its value name (the field's name) and where it lives in
// the record. Exactly one of text and number is set.
struct StoredField {
    const char *name;
    StoredKind kind;
    std::string PackageSettings::*text;
    uint32_t PackageSettings::*number;
};

constexpr int kStoredFieldCount = 18;
// The order in which the load reads the values.
extern const StoredField kLoadOrder[kStoredFieldCount];
// The order in which the save writes them, and the removal deletes them.
extern const StoredField kSaveOrder[kStoredFieldCount];

// A record with every field at its default; the four data-file paths point
// into program_folder, which ends with a separator.
PackageSettings default_settings(const std::string &program_folder);

// Sets one stored field of *settings to its default (needs programFolder).
void apply_default(PackageSettings *settings, const StoredField &field);

// The folder of the program file at program_file, ending with a separator:
// the text before the last backslash (or last forward slash when there is no
// backslash), a drive root keeping its separator ("C:\"). A bare file name
// gives ".\".
std::string find_program_folder(const char *program_file);

// Whether the command line ends with "-uninstall", letter case aside.
bool is_uninstall_request(const char *command_line);

// Puts the main window's resettable fields back to their defaults: the four
// naming texts, both stub file names, the default extract path, the volume
// size, the first volume number and the auto-extract flag.
void reset_main_screen_settings(PackageSettings *settings);

// Whether the extension of path's file name is "zip", letter case aside.
bool has_zip_extension(const std::string &path);

// The file name the package stores for its source: sourceName when given
// (a source read from standard input has none of its own), else the file-name
// part of sourceFile. Points into settings.
const char *stored_source_name(const PackageSettings &settings);

// The header fields of a split with these settings: the texts point into
// settings, the pictures into image and mask (empty for a bare first volume).
// The auto-extract flag is set only where the source file is a ZIP file.
HeaderFields header_fields_for(const PackageSettings &settings, const std::vector<uint8_t> &image,
                               const std::vector<uint8_t> &mask);

}  // namespace morvanta
