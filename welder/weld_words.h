// Quorin's words for the weld engine's codes: the boxes it shows for a
// result, for a volume that cannot be used and for a fatal end, and its
// existing-file question. Portable, so that the tests hold them natively.
#pragma once

#include <string>

#include "package/host.h"
#include "welder/weld_engine.h"

namespace morvanta {

// The caption of every box the welder shows.
extern const char kWelderCaption[];  // "Quorin"

// The box the welder shows for a result, and whether the program ends after
// it (exit code -1). VolumeLoadFailed shows nothing here (text null): its box
// is the volume's (weld_volume_message). Fatal is worded by weld_fatal_text.
struct WeldMessage {
    const char *text;
    BoxIcon icon;
    BoxModality modality;
    bool fatal;
};
WeldMessage weld_result_message(WeldResult result);

// The system-modal error box of a fatal end, before exit code -1.
const char *weld_fatal_text(WeldFatal fatal);

// The welder's box for a volume that cannot be used.
struct VolumeMessage {
    std::string text;
    BoxModality modality;
};
VolumeMessage weld_volume_message(const VolumeProblem &problem);
// For a broken volume (VolumeStatus::Broken but for the sizes): the
// sentence that tells why; empty for any other verdict.
std::string broken_volume_reason(const VolumeProblem &problem);

// The existing-file question: its caption and its text about file_name.
extern const char kWelderReplaceCaption[];  // "File already exists"
std::string replace_question(const std::string &file_name);

}  // namespace morvanta
