#include "recovery/crc32_fold.h"

#include <zlib.h>

#include "package/cpu_features.h"

#if defined(__GNUC__) && !defined(__clang__) && defined(__OPTIMIZE__) && (defined(__x86_64__) || defined(__i386__))
#define MORVANTA_CRC32_FOLD 1
#include <immintrin.h>
#endif

namespace morvanta {
namespace {

#ifdef MORVANTA_CRC32_FOLD

#ifdef __i386__
#define MORVANTA_FOLD_TARGET __attribute__((target("sse2,pclmul"), force_align_arg_pointer, noinline))
#else
#define MORVANTA_FOLD_TARGET __attribute__((target("sse2,pclmul"), noinline))
#endif

// The bit-reflected CRC-32 register over size bytes (a multiple of 16, at
// least 64): four 128-bit lanes folded 512 bits at a time, folded into one,
// then to 64 and 32 bits, and reduced by Barrett's method. The constants are
// powers of x modulo the polynomial, reflected: x^(4*128+32), x^(4*128-32)
// for the 512-bit fold, x^(128+32), x^(128-32) for the 128-bit fold, x^64,
// and the polynomial with its Barrett quotient.
MORVANTA_FOLD_TARGET uint32_t fold(uint32_t crc, const uint8_t *p, size_t size) {
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596LL, 0x0154442bd4LL);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009eLL, 0x01751997d0LL);
    const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124LL);
    const __m128i poly = _mm_set_epi64x(0x01f7011641LL, 0x01db710641LL);
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
    __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
    __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 32));
    __m128i x4 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 48));
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(int(crc)));
    p += 64;
    size -= 64;
// x times the low and the high constant of k, added to next.
#define fold_into(x, k, next) \
    _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next)
    for (; size >= 64; p += 64, size -= 64) {
        x1 = fold_into(x1, k1k2, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
        x2 = fold_into(x2, k1k2, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16)));
        x3 = fold_into(x3, k1k2, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 32)));
        x4 = fold_into(x4, k1k2, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 48)));
    }
    x1 = fold_into(x1, k3k4, x2);
    x1 = fold_into(x1, k3k4, x3);
    x1 = fold_into(x1, k3k4, x4);
    for (; size >= 16; p += 16, size -= 16)
        x1 = fold_into(x1, k3k4, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
    // 128 bits to 64, with 32 zero bits added to the message.
    __m128i t = _mm_clmulepi64_si128(x1, k3k4, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), t);
    // 64 bits to 32.
    t = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k5, 0x00);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 4), t);
    // Barrett's reduction to the 32-bit remainder.
    t = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), poly, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), poly, 0x00);
    x1 = _mm_xor_si128(x1, t);
    return uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(x1, 4)));
#undef fold_into
}

#endif

}  // namespace

uint32_t crc32_of(const uint8_t *data, size_t size) {
    uint32_t crc = 0;
#ifdef MORVANTA_CRC32_FOLD
    if (size >= 64 && cpu_has_pclmul()) {
        const size_t folded = size / 16 * 16;
        // zlib's CRC-32 is the reflected register started and ended inverted.
        crc = ~fold(~0u, data, folded);
        data += folded;
        size -= folded;
    }
#endif
    return uint32_t(crc32(crc, data, uInt(size)));
}

}  // namespace morvanta
