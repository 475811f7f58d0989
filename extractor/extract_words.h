// Headpiece's words for the extraction engine's codes: the boxes it shows
// for a result, a broken volume and a fatal end, and its questions. Portable
// and without std::string (the stub stays small), so that the tests hold them
// natively.
#pragma once

#include <cstddef>

#include "extractor/extract_engine.h"
#include "extractor/extractor_setup.h"
#include "package/host.h"

namespace morvanta {

extern const char kExtractorCaption[];  // "Morvanta Extractor"

// The box for a broken volume (volume_verdict, problem_volume, problem_detail),
// system-modal for a volume of another package (extract_volume_modality).
constexpr size_t kVolumeTextSize = 3 * kMaxPath + 200;
void extract_volume_message(const ExtractorState *state, char text[kVolumeTextSize]);
BoxModality extract_volume_modality(const ExtractorState *state);

// The system-modal error box of a fatal end, before exit code -1; null for
// none (the floppy-disk question cancelled).
const char *extract_fatal_text(ExtractFatal fatal);

// What the window does after a result: the box (text null: none), then
// whether it closes or the process ends with exit code -1. BrokenVolume and
// Fatal have boxes of their own (above), shown by the extraction's worker.
enum class AfterResult { StaysOpen, Closes, EndsProcess };
struct ExtractMessage {
    const char *text;
    const char *caption;
    BoxIcon icon;
    BoxModality modality;
    AfterResult after;
};
ExtractMessage extract_result_message(ExtractResult result);

// The questions' texts about a file: the floppy disk for a volume that
// cannot be opened (Retry/Cancel) and the existing output (OK/Cancel, with
// kExtractorReplaceCaption).
// The box that tells why the own file cannot be extracted (NoPackage,
// BrokenHeader), and the one for a stored name that names no file.
const char *setup_failure_text(SetupResult result);
extern const char kNoStoredFileNameText[];
// The caption of the memory box of the start-up (SetupResult::NoMemory):
// "Morvanta Extractor" for the header (0), "Morvanta Extractor1" to "...10"
// by the special sequence being expanded (1 to 10).
const char *memory_caption(int place);

constexpr size_t kQuestionTextSize = kMaxPath + 100;
extern const char kExtractorReplaceCaption[];  // "File already exists"
void question_text(Question question, const char *name, char text[kQuestionTextSize]);

}  // namespace morvanta
