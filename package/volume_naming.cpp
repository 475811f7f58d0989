/*
 * Turns a naming rule into volume file names by replacing star sequences with the source's name,
 * its extension, the package name or the volume number. VolumeNamer settles everything but the
 * number once, joining the suffix to the rule and splitting the source path; each call of name
 * then runs only the expansion. make_volume_name takes the same path for a single name.
 */
#include "package/volume_naming.h"

#include <cstring>

#include "package/paths.h"

namespace morvanta {
namespace {

// Folds only A to Z, whatever the locale. The loop stops at the shorter string's end, where the
// last comparison holds only if both ended.
bool equal_ignoring_case(const char *a, const char *b) {
    for (; *a && *b; ++a, ++b) {
        char x = (*a >= 'A' && *a <= 'Z') ? char(*a - 'A' + 'a') : *a;
        char y = (*b >= 'A' && *b <= 'Z') ? char(*b - 'A' + 'a') : *b;
        if (x != y) return false;
    }
    return *a == *b;
}

void append_number(std::string *out, uint32_t number, uint32_t base, char width_char) {
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // Digits come out lowest first and are appended in reverse. 255 in base 16 with width 4
    // becomes 00ff; a number longer than the width is kept whole, and 0 still yields one digit.
    char digits[33];
    int n = 0;
    do {
        digits[n++] = kDigits[number % base];
        number /= base;
    } while (number);
    int width = (width_char >= '0' && width_char <= '9') ? width_char - '0' : 0;
    if (width > n) out->append(size_t(width - n), '0');
    while (n) out->push_back(digits[--n]);
}

}  // namespace

StubMode stub_mode(const char *stub_filename, const char *custom_stub_path) {
    if (!stub_filename || !stub_filename[0]) return StubMode::None;
    if (custom_stub_path && equal_ignoring_case(stub_filename, custom_stub_path)) return StubMode::Custom;
    return StubMode::Executable;
}

std::string expand_volume_rule(const char *rule, const char *source_name, const char *source_extension,
                               const char *package_name, uint32_t number) {
    std::string out;
    expand_volume_rule(rule, source_name, source_extension, package_name, number, &out);
    return out;
}

void expand_volume_rule(const char *rule, const char *source_name, const char *source_extension,
                        const char *package_name, uint32_t number, std::string *out) {
    out->clear();
    size_t length = std::strlen(rule);
    for (size_t i = 0; i < length;) {
        if (rule[i] != '*') {
            out->push_back(rule[i++]);
            continue;
        }
        char c = rule[i + 1];  // the terminator when the rule ends here
        // The second character is read only when the first is not the terminator, so a rule ending
        // in a star or in one letter is not read past its end.
        char width = c ? rule[i + 2] : 0;
        if (c == '*') {
            out->push_back('*'), i += 2;
        } else if (c == 'a' && width >= '0' && width <= '9') {
            append_number(out, number, 36, width), i += 3;
        } else if (c == 'a') {
            *out += package_name, i += 2;
        } else if (c == 'n') {
            *out += source_name, i += 2;
        } else if (c == 'x') {
            *out += source_extension, i += 2;
        } else if (c == 'd' || c == 'h') {
            append_number(out, number, c == 'd' ? 10 : 16, width);
            i += width ? 3 : 2;  // a rule that ends after the letter has no width character
        } else {
            // Drops a star that starts no known sequence and leaves the next character to be
            // copied: "*z" gives "z", and a final star gives nothing.
            i += 1;
        }
    }
}

bool make_volume_name(const VolumeKind &kind, const char *source_file, const char *package_name,
                      uint32_t number, std::string *name) {
    return VolumeNamer(kind, source_file, package_name).name(number, name);
}

VolumeNamer::VolumeNamer(const VolumeKind &kind, const char *source_file, const char *package_name)
    : rule_(kind.rule ? kind.rule : ""), package_name_(package_name ? package_name : "") {
    // The suffix joins the rule before expansion, so star sequences inside an extension are
    // expanded too.
    switch (kind.mode) {
        case StubMode::Executable: rule_ += ".exe"; break;
        case StubMode::Custom: rule_ += "." + split_path(std::string(kind.stub_path ? kind.stub_path : "")).extension; break;
        case StubMode::None:
            if (kind.extension && kind.extension[0]) rule_ += std::string(".") + kind.extension;
            break;
    }
    PathParts source = split_path(std::string(source_file ? source_file : ""));
    base_name_ = std::move(source.base_name);
    extension_ = std::move(source.extension);
}

bool VolumeNamer::name(uint32_t number, std::string *out) const {
    expand_volume_rule(rule_.c_str(), base_name_.c_str(), extension_.c_str(), package_name_.c_str(), number, out);
    return out->size() <= kMaxVolumeName;
}

}  // namespace morvanta
