#include "recovery/gf16.h"

#include <cstring>

#include "package/cpu_features.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define MORVANTA_GF16_VECTORS 1
#include <immintrin.h>
#endif

namespace morvanta {
namespace {

constexpr uint32_t kGenerator = 0x1100B;
constexpr uint32_t kOrder = 65535;  // the multiplicative group's size

struct Tables {
    uint16_t log[65536];
    uint16_t exp[2 * kOrder];  // twice over, so a sum of two logs needs no reduction
    Tables() : log(), exp() {
        uint32_t x = 1;
        for (uint32_t i = 0; i < kOrder; ++i) {
            exp[i] = exp[i + kOrder] = static_cast<uint16_t>(x);
            log[x] = static_cast<uint16_t>(i);
            x <<= 1;
            if (x & 0x10000) x ^= kGenerator;
        }
    }
};

const Tables &tables() {
    static const Tables t;
    return t;
}

void mul_add_scalar(const Gf16Factor &f, const uint8_t *src, uint8_t *dst, size_t size) {
    if (!f.byte_tables) {
        for (size_t i = 0; i + 1 < size; i += 2) {
            uint32_t lo = src[i], hi = src[i + 1];
            dst[i] ^= static_cast<uint8_t>(f.nibble[0][lo & 15] ^ f.nibble[2][lo >> 4] ^ f.nibble[4][hi & 15] ^
                                           f.nibble[6][hi >> 4]);
            dst[i + 1] ^= static_cast<uint8_t>(f.nibble[1][lo & 15] ^ f.nibble[3][lo >> 4] ^ f.nibble[5][hi & 15] ^
                                               f.nibble[7][hi >> 4]);
        }
        return;
    }
    for (size_t i = 0; i + 1 < size; i += 2) {
        uint16_t product = static_cast<uint16_t>(f.low[src[i]] ^ f.high[src[i + 1]]);
        dst[i] ^= static_cast<uint8_t>(product);
        dst[i + 1] ^= static_cast<uint8_t>(product >> 8);
    }
}

#ifdef MORVANTA_GF16_VECTORS

#ifdef __i386__
// 32-bit Windows threads may start with a stack aligned to 4 bytes only.
#define MORVANTA_TARGET(t) __attribute__((target(t), force_align_arg_pointer, noinline))
#else
#define MORVANTA_TARGET(t) __attribute__((target(t), noinline))
#endif

// Thirty-two bytes (sixteen words) at a time: the low and the high bytes of
// the words are gathered apart, each of their nibbles looks up its share of
// the product's two bytes, and the bytes are laced back into words.
MORVANTA_TARGET("ssse3") size_t mul_add_ssse3(const Gf16Factor &f, const uint8_t *src, uint8_t *dst, size_t size) {
    __m128i t[8];
    for (int k = 0; k < 8; ++k) t[k] = _mm_load_si128(reinterpret_cast<const __m128i *>(f.nibble[k]));
    const __m128i low_mask = _mm_set1_epi16(0x00FF), nibble_mask = _mm_set1_epi8(0x0F);
    size_t i = 0;
    for (; size - i >= 32; i += 32) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i + 16));
        __m128i lo = _mm_packus_epi16(_mm_and_si128(a, low_mask), _mm_and_si128(b, low_mask));
        __m128i hi = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
        __m128i n0 = _mm_and_si128(lo, nibble_mask), n1 = _mm_and_si128(_mm_srli_epi16(lo, 4), nibble_mask);
        __m128i n2 = _mm_and_si128(hi, nibble_mask), n3 = _mm_and_si128(_mm_srli_epi16(hi, 4), nibble_mask);
        __m128i rlo = _mm_xor_si128(_mm_xor_si128(_mm_shuffle_epi8(t[0], n0), _mm_shuffle_epi8(t[2], n1)),
                                    _mm_xor_si128(_mm_shuffle_epi8(t[4], n2), _mm_shuffle_epi8(t[6], n3)));
        __m128i rhi = _mm_xor_si128(_mm_xor_si128(_mm_shuffle_epi8(t[1], n0), _mm_shuffle_epi8(t[3], n1)),
                                    _mm_xor_si128(_mm_shuffle_epi8(t[5], n2), _mm_shuffle_epi8(t[7], n3)));
        __m128i *d = reinterpret_cast<__m128i *>(dst + i);
        _mm_storeu_si128(d, _mm_xor_si128(_mm_loadu_si128(d), _mm_unpacklo_epi8(rlo, rhi)));
        _mm_storeu_si128(d + 1, _mm_xor_si128(_mm_loadu_si128(d + 1), _mm_unpackhi_epi8(rlo, rhi)));
    }
    return i;
}

// The same, sixty-four bytes at a time; packing and unpacking both work
// within each 128-bit lane, so the words come back in their places.
MORVANTA_TARGET("avx2") size_t mul_add_avx2(const Gf16Factor &f, const uint8_t *src, uint8_t *dst, size_t size) {
    __m256i t[8];
    for (int k = 0; k < 8; ++k)
        t[k] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(f.nibble[k])));
    const __m256i low_mask = _mm256_set1_epi16(0x00FF), nibble_mask = _mm256_set1_epi8(0x0F);
    size_t i = 0;
    for (; size - i >= 64; i += 64) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + i));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + i + 32));
        __m256i lo = _mm256_packus_epi16(_mm256_and_si256(a, low_mask), _mm256_and_si256(b, low_mask));
        __m256i hi = _mm256_packus_epi16(_mm256_srli_epi16(a, 8), _mm256_srli_epi16(b, 8));
        __m256i n0 = _mm256_and_si256(lo, nibble_mask), n1 = _mm256_and_si256(_mm256_srli_epi16(lo, 4), nibble_mask);
        __m256i n2 = _mm256_and_si256(hi, nibble_mask), n3 = _mm256_and_si256(_mm256_srli_epi16(hi, 4), nibble_mask);
        __m256i rlo = _mm256_xor_si256(
            _mm256_xor_si256(_mm256_shuffle_epi8(t[0], n0), _mm256_shuffle_epi8(t[2], n1)),
            _mm256_xor_si256(_mm256_shuffle_epi8(t[4], n2), _mm256_shuffle_epi8(t[6], n3)));
        __m256i rhi = _mm256_xor_si256(
            _mm256_xor_si256(_mm256_shuffle_epi8(t[1], n0), _mm256_shuffle_epi8(t[3], n1)),
            _mm256_xor_si256(_mm256_shuffle_epi8(t[5], n2), _mm256_shuffle_epi8(t[7], n3)));
        __m256i *d = reinterpret_cast<__m256i *>(dst + i);
        _mm256_storeu_si256(d, _mm256_xor_si256(_mm256_loadu_si256(d), _mm256_unpacklo_epi8(rlo, rhi)));
        _mm256_storeu_si256(d + 1, _mm256_xor_si256(_mm256_loadu_si256(d + 1), _mm256_unpackhi_epi8(rlo, rhi)));
    }
    return i;
}

#endif

}  // namespace

uint16_t gf16_mul(uint16_t a, uint16_t b) {
    if (a == 0 || b == 0) return 0;
    const Tables &t = tables();
    return t.exp[uint32_t(t.log[a]) + t.log[b]];
}

uint16_t gf16_div(uint16_t a, uint16_t b) {
    if (a == 0 || b == 0) return 0;
    const Tables &t = tables();
    return t.exp[uint32_t(t.log[a]) + kOrder - t.log[b]];
}

uint16_t gf16_pow(uint16_t base, uint32_t exponent) {
    if (exponent == 0) return 1;
    if (base == 0) return 0;
    const Tables &t = tables();
    return t.exp[uint32_t((uint64_t(t.log[base]) * exponent) % kOrder)];
}

uint16_t gf16_exp2(uint32_t exponent) { return tables().exp[exponent % kOrder]; }

bool gf16_path_available(Gf16Path path) {
    switch (path) {
    case Gf16Path::Scalar: return true;
#ifdef MORVANTA_GF16_VECTORS
    case Gf16Path::Ssse3: return cpu_has_ssse3();
    case Gf16Path::Avx2: return cpu_has_avx2();
#else
    default: return false;
#endif
    }
    return false;
}

Gf16Path gf16_best_path() {
    if (gf16_path_available(Gf16Path::Avx2)) return Gf16Path::Avx2;
    if (gf16_path_available(Gf16Path::Ssse3)) return Gf16Path::Ssse3;
    return Gf16Path::Scalar;
}

void gf16_prepare(uint16_t value, Gf16Factor *f, bool byte_tables) {
    f->value = value;
    // The product is linear in the other factor: each table from the
    // products with its nibble's four bits, each the one before doubled.
    uint16_t bit = value;
    for (uint32_t k = 0; k < 4; ++k) {
        uint16_t basis[4];
        for (uint32_t b = 0; b < 4; ++b) {
            basis[b] = bit;
            bit = static_cast<uint16_t>(bit << 1 ^ (bit & 0x8000 ? 0x100B : 0));
        }
        uint16_t product[16];
        product[0] = 0;
        for (uint32_t n = 1; n < 16; ++n) {
            uint32_t low = n & (0u - n), b = low == 1 ? 0 : low == 2 ? 1 : low == 4 ? 2 : 3;
            product[n] = static_cast<uint16_t>(product[n & (n - 1)] ^ basis[b]);
        }
        for (uint32_t n = 0; n < 16; ++n) {
            f->nibble[2 * k][n] = static_cast<uint8_t>(product[n]);
            f->nibble[2 * k + 1][n] = static_cast<uint8_t>(product[n] >> 8);
        }
    }
    f->byte_tables = byte_tables;
    if (!byte_tables) return;
    // The byte tables from the nibble tables, for the scalar road.
    for (uint32_t b = 0; b < 256; ++b) {
        uint32_t lo = b & 15, hi = b >> 4;
        f->low[b] = static_cast<uint16_t>((f->nibble[0][lo] ^ f->nibble[2][hi]) |
                                          (f->nibble[1][lo] ^ f->nibble[3][hi]) << 8);
        f->high[b] = static_cast<uint16_t>((f->nibble[4][lo] ^ f->nibble[6][hi]) |
                                           (f->nibble[5][lo] ^ f->nibble[7][hi]) << 8);
    }
}

void gf16_prepare(uint16_t value, Gf16Factor *f) {
    // Where a vector road runs, the scalar road only takes the last few
    // bytes: its byte tables would cost more than they save.
    gf16_prepare(value, f, !gf16_path_available(Gf16Path::Ssse3));
}

void gf16_mul_add(const Gf16Factor &factor, const uint8_t *src, uint8_t *dst, size_t size, Gf16Path path) {
    if (factor.value == 0) return;
    size_t done = 0;
#ifdef MORVANTA_GF16_VECTORS
    if (path == Gf16Path::Avx2 && gf16_path_available(path)) done = mul_add_avx2(factor, src, dst, size);
    else if (path != Gf16Path::Scalar && gf16_path_available(Gf16Path::Ssse3)) done = mul_add_ssse3(factor, src, dst, size);
#else
    (void)path;
#endif
    mul_add_scalar(factor, src + done, dst + done, size - done);
}

}  // namespace morvanta
