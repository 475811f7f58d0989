// A JSON document built up in a string, for --json. Texts are bytes: valid
// UTF-8 is written as it is, and every byte that is not part of valid UTF-8
// (a name in a Windows code page) as the escape \udcXX of byte XX, the
// "surrogate escape" by which Python's json and os modules give back the
// very bytes (str.encode("utf-8", "surrogateescape"), open(), os.fsencode).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvanta {

class JsonWriter {
public:
    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    // The name of the next member of the object being written.
    void key(const std::string &name);
    void text(const std::string &value);
    void number(uint64_t value);
    void boolean(bool value);
    void null();

    // The document, with a line feed at its end.
    std::string document() const { return out_ + "\n"; }

private:
    void value_start();
    std::string out_;
    std::vector<bool> first_;  // per open object or array: no member written yet
    bool after_key_ = false;
};

// The text as a JSON string, quotes included.
std::string json_string(const std::string &text);

}  // namespace morvanta
