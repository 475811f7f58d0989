/*
 * Carries values between PackageSettings and the fields of the volume dialogs, restores their
 * defaults, expands texts for preview and checks numbers typed in. Each dialog has a trio of
 * functions that read, store and reset its fields. Storing and resetting both pass the custom stub
 * through replace_custom_stub, which may also change the stub chosen for that kind of volume.
 * Nothing is kept between calls; all state lives in the caller's settings.
 */
#include "splitter/advanced_dialogs_model.h"

#include <cstdlib>
#include <cstring>

#include "package/constants.h"
#include "package/host.h"
#include "package/specials.h"
#include "package/volume_naming.h"
#include "splitter/settings_model.h"
#include "platform/box_texts.h"
#include "platform/host_fatal.h"

namespace morvanta {

const char kNoPreviewText[] = "[No preview]";

namespace {

std::string cut_to_path(const std::string &text) { return text.substr(0, kMaxPath); }

// Replaces a custom stub path; a volume kind dressed with the old stub takes
// the new one too, so that it stays dressed with its custom stub.
void replace_custom_stub(std::string *custom_stub, std::string *stub_file_name, const std::string &path) {
    // The mode is judged against the old custom path, so this test has to come before custom_stub
    // is overwritten.
    if (stub_mode(stub_file_name->c_str(), custom_stub->c_str()) == StubMode::Custom) *stub_file_name = path;
    *custom_stub = path;
}

}  // namespace

std::string designer_text_preview(const PackageSettings &s, const std::string &text, const Host *host) {
    SpecialValues values;
    // These pointers borrow from s, which must stay unchanged until the expansion is done.
    values.package_name = s.packageName.c_str();
    set_source_values(&values, s.sourceFile.c_str());
    set_preview_folders(&values);
    // The expansion may replace the block by a larger one.
    char *copy = static_cast<char *>(std::malloc(text.size() + 1));
    if (!copy) host_fatal(host, "Morvanta", kMemoryProblemText);
    std::memcpy(copy, text.c_str(), text.size() + 1);
    // Takes the address of copy because the block may move; the later free and the result must use
    // the updated pointer.
    uint32_t length = expand_specials(&copy, uint32_t(text.size()), ExpandMode::Growable, 0, values);
    if (length == kExpansionNoMemory) {
        std::free(copy);
        host_fatal(host, "Morvanta", kMemoryProblemText);
    }
    // Built from the returned length, not from a terminator.
    std::string result(copy, length);
    std::free(copy);
    return result;
}

std::string caption_preview(const PackageSettings &s, const Host *host) {
    // Tests the text before expansion, so a caption that merely expands to nothing is not replaced
    // by the placeholder.
    if (s.windowCaptionText.empty()) return kNoPreviewText;
    return designer_text_preview(s, s.windowCaptionText, host);
}

FirstVolumeFields first_volume_fields(const PackageSettings &s) {
    // Filled by position: the order must follow the members of FirstVolumeFields.
    return {s.leftsideImagePath, s.leftsideMaskPath, s.windowCaptionText,
            s.descriptionText,   s.aboutBoxText,     s.firstCusStubFilename};
}

// Only the three paths are cut to kMaxPath; the caption, description and about text are stored
// whole.
void take_first_volume_fields(const FirstVolumeFields &f, PackageSettings *s) {
    s->leftsideImagePath = cut_to_path(f.image_path);
    s->leftsideMaskPath = cut_to_path(f.mask_path);
    s->windowCaptionText = f.caption;
    s->descriptionText = f.description;
    s->aboutBoxText = f.about_text;
    replace_custom_stub(&s->firstCusStubFilename, &s->headpieceFilename, cut_to_path(f.custom_stub));
}

void reset_first_volume_settings(PackageSettings *s) {
    // Built from the current program folder, so defaults that depend on it fit this installation.
    // Only the fields of this dialog are copied over.
    const PackageSettings defaults = default_settings(s->programFolder);
    s->leftsideImagePath = defaults.leftsideImagePath;
    s->leftsideMaskPath = defaults.leftsideMaskPath;
    s->windowCaptionText = defaults.windowCaptionText;
    s->descriptionText = defaults.descriptionText;
    s->aboutBoxText = defaults.aboutBoxText;
    replace_custom_stub(&s->firstCusStubFilename, &s->headpieceFilename, defaults.firstCusStubFilename);
}

NextVolumeFields next_volume_fields(const PackageSettings &s) { return {s.nextVolumeMessage, s.nextCusStubFilename}; }

void take_next_volume_fields(const NextVolumeFields &f, PackageSettings *s) {
    s->nextVolumeMessage = f.message;
    // Subsequent volumes pair their custom stub with tailpieceFilename, where the first volume
    // uses headpieceFilename.
    replace_custom_stub(&s->nextCusStubFilename, &s->tailpieceFilename, cut_to_path(f.custom_stub));
}

void reset_next_volume_settings(PackageSettings *s) {
    const PackageSettings defaults = default_settings(s->programFolder);
    s->nextVolumeMessage = defaults.nextVolumeMessage;
    replace_custom_stub(&s->nextCusStubFilename, &s->tailpieceFilename, defaults.nextCusStubFilename);
}

NumberDialogLayout number_dialog_layout(NumberQuestion question) {
    switch (question) {
        case NumberQuestion::Kilobytes: return {146, 1, 1023, "1"};
        case NumberQuestion::Megabytes: return {147, 1, 1023, "1"};
        case NumberQuestion::LeadingZeros:
        // None shares the layout of LeadingZeros, so every question gets a usable one.
        case NumberQuestion::None: break;
    }
    return {140, 2, 9, "2"};
}

// Looks at no more than the first 255 characters and checks no range; number_dialog_takes does
// that separately.
uint32_t number_dialog_result(const std::string &text) { return leading_number(text.substr(0, 255)); }

bool number_dialog_takes(NumberQuestion question, uint32_t number) {
    // For LeadingZeros 9 is taken and 10 refused; the other questions accept any number here.
    return question != NumberQuestion::LeadingZeros || number <= 9;
}

}  // namespace morvanta
