#include "package/scramble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "package/constants.h"
#include "package/crc16.h"

namespace morvanta {
namespace {

using Bytes = std::vector<uint8_t>;

Key key_of(const std::string &text) { return Key{reinterpret_cast<const uint8_t *>(text.data()), uint32_t(text.size())}; }

// The two passes written out with the modulo arithmetic of their definition,
// as a second opinion on the library's running key index.
Bytes reference_scramble(const std::string &key, Bytes b) {
    const size_t n = b.size(), l = key.size();
    auto k = [&](size_t i) { return l ? uint8_t(key[i % l]) : uint8_t(0); };
    uint8_t s = key_sum_byte(key_of(key));
    for (size_t j = 0; j < n; ++j) b[j] ^= k(j) ^ s ^ uint8_t(j % 256) ^ kScrambleByte;
    for (size_t j = 1; j < n; ++j) b[j] ^= k(j - 1) ^ b[j - 1];
    return b;
}

Bytes pattern(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 31 + 7);
    return b;
}

// Runs check once with each form of the work this processor has, narrowest
// first, so that every form is held against the definition; the widest again after.
template <typename Check>
void in_every_form(Check check) {
    const struct {
        ScrambleForm form;
        const char *name;
    } forms[] = {{ScrambleForm::Plain, "plain"}, {ScrambleForm::Ssse3, "SSSE3"}, {ScrambleForm::Avx2, "AVX2"}};
    for (const auto &f : forms) {
        limit_scramble_form(f.form);
        if (!scramble_form_available(f.form)) continue;
        SCOPED_TRACE(f.name);
        check();
    }
    limit_scramble_form(ScrambleForm::Avx2);
}

TEST(Scramble, KeySumTakesBytesAsSigned) {
    EXPECT_EQ(key_sum_byte(key_of("")), 0);
    EXPECT_EQ(key_sum_byte(key_of("abc")), uint8_t(294u % kKeySumModulus));
    EXPECT_EQ(key_sum_byte(key_of("\xFF")), uint8_t(4294967295u % kKeySumModulus));
    EXPECT_EQ(key_sum_byte(key_of("\x80\x80")), uint8_t(4294967040u % kKeySumModulus));  // -256
    EXPECT_EQ(key_sum_byte(make_key(nullptr)), 0);
}

TEST(Scramble, OneByteGoesThroughTheFirstPassOnly) {
    for (const std::string key : {"", "K", "\xFF", "pass word"}) {
        const uint8_t k0 = key.empty() ? 0 : uint8_t(key[0]);
        const uint8_t s = key_sum_byte(key_of(key));
        for (int value : {0x00, 0x5A, 0xFF}) {
            uint8_t b = uint8_t(value);
            scramble(key_of(key), &b, 1);
            EXPECT_EQ(b, uint8_t(value ^ k0 ^ s ^ kScrambleByte)) << key << " " << value;
            unscramble(key_of(key), &b, 1);
            EXPECT_EQ(b, value);
        }
    }
}

TEST(Scramble, EmptyKeyChainsPositionAndPreviousByte) {
    Bytes b = {0x10, 0x20, 0x30};
    scramble(key_of(""), b.data(), 3);
    const uint8_t b0 = 0x10 ^ kScrambleByte;
    const uint8_t b1 = 0x20 ^ 1 ^ kScrambleByte ^ b0;
    const uint8_t b2 = 0x30 ^ 2 ^ kScrambleByte ^ b1;
    EXPECT_EQ(b, (Bytes{b0, b1, b2}));
}

TEST(Scramble, ZeroBytesAreLeftAlone) {
    uint8_t guard = 0x77;
    scramble(key_of("key"), &guard, 0);
    unscramble(key_of("key"), &guard, 0);
    EXPECT_EQ(guard, 0x77);
}

// Keys and buffers around the 256 boundaries of the position byte and of a
// key index that a narrow counter would wrap.
TEST(Scramble, MatchesTheDefinitionAndComesBack) {
    std::string long_key;
    for (int i = 0; i < 300; ++i) long_key += char(i * 11 + 1);
    const struct {
        std::string key;
        size_t length;
    } cases[] = {
        {"", 5}, {"k", 2}, {"secret", 600}, {"\xE9t\xE9", 40}, {long_key, 1000}, {long_key, 299}, {std::string(256, 'x') + "y", 700},
        // Long buffers, past the 1024-byte blocks, the 16- and 8-byte steps the work is done in, and keys
        // around the 256 bytes up to which a key is laid out once for all blocks.
        {"", 10000}, {"k", 8193}, {"seven77", 12291}, {std::string(4095, 'q') + "Z", 9000},
        {std::string(5000, 'w') + "!", 13007}, {std::string(255, 'a') + "b", 3000}, {std::string(254, 'c') + "d", 2071},
    };
    in_every_form([&] {
        for (const auto &c : cases) {
            Bytes plain = pattern(c.length), b = plain;
            scramble(key_of(c.key), b.data(), uint32_t(b.size()));
            EXPECT_EQ(b, reference_scramble(c.key, plain)) << c.key.size() << " " << c.length;
            unscramble(key_of(c.key), b.data(), uint32_t(b.size()));
            EXPECT_EQ(b, plain) << c.key.size() << " " << c.length;
        }
    });
}

// Scrambles, then unscrambles, a piece at a time at the given cuts, each piece
// chained to the scrambled byte before it as a caller that works in place has it.
void scramble_in_pieces(Key key, Bytes *b, const std::vector<size_t> &cuts) {
    size_t start = 0;
    for (size_t end : cuts) {
        scramble_part(key, b->data() + start, uint32_t(end - start), uint32_t(start), start ? (*b)[start - 1] : 0x5A);
        start = end;
    }
}

void unscramble_in_pieces(Key key, Bytes *b, const std::vector<size_t> &cuts) {
    size_t start = 0;
    uint8_t previous = 0x5A;  // ignored at position 0
    for (size_t end : cuts) {
        const uint8_t last = end > start ? (*b)[end - 1] : previous;
        unscramble_part(key, b->data() + start, uint32_t(end - start), uint32_t(start), previous);
        previous = last;
        start = end;
    }
}

TEST(Scramble, PiecesGiveTheBytesOfTheWhole) {
    std::string long_key;
    for (int i = 0; i < 300; ++i) long_key += char(i * 7 + 3);
    const size_t length = 3000;
    std::vector<std::vector<size_t>> splits;
    for (size_t cut : {0, 1, 15, 16, 17, 255, 256, 257}) splits.push_back({cut, length});
    splits.push_back({0, 0, 1, 1, 17, 273, 1297, 1298, 2047, length});
    uint32_t random = 12345;
    for (int n = 0; n < 20; ++n) {  // random cuts, some of them equal
        std::vector<size_t> cuts;
        for (size_t at = 0; at < length;) {
            random = random * 1103515245 + 12345;
            at += std::min<size_t>((random >> 8) % 700, length - at);
            cuts.push_back(at);
        }
        splits.push_back(cuts);
    }
    const Bytes plain = pattern(length);
    in_every_form([&] {
        for (const std::string &key : {std::string(), std::string("k"), std::string(33, 'p') + "!", long_key}) {
            const Bytes whole = reference_scramble(key, plain);
            for (const auto &cuts : splits) {
                Bytes b = plain;
                scramble_in_pieces(key_of(key), &b, cuts);
                ASSERT_EQ(b, whole) << key.size() << " " << cuts.size() << " pieces from " << cuts[0];
                // Unscrambled where they lie, into another buffer, the scrambled bytes kept.
                Bytes copied(length, 0xEE);
                size_t start = 0;
                for (size_t end : cuts) {
                    unscramble_part_to(key_of(key), b.data() + start, copied.data() + start, uint32_t(end - start),
                                       uint32_t(start), start ? b[start - 1] : 0x5A);
                    start = end;
                }
                ASSERT_EQ(copied, plain) << key.size() << " " << cuts.size() << " pieces from " << cuts[0];
                ASSERT_EQ(b, whole);
                unscramble_in_pieces(key_of(key), &b, cuts);
                ASSERT_EQ(b, plain) << key.size() << " " << cuts.size() << " pieces from " << cuts[0];
            }
        }
    });
}

TEST(Scramble, LateKeyBytesMatter) {
    std::string key(300, 'k'), other = key;
    other[280] = 'K';
    Bytes a = pattern(1000), b = a;
    scramble(key_of(key), a.data(), uint32_t(a.size()));
    scramble(key_of(other), b.data(), uint32_t(b.size()));
    EXPECT_NE(a, b);
}

TEST(Scramble, WrongKeyGivesOtherBytesAndTheChecksumNotices) {
    const Bytes plain = pattern(500);
    const uint16_t crc = crc16(0, plain.data(), uint32_t(plain.size()));
    for (const std::string wrong : {"", "Secret", "secret ", "secreu"}) {
        Bytes b = plain;
        scramble(key_of("secret"), b.data(), uint32_t(b.size()));
        unscramble(key_of(wrong), b.data(), uint32_t(b.size()));
        EXPECT_NE(b, plain) << wrong;
        EXPECT_NE(crc16(0, b.data(), uint32_t(b.size())), crc) << wrong;
    }
}

}  // namespace
}  // namespace morvanta
