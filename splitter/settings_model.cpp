/*
 * Turns PackageSettings into something a store can walk: two tables pair each stored value's name
 * with a pointer to its member, so loading, saving and deleting are plain loops with no code per
 * field. A value that cannot be loaded is replaced through apply_default, which works from the
 * record's programFolder, so that member has to be set before a load. The remaining functions work
 * on strings and records alone, with no registry or window calls. For a split, header_fields_for
 * gathers pointers into the caller's data, which has to stay alive and unchanged while they are
 * used.
 */
#include "splitter/settings_model.h"

#include <cctype>
#include <cstring>

#include "package/paths.h"
#include "platform/local_path.h"

namespace morvanta {

// The member's own name, turned into a string, becomes the registry value name, so renaming a
// member makes settings stored under the old name unreachable.
#define MORVANTA_TEXT(field, kind) {#field, StoredKind::kind, &PackageSettings::field, nullptr}
#define MORVANTA_NUMBER(field) {#field, StoredKind::Number, nullptr, &PackageSettings::field}

// The array size is fixed, so a missing entry would compile as one with a null name and no member
// pointer; change kStoredFieldCount together with both tables.
const StoredField kLoadOrder[kStoredFieldCount] = {
    MORVANTA_TEXT(leftsideImagePath, Text260),
    MORVANTA_TEXT(leftsideMaskPath, Text260),
    MORVANTA_TEXT(firstCusStubFilename, Text260),
    MORVANTA_TEXT(nextCusStubFilename, Text260),
    MORVANTA_TEXT(firstVolumeFormat, Text260),
    MORVANTA_TEXT(firstVolumeFormatExt, Text260),
    MORVANTA_TEXT(nextVolumeFormat, Text260),
    MORVANTA_TEXT(nextVolumeFormatExt, Text260),
    MORVANTA_TEXT(defExtractPath, Text260),
    MORVANTA_TEXT(headpieceFilename, Text260),
    MORVANTA_TEXT(tailpieceFilename, Text260),
    MORVANTA_TEXT(windowCaptionText, FreeText),
    MORVANTA_TEXT(descriptionText, FreeText),
    MORVANTA_TEXT(aboutBoxText, FreeText),
    MORVANTA_TEXT(nextVolumeMessage, FreeText),
    MORVANTA_NUMBER(maxVolumeSize),
    MORVANTA_NUMBER(firstVolumeNumber),
    MORVANTA_NUMBER(extractZip),
};

// Holds the same fields as kLoadOrder, with the two custom stub paths after tailpieceFilename.
// Removal walks this table alone, so a field listed only in the other one would stay in the
// registry.
const StoredField kSaveOrder[kStoredFieldCount] = {
    MORVANTA_TEXT(leftsideImagePath, Text260),
    MORVANTA_TEXT(leftsideMaskPath, Text260),
    MORVANTA_TEXT(firstVolumeFormat, Text260),
    MORVANTA_TEXT(firstVolumeFormatExt, Text260),
    MORVANTA_TEXT(nextVolumeFormat, Text260),
    MORVANTA_TEXT(nextVolumeFormatExt, Text260),
    MORVANTA_TEXT(defExtractPath, Text260),
    MORVANTA_TEXT(headpieceFilename, Text260),
    MORVANTA_TEXT(tailpieceFilename, Text260),
    MORVANTA_TEXT(firstCusStubFilename, Text260),
    MORVANTA_TEXT(nextCusStubFilename, Text260),
    MORVANTA_TEXT(windowCaptionText, FreeText),
    MORVANTA_TEXT(descriptionText, FreeText),
    MORVANTA_TEXT(aboutBoxText, FreeText),
    MORVANTA_TEXT(nextVolumeMessage, FreeText),
    MORVANTA_NUMBER(maxVolumeSize),
    MORVANTA_NUMBER(firstVolumeNumber),
    MORVANTA_NUMBER(extractZip),
};

#undef MORVANTA_TEXT
#undef MORVANTA_NUMBER

PackageSettings default_settings(const std::string &program_folder) {
    PackageSettings s;  // the member initialisers hold the fixed defaults
    s.programFolder = program_folder;
    // Plain concatenation: without the trailing separator, "C:\App" would give
    // "C:\Appdefault_leftside_bitmap.bmp".
    s.leftsideImagePath = program_folder + "default_leftside_bitmap.bmp";
    s.leftsideMaskPath = program_folder + "default_leftside_mask.bmp";
    s.firstCusStubFilename = program_folder + "default_first_custom_stub.zip";
    s.nextCusStubFilename = program_folder + "default_next_custom_stub.zip";
    return s;
}

void apply_default(PackageSettings *settings, const StoredField &field) {
    const PackageSettings defaults = default_settings(settings->programFolder);
    if (field.text)
        settings->*field.text = defaults.*field.text;
    else
        settings->*field.number = defaults.*field.number;
}

std::string find_program_folder(const char *program_file) {
    const char *cut = std::strrchr(program_file, '\\');
    if (!cut) cut = std::strrchr(program_file, '/');
    if (!cut) return ".\\";
    // The folder keeps the separator the path uses, so that a POSIX path
    // stays usable; the paths Windows reports always use backslashes.
    std::string folder(program_file, size_t(cut - program_file));
    // For "C:\a.exe" the text before the cut is "C:", which gains its backslash; for "/a" it is
    // empty, and testing that first keeps back() off an empty string.
    if (folder.empty() || folder.back() != *cut) folder += *cut;
    return folder;
}

bool is_uninstall_request(const char *command_line) {
    static const char kOption[] = "-uninstall";
    const size_t option_length = sizeof(kOption) - 1;
    size_t length = std::strlen(command_line);
    // Without this check, a line shorter than the 10-character option would put tail before the
    // start of the string.
    if (length < option_length) return false;
    const char *tail = command_line + length - option_length;
    for (size_t i = 0; i < option_length; ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != kOption[i]) return false;
    }
    return true;
}

void reset_main_screen_settings(PackageSettings *s) {
    // A bare record suffices because none of the fields reset here depends on the program folder;
    // pictures, custom stub paths and window texts are left alone.
    const PackageSettings defaults;
    s->firstVolumeFormat = defaults.firstVolumeFormat;
    s->nextVolumeFormat = defaults.nextVolumeFormat;
    s->firstVolumeFormatExt = defaults.firstVolumeFormatExt;
    s->nextVolumeFormatExt = defaults.nextVolumeFormatExt;
    s->headpieceFilename = defaults.headpieceFilename;
    s->tailpieceFilename = defaults.tailpieceFilename;
    s->defExtractPath.clear();
    s->maxVolumeSize = defaults.maxVolumeSize;
    s->firstVolumeNumber = defaults.firstVolumeNumber;
    s->extractZip = defaults.extractZip;
}

bool has_zip_extension(const std::string &path) {
    std::string extension = split_path(std::string(local_file_name(path.c_str()))).extension;
    if (extension.size() != 3) return false;
    // tolower is undefined for negative values other than EOF, hence the cast for bytes above 127.
    for (size_t i = 0; i < 3; ++i)
        if (std::tolower(static_cast<unsigned char>(extension[i])) != "zip"[i]) return false;
    return true;
}

// The result is invalidated when the string it came from is changed or destroyed.
const char *stored_source_name(const PackageSettings &settings) {
    return settings.sourceName.empty() ? local_file_name(settings.sourceFile.c_str()) : settings.sourceName.c_str();
}

HeaderFields header_fields_for(const PackageSettings &settings, const std::vector<uint8_t> &image,
                               const std::vector<uint8_t> &mask) {
    HeaderFields fields;
    fields.source_file_name = stored_source_name(settings);
    fields.package_name = settings.packageName.c_str();
    fields.default_extract_path = settings.defExtractPath.c_str();
    fields.window_caption_text = settings.windowCaptionText.c_str();
    fields.description_text = settings.descriptionText.c_str();
    fields.about_box_text = settings.aboutBoxText.c_str();
    fields.leftside_image = image.data();
    fields.leftside_image_size = uint32_t(image.size());
    fields.leftside_mask = mask.data();
    fields.leftside_mask_size = uint32_t(mask.size());
    // The stored name decides, not the path read: sourceFile "a.zip" with sourceName "b.txt" gives
    // 0 even when extractZip is 1.
    fields.auto_extract = settings.extractZip == 1 && has_zip_extension(stored_source_name(settings)) ? 1 : 0;
    fields.encrypted = settings.encrypt;
    return fields;
}

}  // namespace morvanta
