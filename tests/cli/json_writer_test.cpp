// The tool's JSON writer: strings escaped as JSON wants them, bytes that are
// not UTF-8 carried as surrogate escapes, members and elements separated.
#include "cli/json_writer.h"

#include <gtest/gtest.h>

namespace morvanta {
namespace {

TEST(JsonWriterTest, StringsAreEscapedAndNonUtf8BytesKept) {
    struct Case {
        const char *label;
        // Held as std::string, not char pointers, so that the zero byte row can pass its length of
        // 3 and keep what follows the zero.
        std::string text, json;
    };
    const Case cases[] = {
        {"plain", "notes - 01.mrv", "\"notes - 01.mrv\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line breaks and tab", "a\r\nb\tc", "\"a\\r\\nb\\tc\""},
        {"other control characters", std::string("a\x01\x1f\x7f", 4), "\"a\\u0001\\u001f\\u007f\""},
        {"a zero byte", std::string("a\0b", 3), "\"a\\u0000b\""},
        {"UTF-8 as it is", "caf\xc3\xa9 \xce\xb1 \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xce\xb1 \xf0\x9f\x98\x80\""},
        {"a Windows code page byte", "caf\xe9", "\"caf\\udce9\""},
        {"a cut sequence", "\xe2\x82", "\"\\udce2\\udc82\""},
        {"an overlong form", "\xc0\xaf", "\"\\udcc0\\udcaf\""},
        {"an encoded surrogate", "\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(json_string(c.text), c.json);
    }
}

TEST(JsonWriterTest, MembersAndElementsAreSeparated) {
    JsonWriter json;
    json.begin_object();
    // 2^64 - 1, the largest 64-bit value: a signed type or a double on the way would change the
    // digits.
    json.key("a"), json.number(18446744073709551615ull);
    json.key("b");
    json.begin_array();
    json.boolean(true);
    json.null();
    // Empty containers stay on one line as {} and [], yet still count as elements, so a comma
    // parts them.
    json.begin_object();
    json.end_object();
    json.begin_array();
    json.end_array();
    json.end_array();
    // The comma before "c" depends on the outer object still knowing, after the nested containers
    // closed, that it has members.
    json.key("c"), json.text("x");
    json.end_object();
    EXPECT_EQ(json.document(),
              "{\n  \"a\": 18446744073709551615,\n  \"b\": [\n    true,\n    null,\n    {},\n    []\n  ],\n"
              "  \"c\": \"x\"\n}\n");
}

}  // namespace
}  // namespace morvanta
