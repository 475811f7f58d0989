/*
 * Turns byte counts and seconds into short texts and lays them out as one line of limited width.
 * The figures are composed first because they have priority; the label and the bar share the
 * columns that remain. No state is kept between calls, so the caller supplies the totals and the
 * elapsed time each time.
 */
#include "cli/progress_format.h"

#include <cstdio>

namespace morvanta {

std::string format_bytes(uint64_t bytes) {
    static const char *const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
    if (bytes < 1024) return std::to_string(bytes) + " B";
    double value = double(bytes) / 1024;
    // The value has already been divided once, so unit 0 is KiB: 1536 bytes become 1.50 KiB. Sizes
    // beyond the last unit stay in TiB with a larger number.
    int unit = 0;
    while (value >= 1024 && unit < 3) value /= 1024, ++unit;
    char text[32];
    // The limits lie just below 10 and 100 so that rounding cannot add a digit: 9.99 keeps two
    // decimals, while 9.996 is shown as 10.0 and not 10.00.
    std::snprintf(text, sizeof text, value < 9.995 ? "%.2f %s" : value < 99.95 ? "%.1f %s" : "%.0f %s", value,
                  kUnits[unit]);
    return text;
}

std::string format_duration(double seconds) {
    // The comparison is negated so that NaN is caught too. The upper limit is 99:59:59 in seconds,
    // which also keeps the conversion to an integer in range.
    if (!(seconds >= 0) || seconds > 359999) return "--:--";
    unsigned long total = static_cast<unsigned long>(seconds + 0.5);
    char text[32];
    if (total >= 3600) std::snprintf(text, sizeof text, "%lu:%02lu:%02lu", total / 3600, total / 60 % 60, total % 60);
    else std::snprintf(text, sizeof text, "%lu:%02lu", total / 60, total % 60);
    return text;
}

std::string format_progress_line(const std::string &label, uint64_t done, uint64_t total, double elapsed_seconds,
                                 size_t width) {
    std::string figures;
    std::string bar;
    if (total > 0) {
        // Holding done to total keeps the percentage at 100 or less, the subtraction for the time
        // left from wrapping, and the filled part within the bar.
        if (done > total) done = total;
        unsigned percent = unsigned(done * 100 / total);
        char text[8];
        std::snprintf(text, sizeof text, "%3u%%", percent);
        figures = std::string(text) + "  " + format_bytes(done) + " / " + format_bytes(total);
    } else {
        figures = format_bytes(done);
    }
    // The rate needs a moment of history to mean anything.
    if (elapsed_seconds >= 0.5 && done > 0) {
        double rate = double(done) / elapsed_seconds;
        figures += "  " + format_bytes(uint64_t(rate)) + "/s";
        if (total > 0) figures += "  " + format_duration(double(total - done) / rate) + " left";
    }

    const size_t kMinBar = 10;  // inner cells
    std::string name = label;
    size_t fixed = figures.size() + 2;  // two spaces before the figures
    // Besides the ten cells, room is needed for two brackets and the space after the label.
    if (total > 0 && width >= fixed + kMinBar + 2 + 1) {
        size_t room = width - fixed;  // for "name " and "[bar]"
        size_t name_room = room > kMinBar + 2 + 1 ? room - (kMinBar + 2 + 1) : 0;
        if (name.size() > name_room) name = name_room > 3 ? name.substr(0, name_room - 3) + "..." : "";
        // With width 80 and 40 characters of figures, room is 38 and the label may take 25; a
        // label of 10 then leaves 38 - 2 - 11 = 25 cells. A label cut to its limit leaves exactly
        // ten.
        size_t cells = room - 2 - (name.empty() ? 0 : name.size() + 1);
        if (cells > 50) cells = 50;
        size_t filled = size_t(double(cells) * double(done) / double(total));
        bar = "[" + std::string(filled, '#') + std::string(cells - filled, '.') + "]";
    } else if (width > fixed) {
        size_t name_room = width - fixed;
        if (name.size() > name_room) name = name_room > 3 ? name.substr(0, name_room - 3) + "..." : "";
    } else {
        name.clear();
    }
    std::string line = name;
    if (!bar.empty()) line += (line.empty() ? "" : " ") + bar;
    line += (line.empty() ? "" : "  ") + figures;
    // Takes effect when the figures alone are wider than the line.
    if (line.size() > width) line.resize(width);
    return line;
}

}  // namespace morvanta
