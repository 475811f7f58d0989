// The text of the progress line: what is done, how fast, and how long is left.
#pragma once

#include <cstdint>
#include <string>

namespace morvanta {

// "512 B", "1.5 KiB", "12.3 MiB", "1.00 GiB".
std::string format_bytes(uint64_t bytes);
// "0:07", "12:34", "1:02:03"; "--:--" for a negative or unknown time.
std::string format_duration(double seconds);

// One line of at most width characters:
//   label [#######.......]  45%  12.3 MiB / 27.0 MiB  8.1 MiB/s  0:02 left
// The label is cut first, then the bar, when the line would be too wide.
// With total 0 the line shows only the label and the bytes done.
std::string format_progress_line(const std::string &label, uint64_t done, uint64_t total, double elapsed_seconds,
                                 size_t width);

}  // namespace morvanta
