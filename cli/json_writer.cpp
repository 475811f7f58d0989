/*
 * Builds indented JSON in one growing string, putting the comma and line break before a value
 * rather than after it. Each key, value and opening bracket goes through value_start first, which
 * reads a stack with one flag per open object or array to choose the separator. Begin and end
 * calls must pair up, and in an object each value needs its key written just before it, since the
 * order of calls is not checked here.
 */
#include "cli/json_writer.h"

#include <cstdio>

namespace morvanta {
namespace {

// The length of the valid UTF-8 sequence at text[i] (shortest form, no
// surrogates, at most U+10FFFF), or 0.
size_t utf8_sequence(const std::string &text, size_t i) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text.data()) + i;
    size_t left = text.size() - i;
    // The bound is tested before the byte is read, so a sequence cut off by the end of the text
    // gives 0 and nothing past it is looked at.
    auto follows = [&](size_t k) { return k < left && (p[k] & 0xC0) == 0x80; };
    if (p[0] < 0x80) return 1;
    // C0 and C1 are left out as lead bytes because they could only start overlong forms of ASCII
    // characters.
    if (p[0] >= 0xC2 && p[0] <= 0xDF) return follows(1) ? 2 : 0;
    if (p[0] >= 0xE0 && p[0] <= 0xEF) {
        if (!follows(1) || !follows(2)) return 0;
        if (p[0] == 0xE0 && p[1] < 0xA0) return 0;   // overlong
        if (p[0] == 0xED && p[1] >= 0xA0) return 0;  // a surrogate
        return 3;
    }
    if (p[0] >= 0xF0 && p[0] <= 0xF4) {
        if (!follows(1) || !follows(2) || !follows(3)) return 0;
        if (p[0] == 0xF0 && p[1] < 0x90) return 0;   // overlong
        if (p[0] == 0xF4 && p[1] >= 0x90) return 0;  // past U+10FFFF
        return 4;
    }
    return 0;
}

void escape(std::string *out, unsigned code) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\u%04x", code);
    *out += hex;
}

}  // namespace

std::string json_string(const std::string &text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t n = utf8_sequence(text, i);
        if (n == 0) {
            escape(&out, 0xDC00 + c);  // a byte that is not UTF-8
            ++i;
            continue;
        }
        if (n > 1) {
            out.append(text, i, n);
            i += n;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F)
                escape(&out, c);
            else
                out += char(c);
        }
        ++i;
    }
    return out + "\"";
}

void JsonWriter::value_start() {
    // A value after its key stays on the key's line, and the comma was already settled when the
    // key was written.
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (first_.empty()) return;
    if (!first_.back()) out_ += ",";
    first_.back() = false;
    out_ += "\n" + std::string(first_.size() * 2, ' ');
}

void JsonWriter::begin_object() {
    value_start();
    out_ += "{";
    first_.push_back(true);
}

void JsonWriter::end_object() {
    bool empty = first_.back();
    first_.pop_back();
    // The stack has been popped by now, so its size is the outer depth and the bracket lines up
    // with the line that opened it. An empty object stays on one line as {}.
    if (!empty) out_ += "\n" + std::string(first_.size() * 2, ' ');
    out_ += "}";
}

void JsonWriter::begin_array() {
    value_start();
    out_ += "[";
    first_.push_back(true);
}

void JsonWriter::end_array() {
    bool empty = first_.back();
    first_.pop_back();
    if (!empty) out_ += "\n" + std::string(first_.size() * 2, ' ');
    out_ += "]";
}

void JsonWriter::key(const std::string &name) {
    value_start();
    out_ += json_string(name) + ": ";
    after_key_ = true;
}

void JsonWriter::text(const std::string &value) {
    value_start();
    out_ += json_string(value);
}

void JsonWriter::number(uint64_t value) {
    value_start();
    out_ += std::to_string(value);
}

void JsonWriter::boolean(bool value) {
    value_start();
    out_ += value ? "true" : "false";
}

void JsonWriter::null() {
    value_start();
    out_ += "null";
}

}  // namespace morvanta
