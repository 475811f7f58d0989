#include "package/crc16.h"

#include "package/cpu_features.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define MORVANTA_CRC16_CLMUL 1
#include <immintrin.h>
#endif

namespace morvanta {
namespace {

constexpr uint32_t kPoly = 0x11021;  // x^16 + x^12 + x^5 + 1

// The most-significant-bit-first table of polynomial 0x1021, built at compile time.
struct Crc16Table {
    uint16_t entry[256];
    constexpr Crc16Table() : entry() {
        for (int i = 0; i < 256; ++i) {
            uint16_t r = static_cast<uint16_t>(i << 8);
            for (int bit = 0; bit < 8; ++bit)
                r = static_cast<uint16_t>((r & 0x8000) ? (r << 1) ^ 0x1021 : (r << 1));
            entry[i] = r;
        }
    }
};

constexpr Crc16Table kTable;
static_assert(kTable.entry[1] == 0x1021, "CRC-16 table entry 1");

uint16_t crc16_bytewise(uint16_t r, const uint8_t *data, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        r = static_cast<uint16_t>(kTable.entry[((r >> 8) ^ data[i]) & 0xFF] ^ (r << 8));
    return r;
}

#ifdef MORVANTA_CRC16_CLMUL

// x^n mod P, the folding constants.
constexpr uint64_t x_pow_mod(unsigned n) {
    uint32_t r = 1;
    for (unsigned i = 0; i < n; ++i) {
        r <<= 1;
        if (r & 0x10000) r ^= kPoly;
    }
    return r;
}

// How far ahead the fold asks for the message: the processor's own
// prefetching stops at each page, and a volume's pages lie anywhere in memory.
constexpr uint32_t kPrefetchAhead = 2048;

#define MORVANTA_CLMUL_TARGET __attribute__((target("pclmul,ssse3")))

// The 16 bytes at p as a polynomial, the first byte's top bit the x^127 term.
MORVANTA_CLMUL_TARGET inline __m128i load_block(const uint8_t *p) {
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), reverse);
}

// a times x^N modulo P, not fully reduced: k holds x^(N+64) mod P in its high
// half and x^N mod P in its low half.
MORVANTA_CLMUL_TARGET inline __m128i fold(__m128i a, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x11), _mm_clmulepi64_si128(a, k, 0x00));
}

// Carry-less multiplication folds the message 64 bytes at a time in four
// 128-bit lanes, each held as a polynomial congruent to its part of the
// message modulo P; the bytewise table finishes the last 16 bytes and the
// tail. The CRC register is the message times x^16 modulo P, so a lane value
// fed to the table as 16 bytes gives the CRC of what it stands for.
// Four times as fast as the table on the chunks of a volume, and more.
#ifdef __i386__
__attribute__((force_align_arg_pointer))  // 32-bit Windows threads may start with a 4-byte aligned stack
#endif
MORVANTA_CLMUL_TARGET
uint16_t crc16_clmul(uint16_t initial, const uint8_t *data, uint32_t count) {
    const __m128i fold512 = _mm_set_epi64x(static_cast<long long>(x_pow_mod(512 + 64)),
                                           static_cast<long long>(x_pow_mod(512)));
    const __m128i fold128 = _mm_set_epi64x(static_cast<long long>(x_pow_mod(128 + 64)),
                                           static_cast<long long>(x_pow_mod(128)));
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m128i a0 = load_block(data), a1 = load_block(data + 16), a2 = load_block(data + 32), a3 = load_block(data + 48);
    // The starting register stands in front of the message: XOR it into the first two bytes.
    a0 = _mm_xor_si128(a0, _mm_slli_si128(_mm_cvtsi32_si128(initial), 14));
    uint32_t done = 64;
    for (; count - done >= 64; done += 64) {
        _mm_prefetch(reinterpret_cast<const char *>(data + done + kPrefetchAhead), _MM_HINT_T0);
        a0 = _mm_xor_si128(fold(a0, fold512), load_block(data + done));
        a1 = _mm_xor_si128(fold(a1, fold512), load_block(data + done + 16));
        a2 = _mm_xor_si128(fold(a2, fold512), load_block(data + done + 32));
        a3 = _mm_xor_si128(fold(a3, fold512), load_block(data + done + 48));
    }
    __m128i a = _mm_xor_si128(fold(a0, fold128), a1);
    a = _mm_xor_si128(fold(a, fold128), a2);
    a = _mm_xor_si128(fold(a, fold128), a3);
    for (; count - done >= 16; done += 16) a = _mm_xor_si128(fold(a, fold128), load_block(data + done));

    uint8_t bytes[16];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(bytes), _mm_shuffle_epi8(a, reverse));
    return crc16_bytewise(crc16_bytewise(0, bytes, 16), data + done, count - done);
}

#endif

}  // namespace

namespace {

// a times b modulo P.
uint16_t multiply_mod(uint16_t a, uint16_t b) {
    uint32_t r = 0;
    for (int bit = 15; bit >= 0; --bit) {
        r <<= 1;
        if (r & 0x10000) r ^= kPoly;
        if (b >> bit & 1) r ^= a;
    }
    return uint16_t(r);
}

}  // namespace

uint16_t crc16_combine(uint16_t first, uint16_t second, uint32_t second_length) {
    // The register is linear and starts at 0: A's register times x^(8 * |B|)
    // modulo P, plus B's own. x^8 is squared up the bits of the length.
    uint16_t power = 1, square = 0x100;  // x^0, x^8
    for (uint32_t n = second_length; n; n >>= 1) {
        if (n & 1) power = multiply_mod(power, square);
        square = multiply_mod(square, square);
    }
    return uint16_t(multiply_mod(first, power) ^ second);
}

uint16_t crc16(uint16_t initial, const uint8_t *data, uint32_t count) {
#ifdef MORVANTA_CRC16_CLMUL
    if (count >= 64 && cpu_has_pclmul()) return crc16_clmul(initial, data, count);
#endif
    return crc16_bytewise(initial, data, count);
}

}  // namespace morvanta
