// The splitter window's words for the split engine's results: the box it
// shows for each, its icon, and whether the program ends after it. Portable,
// so that the tests hold them natively.
#pragma once

#include <string>

#include "package/host.h"
#include "splitter/split_engine.h"

namespace morvanta {

// The message the splitter shows for a result; VolumeSizeTooSmall composes its
// text from the outcome's minima.
std::string split_result_message(const SplitOutcome &outcome);
// Whether the splitter ends (exit code -1) after showing the result's message.
bool split_result_is_fatal(SplitResult result);
// The icon of the result's box: Error for the failures (shown system-modal),
// Warning for a cancel, a too small volume size or a volume name that cannot
// be written, Information for Done (both shown task-modal).
BoxIcon split_result_icon(SplitResult result);

}  // namespace morvanta
