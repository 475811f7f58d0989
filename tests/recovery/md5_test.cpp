#include "recovery/md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace morvanta {
namespace {

std::string hex(const Md5Digest &d) {
    std::string s;
    char b[3];
    for (uint8_t v : d) std::snprintf(b, sizeof b, "%02x", v), s += b;
    return s;
}

TEST(Md5, Rfc1321TestSuite) {
    struct Case {
        const char *text, *digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case &c : cases) {
        std::string text = c.text;
        EXPECT_EQ(hex(md5(text.data(), text.size())), c.digest) << '"' << text << '"';
        // The same bytes fed in uneven pieces (across the 64-byte blocks).
        Md5 pieces;
        for (size_t at = 0, step = 1; at < text.size(); at += step, step = step * 2 + 1)
            pieces.update(text.data() + at, std::min(step, text.size() - at));
        EXPECT_EQ(hex(pieces.finish()), c.digest) << '"' << text << '"';
    }
}

// Two hashes fed the same bytes side by side give what each gives alone,
// whatever each had before (in and off the 64-byte blocks) and however many
// bytes come (short of a block, whole blocks, odd tails).
TEST(Md5, UpdateBothMatchesOneAtATime) {
    std::string data(1000, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 131 + (i >> 5));
    const size_t earlier[][2] = {{0, 0}, {0, 5}, {5, 0}, {63, 1}, {64, 128}, {17, 100}};
    for (const auto &before : earlier) {
        for (size_t size : {size_t(0), size_t(1), size_t(59), size_t(64), size_t(200), size_t(777)}) {
            Md5 one, other, one_alone, other_alone;
            one.update(data.data() + 100, before[0]);
            one_alone.update(data.data() + 100, before[0]);
            other.update(data.data() + 300, before[1]);
            other_alone.update(data.data() + 300, before[1]);
            Md5::update_both(one, other, data.data(), size);
            one_alone.update(data.data(), size);
            other_alone.update(data.data(), size);
            EXPECT_EQ(hex(one.finish()), hex(one_alone.finish())) << before[0] << '/' << before[1] << ' ' << size;
            EXPECT_EQ(hex(other.finish()), hex(other_alone.finish())) << before[0] << '/' << before[1] << ' ' << size;
        }
    }
}

// Many hashes fed side by side in vector lanes give what each gives alone:
// on every lane count this processor has, for more and fewer hashes than
// lanes, lengths around each boundary of the padding and the blocks, hashes
// that had bytes before (in and off the blocks), lengths that differ from
// hash to hash, and a hash named twice, which takes its bytes in turn.
TEST(Md5, UpdateManyMatchesOneAtATime) {
    std::string data(3000, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 151 + (i >> 6));
    const size_t sizes[] = {0, 1, 55, 56, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 64 * 17 + 3};
    for (size_t lanes : {size_t(1), size_t(4), size_t(8), size_t(16)}) {
        if (!Md5::lanes_available(lanes)) continue;
        for (size_t count : {size_t(1), size_t(2), size_t(3), size_t(5), size_t(8), size_t(16), size_t(17), size_t(33)}) {
            for (size_t size : sizes) {
                for (int uneven = 0; uneven < 2; ++uneven) {
                    std::vector<Md5> many(count), alone(count);
                    std::vector<Md5 *> hashes;
                    std::vector<const uint8_t *> from;
                    std::vector<size_t> lengths;
                    for (size_t k = 0; k < count; ++k) {
                        const size_t before = uneven ? (k * 37) % 70 : (k % 2) * 64;
                        many[k].update(data.data() + 2000, before);
                        alone[k].update(data.data() + 2000, before);
                        hashes.push_back(&many[k]);
                        from.push_back(reinterpret_cast<const uint8_t *>(data.data()) + 7 * k);
                        lengths.push_back(uneven ? size + (k * 64 + k) % 200 : size);
                    }
                    // The first hash twice: its second bytes follow its first.
                    hashes.push_back(&many[0]);
                    from.push_back(reinterpret_cast<const uint8_t *>(data.data()) + 500);
                    lengths.push_back(size / 2 + 1);
                    Md5::update_many(hashes.data(), from.data(), lengths.data(), hashes.size(), lanes);
                    for (size_t k = 0; k < hashes.size(); ++k)
                        (k < count ? alone[k] : alone[0]).update(from[k], lengths[k]);
                    for (size_t k = 0; k < count; ++k)
                        EXPECT_EQ(hex(many[k].finish()), hex(alone[k].finish()))
                            << lanes << " lanes, " << count << " hashes, " << size << " bytes, uneven " << uneven
                            << ": hash " << k;
                }
            }
        }
    }
}

}  // namespace
}  // namespace morvanta
