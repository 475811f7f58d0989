// The rules of the splitter's advanced dialogs and number dialogs, without a
// window: what the first-volume (115) and every-next-volume (141) dialogs show
// and take, their Reset, the previews of the designer's texts, and the ranges
// and results of the leading-zeros and size dialogs.
#pragma once

#include <cstdint>
#include <string>

#include "splitter/main_window_model.h"
#include "splitter/package_settings.h"

namespace morvanta {

struct Host;

// The caption preview's text for an empty caption.
extern const char kNoPreviewText[];

// text with its special sequences expanded as the extractor would, with the
// splitter's preview values: the package name, the source file's name and
// extension, the example folders. The host ends the program when memory runs out.
std::string designer_text_preview(const PackageSettings &settings, const std::string &text, const Host *host);
// The caption preview: "[No preview]" for an empty caption.
std::string caption_preview(const PackageSettings &settings, const Host *host);

// The fields of the first-volume dialog.
struct FirstVolumeFields {
    std::string image_path;   // 1042
    std::string mask_path;    // 1029
    std::string caption;      // 1043
    std::string description;  // 1033
    std::string about_text;   // 1036
    std::string custom_stub;  // 1086
};
FirstVolumeFields first_volume_fields(const PackageSettings &settings);
// OK: the paths (at most 260 characters) and the three texts; a first volume
// dressed with its custom stub keeps that dress with the new stub.
void take_first_volume_fields(const FirstVolumeFields &fields, PackageSettings *settings);
// Reset: the pictures, texts and custom stub of the first volume back to
// their defaults, the custom-stub dress kept.
void reset_first_volume_settings(PackageSettings *settings);

// The fields of the every-next-volume dialog.
struct NextVolumeFields {
    std::string message;      // 1056
    std::string custom_stub;  // 1086
};
NextVolumeFields next_volume_fields(const PackageSettings &settings);
void take_next_volume_fields(const NextVolumeFields &fields, PackageSettings *settings);
void reset_next_volume_settings(PackageSettings *settings);

// A number dialog's template, its arrows' range and its starting text.
struct NumberDialogLayout {
    int template_id;
    int low, high;
    const char *start;
};
NumberDialogLayout number_dialog_layout(NumberQuestion question);
// What OK returns for the field's text: the decimal number at its start (of
// its first 255 characters), 0 for none; beyond the range as typed, at most
// 4294967295.
uint32_t number_dialog_result(const std::string &text);
// Whether OK may close the dialog with that number. A rule holds a width as
// one digit ("*d12" is width 1 and a "2"), so the leading-zeros dialog takes
// nothing above 9; the size dialogs take any number.
bool number_dialog_takes(NumberQuestion question, uint32_t number);

}  // namespace morvanta
