#include "package/scramble.h"

#include <cstring>

#include "package/constants.h"

namespace morvanta {
namespace {

// The first pass of the scrambler; XOR undoes itself, so unscramble reuses it.
// The key index runs on its own counter instead of a division per byte.
void xor_pass(Key key, uint8_t s, uint8_t *data, uint32_t count) {
    const uint8_t base = s ^ kScrambleByte;
    uint32_t k = 0;
    for (uint32_t j = 0; j < count; ++j) {
        uint8_t key_byte = key.length ? key.bytes[k] : 0;
        data[j] ^= key_byte ^ base ^ static_cast<uint8_t>(j);
        if (key.length && ++k == key.length) k = 0;
    }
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
    if (count == 0) return;
    xor_pass(key, key_sum_byte(key), data, count);
    // Chain each byte to the output byte before it; the key index lags by one.
    uint32_t k = 0;
    for (uint32_t j = 1; j < count; ++j) {
        uint8_t key_byte = key.length ? key.bytes[k] : 0;
        data[j] ^= key_byte ^ data[j - 1];
        if (key.length && ++k == key.length) k = 0;
    }
}

void unscramble(Key key, uint8_t *data, uint32_t count) {
    if (count == 0) return;
    // Undo the chain from the end, while the byte before is still scrambled.
    for (uint32_t j = count - 1; j >= 1; --j) data[j] ^= data[j - 1];
    uint32_t k = 0;
    for (uint32_t j = 1; j < count; ++j) {
        data[j] ^= key.length ? key.bytes[k] : 0;
        if (key.length && ++k == key.length) k = 0;
    }
    xor_pass(key, key_sum_byte(key), data, count);
}

}  // namespace morvanta
