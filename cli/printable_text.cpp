#include "cli/printable_text.h"

#include <cstdio>

#include "package/volume_format.h"
#include "platform/local_path.h"

namespace morvanta {
namespace {

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

// U+0080 to U+009F in UTF-8: the C1 controls, CSI (U+009B) among them, which
// terminals in UTF-8 mode obey as an ESC sequence.
bool is_utf8_c1_control(const std::string &text, size_t i) {
    return i + 1 < text.size() && (unsigned char)text[i] == 0xC2 && (unsigned char)text[i + 1] >= 0x80 &&
           (unsigned char)text[i + 1] <= 0x9F;
}

void append_hex(std::string *out, unsigned char c) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    *out += hex;
}

}  // namespace

std::string printable(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = (unsigned char)text[i];
        if (is_utf8_c1_control(text, i)) {
            append_hex(&out, c);
            append_hex(&out, (unsigned char)text[++i]);
        } else if (is_control(c)) {
            append_hex(&out, c);
        } else {
            out += char(c);  // other bytes above 127 (Latin-1, UTF-8) as they are
        }
    }
    return out;
}

bool has_control_characters(const std::string &text) {
    for (unsigned char c : text)
        if (is_control(c)) return true;
    return false;
}

bool is_plain_local_file_name(const std::string &name) {
    if (!is_bare_file_name(name.c_str()) || has_control_characters(name)) return false;
    return kLocalPathStyle != PathStyle::Windows || (!is_windows_device_name(name) && !has_windows_dropped_ending(name));
}

}  // namespace morvanta
