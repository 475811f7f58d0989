#include "package/scramble.h"

#include <cstring>

#include "package/constants.h"

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the word-wise scrambler reads bytes as little-endian words"
#endif

namespace morvanta {
namespace {

// Both passes of the scrambler fold into one stream: with
//   p[j] = K[j mod L] ^ K[(j - 1) mod L] ^ S ^ F ^ (j mod 256)   (no K[-1] term at j = 0)
// scramble makes out[j] = in[j] ^ p[j] ^ out[j - 1], a running XOR, and
// unscramble takes in[j] = out[j] ^ out[j - 1] ^ p[j]. The work goes in blocks
// of a multiple of 256 bytes, eight bytes to a word: the running XOR within a
// word is three shifts, and only the word's last byte carries to the next.
constexpr uint32_t kBlock = 2048;  // with its key stream under a page of stack: no stack probe
static_assert(kBlock % 256 == 0, "blocks start at position byte 0");

constexpr uint64_t kEveryByte = 0x0101010101010101ull;

inline uint64_t load64(const uint8_t *p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

inline void store64(uint8_t *p, uint64_t w) { std::memcpy(p, &w, 8); }

// 0, 1, ..., 255: the position byte of every block.
struct PositionBytes {
    uint8_t byte[256];
    constexpr PositionBytes() : byte() {
        for (int i = 0; i < 256; ++i) byte[i] = static_cast<uint8_t>(i);
    }
};
constexpr PositionBytes kPositions;

// ks[i] = K[(start - 1 + i) mod L] for i = 0 .. n: the key byte of every
// position of the block and of the one before it. Filled with two copies at
// most, then doubled, since the stream repeats every L bytes.
void fill_key_stream(Key key, uint32_t start, uint32_t n, uint8_t *ks) {
    const uint32_t total = n + 1;
    if (key.length == 0) {
        std::memset(ks, 0, total);
        return;
    }
    const uint32_t first = start == 0 ? key.length - 1 : (start - 1) % key.length;
    uint32_t filled = key.length - first < total ? key.length - first : total;
    std::memcpy(ks, key.bytes + first, filled);
    if (filled < total) {
        uint32_t more = first < total - filled ? first : total - filled;
        std::memcpy(ks + filled, key.bytes, more);
        filled += more;
    }
    // Now ks holds one whole period (or all of it): copy it onward.
    while (filled < total) {
        uint32_t more = filled < total - filled ? filled : total - filled;
        std::memcpy(ks + filled, ks, more);
        filled += more;
    }
}

// The pattern word p[i .. i+7] of a block starting at `start` (a multiple of 256).
inline uint64_t pattern_word(const uint8_t *ks, uint32_t i, uint64_t base) {
    return load64(ks + i + 1) ^ load64(ks + i) ^ base ^ load64(kPositions.byte + (i & 0xFF));
}

inline uint8_t pattern_byte(const uint8_t *ks, uint32_t i, uint8_t base) {
    return static_cast<uint8_t>(ks[i + 1] ^ ks[i] ^ base ^ static_cast<uint8_t>(i));
}

}  // namespace

Key make_key(const char *text) {
    if (!text) return Key{nullptr, 0};
    return Key{reinterpret_cast<const uint8_t *>(text), static_cast<uint32_t>(std::strlen(text))};
}

Key name_key() { return make_key(kNameKey); }

uint8_t key_sum_byte(Key key) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < key.length; ++i)
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(key.bytes[i])));
    return static_cast<uint8_t>(sum % kKeySumModulus);
}

void scramble(Key key, uint8_t *data, uint32_t count) {
    const uint8_t base = key_sum_byte(key) ^ kScrambleByte;
    const uint64_t base_word = base * kEveryByte;
    uint8_t ks[kBlock + 1];
    uint8_t carry = 0;  // the output byte before the block
    for (uint32_t start = 0; start < count; start += kBlock) {
        const uint32_t n = count - start < kBlock ? count - start : kBlock;
        uint8_t *block = data + start;
        fill_key_stream(key, start, n, ks);
        if (start == 0) ks[0] = 0;  // position 0 has no chained key byte
        uint32_t i = 0;
        for (; n - i >= 8; i += 8) {
            uint64_t w = load64(block + i) ^ pattern_word(ks, i, base_word);
            w ^= w << 8;
            w ^= w << 16;
            w ^= w << 32;
            w ^= carry * kEveryByte;
            store64(block + i, w);
            carry = static_cast<uint8_t>(w >> 56);
        }
        for (; i < n; ++i) {
            carry = static_cast<uint8_t>(block[i] ^ pattern_byte(ks, i, base) ^ carry);
            block[i] = carry;
        }
    }
}

void unscramble(Key key, uint8_t *data, uint32_t count) {
    const uint8_t base = key_sum_byte(key) ^ kScrambleByte;
    const uint64_t base_word = base * kEveryByte;
    uint8_t ks[kBlock + 1];
    uint8_t previous = 0;  // the scrambled byte before the current one; none before position 0
    for (uint32_t start = 0; start < count; start += kBlock) {
        const uint32_t n = count - start < kBlock ? count - start : kBlock;
        uint8_t *block = data + start;
        fill_key_stream(key, start, n, ks);
        if (start == 0) ks[0] = 0;
        uint32_t i = 0;
        for (; n - i >= 8; i += 8) {
            uint64_t w = load64(block + i);
            uint64_t chained = w ^ (w << 8 | previous);
            previous = static_cast<uint8_t>(w >> 56);
            store64(block + i, chained ^ pattern_word(ks, i, base_word));
        }
        for (; i < n; ++i) {
            uint8_t scrambled = block[i];
            block[i] = static_cast<uint8_t>(scrambled ^ previous ^ pattern_byte(ks, i, base));
            previous = scrambled;
        }
    }
}

}  // namespace morvanta
