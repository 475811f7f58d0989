#include "recovery/gf16.h"

#include <cstring>

#include "package/cpu_features.h"

// The vector roads rely on GCC's optimiser to inline their operations (an
// unoptimised build passes the vectors between functions of different
// targets, and clang refuses the loop template that does so even when it
// would inline it: clang builds, the fuzz targets, take the scalar road).
#if defined(__GNUC__) && !defined(__clang__) && defined(__OPTIMIZE__) && (defined(__x86_64__) || defined(__i386__))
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
#define MORVANTA_TARGET(t) __attribute__((target(t), force_align_arg_pointer, noinline, flatten))
#else
#define MORVANTA_TARGET(t) __attribute__((target(t), noinline, flatten))
#endif
// The operations of one road; the roads' entry points inline them all
// (flatten), so that the one loop below compiles to each road's instructions.
#define MORVANTA_OP(t) __attribute__((target(t))) static inline
// The loop is only ever compiled inlined into those entry points, so the
// warning about passing vectors to a function without their target is moot.
#pragma GCC diagnostic ignored "-Wpsabi"

// Two vectors of words at a time: the low and the high bytes of the words
// are gathered apart (packing works within each 128-bit lane), the road
// makes the product's low and high bytes from them, and the bytes are laced
// back into words (unpacking works within the same lanes, so the words come
// back in their places).
template <class V>
size_t mul_add_vectors(const Gf16Factor &f, const uint8_t *src, uint8_t *dst, size_t size) {
    typedef typename V::Vec Vec;
    typename V::Tables tables;
    V::load_tables(f, &tables);
    const Vec low_mask = V::set16(0x00FF);
    constexpr size_t kStep = 2 * sizeof(Vec);
    size_t i = 0;
    for (; size - i >= kStep; i += kStep) {
        Vec a = V::load(src + i), b = V::load(src + i + sizeof(Vec));
        Vec lo = V::pack(V::and_(a, low_mask), V::and_(b, low_mask));
        Vec hi = V::pack(V::shift_right8(a), V::shift_right8(b));
        Vec rlo, rhi;
        V::products(tables, lo, hi, &rlo, &rhi);
        V::store(dst + i, V::xor_(V::load(dst + i), V::unpack_low(rlo, rhi)));
        V::store(dst + i + sizeof(Vec), V::xor_(V::load(dst + i + sizeof(Vec)), V::unpack_high(rlo, rhi)));
    }
    return i;
}

// The split form of a region: for each step of two vectors, the words' low
// bytes gathered into one vector and their high bytes into the next, as the
// loop above gathers them. Made once for a source that many destinations take.
template <class V>
void split_vectors(const uint8_t *src, uint8_t *out, size_t size) {
    typedef typename V::Vec Vec;
    const Vec low_mask = V::set16(0x00FF);
    for (size_t i = 0; i + 2 * sizeof(Vec) <= size; i += 2 * sizeof(Vec)) {
        Vec a = V::load(src + i), b = V::load(src + i + sizeof(Vec));
        V::store(out + i, V::pack(V::and_(a, low_mask), V::and_(b, low_mask)));
        V::store(out + i + sizeof(Vec), V::pack(V::shift_right8(a), V::shift_right8(b)));
    }
}

// Several split sources into one destination: the products are summed in
// registers, and the destination read and written once for all of them.
template <class V>
void sum_split_vectors(const Gf16Factor *f, size_t count, const uint8_t *const *split, size_t offset, uint8_t *dst,
                       size_t size, const Gf16Factor *f2, uint8_t *dst2) {
    typedef typename V::Vec Vec;
    constexpr size_t kStep = 2 * sizeof(Vec);
    size_t i = 0;
    if (f2) {
        // Two destinations at a time, which share each source's bytes.
        for (; i + kStep <= size; i += kStep) {
            Vec lo0 = V::set16(0), hi0 = lo0, lo1 = lo0, hi1 = lo0;
            for (size_t k = 0; k < count; ++k) {
                const uint8_t *s = split[k] + offset + i;
                const Vec lo = V::load(s), hi = V::load(s + sizeof(Vec));
                typename V::Tables tables;
                Vec rlo, rhi;
                V::load_tables(f[k], &tables);
                V::products(tables, lo, hi, &rlo, &rhi);
                lo0 = V::xor_(lo0, rlo);
                hi0 = V::xor_(hi0, rhi);
                V::load_tables(f2[k], &tables);
                V::products(tables, lo, hi, &rlo, &rhi);
                lo1 = V::xor_(lo1, rlo);
                hi1 = V::xor_(hi1, rhi);
            }
            V::store(dst + i, V::xor_(V::load(dst + i), V::unpack_low(lo0, hi0)));
            V::store(dst + i + sizeof(Vec), V::xor_(V::load(dst + i + sizeof(Vec)), V::unpack_high(lo0, hi0)));
            V::store(dst2 + i, V::xor_(V::load(dst2 + i), V::unpack_low(lo1, hi1)));
            V::store(dst2 + i + sizeof(Vec), V::xor_(V::load(dst2 + i + sizeof(Vec)), V::unpack_high(lo1, hi1)));
        }
        return;
    }
    for (; i + kStep <= size; i += kStep) {
        Vec sum_lo = V::set16(0), sum_hi = sum_lo;
        for (size_t k = 0; k < count; ++k) {
            typename V::Tables tables;
            V::load_tables(f[k], &tables);
            const uint8_t *s = split[k] + offset + i;
            Vec rlo, rhi;
            V::products(tables, V::load(s), V::load(s + sizeof(Vec)), &rlo, &rhi);
            sum_lo = V::xor_(sum_lo, rlo);
            sum_hi = V::xor_(sum_hi, rhi);
        }
        V::store(dst + i, V::xor_(V::load(dst + i), V::unpack_low(sum_lo, sum_hi)));
        V::store(dst + i + sizeof(Vec), V::xor_(V::load(dst + i + sizeof(Vec)), V::unpack_high(sum_lo, sum_hi)));
    }
}

// Split tables: each nibble of the low and high bytes looks up its share of
// the product's two bytes.
template <class V>
struct NibbleTables {
    typename V::Vec table[8], nibble_mask;
};

#define MORVANTA_NIBBLE_PRODUCTS(t)                                                                               \
    MORVANTA_OP(t) void load_tables(const Gf16Factor &f, Tables *tables) {                                       \
        for (int k = 0; k < 8; ++k) tables->table[k] = broadcast(f.nibble[k]);                                       \
        tables->nibble_mask = set8(0x0F);                                                                         \
    }                                                                                                             \
    MORVANTA_OP(t) void products(const Tables &tb, Vec lo, Vec hi, Vec *rlo, Vec *rhi) {                         \
        Vec n0 = and_(lo, tb.nibble_mask), n1 = and_(shift_right4(lo), tb.nibble_mask);                          \
        Vec n2 = and_(hi, tb.nibble_mask), n3 = and_(shift_right4(hi), tb.nibble_mask);                          \
        *rlo = xor_(xor_(shuffle(tb.table[0], n0), shuffle(tb.table[2], n1)), xor_(shuffle(tb.table[4], n2), shuffle(tb.table[6], n3))); \
        *rhi = xor_(xor_(shuffle(tb.table[1], n0), shuffle(tb.table[3], n1)), xor_(shuffle(tb.table[5], n2), shuffle(tb.table[7], n3))); \
    }

// Affine transforms: multiplying by a constant is linear over GF(2), so each
// byte of the product is one 8x8 bit matrix applied to the low byte plus
// another applied to the high byte.
template <class V>
struct AffineTables {
    typename V::Vec m[4];
};

#define MORVANTA_AFFINE_PRODUCTS(t)                                                                             \
    MORVANTA_OP(t) void load_tables(const Gf16Factor &f, Tables *tables) {                                     \
        for (int k = 0; k < 4; ++k) tables->m[k] = set64(f.affine[k]);                                          \
    }                                                                                                           \
    MORVANTA_OP(t) void products(const Tables &tb, Vec lo, Vec hi, Vec *rlo, Vec *rhi) {                       \
        *rlo = xor_(affine(lo, tb.m[0]), affine(hi, tb.m[1]));                                                  \
        *rhi = xor_(affine(lo, tb.m[2]), affine(hi, tb.m[3]));                                                  \
    }

struct Ssse3 {
    typedef __m128i Vec;
    typedef NibbleTables<Ssse3> Tables;
#define T "ssse3"
    MORVANTA_OP(T) Vec load(const uint8_t *p) { return _mm_loadu_si128(reinterpret_cast<const Vec *>(p)); }
    MORVANTA_OP(T) void store(uint8_t *p, Vec v) { _mm_storeu_si128(reinterpret_cast<Vec *>(p), v); }
    MORVANTA_OP(T) Vec broadcast(const uint8_t *p) { return _mm_load_si128(reinterpret_cast<const Vec *>(p)); }
    MORVANTA_OP(T) Vec set8(char v) { return _mm_set1_epi8(v); }
    MORVANTA_OP(T) Vec set16(short v) { return _mm_set1_epi16(v); }
    MORVANTA_OP(T) Vec and_(Vec a, Vec b) { return _mm_and_si128(a, b); }
    MORVANTA_OP(T) Vec xor_(Vec a, Vec b) { return _mm_xor_si128(a, b); }
    MORVANTA_OP(T) Vec shift_right4(Vec a) { return _mm_srli_epi16(a, 4); }
    MORVANTA_OP(T) Vec shift_right8(Vec a) { return _mm_srli_epi16(a, 8); }
    MORVANTA_OP(T) Vec pack(Vec a, Vec b) { return _mm_packus_epi16(a, b); }
    MORVANTA_OP(T) Vec unpack_low(Vec a, Vec b) { return _mm_unpacklo_epi8(a, b); }
    MORVANTA_OP(T) Vec unpack_high(Vec a, Vec b) { return _mm_unpackhi_epi8(a, b); }
    MORVANTA_OP(T) Vec shuffle(Vec table, Vec index) { return _mm_shuffle_epi8(table, index); }
    MORVANTA_NIBBLE_PRODUCTS(T)
#undef T
};

// The 256-bit operations, shared by the AVX2 road and its GFNI form.
#define MORVANTA_AVX2_OPS(T)                                                                                       \
    MORVANTA_OP(T) Vec load(const uint8_t *p) { return _mm256_loadu_si256(reinterpret_cast<const Vec *>(p)); }     \
    MORVANTA_OP(T) void store(uint8_t *p, Vec v) { _mm256_storeu_si256(reinterpret_cast<Vec *>(p), v); }         \
    MORVANTA_OP(T) Vec broadcast(const uint8_t *p) {                                                              \
        return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(p)));                 \
    }                                                                                                             \
    MORVANTA_OP(T) Vec set8(char v) { return _mm256_set1_epi8(v); }                                               \
    MORVANTA_OP(T) Vec set16(short v) { return _mm256_set1_epi16(v); }                                            \
    MORVANTA_OP(T) Vec set64(uint64_t v) { return _mm256_set1_epi64x(static_cast<long long>(v)); }                \
    MORVANTA_OP(T) Vec and_(Vec a, Vec b) { return _mm256_and_si256(a, b); }                                      \
    MORVANTA_OP(T) Vec xor_(Vec a, Vec b) { return _mm256_xor_si256(a, b); }                                      \
    MORVANTA_OP(T) Vec shift_right4(Vec a) { return _mm256_srli_epi16(a, 4); }                                    \
    MORVANTA_OP(T) Vec shift_right8(Vec a) { return _mm256_srli_epi16(a, 8); }                                    \
    MORVANTA_OP(T) Vec pack(Vec a, Vec b) { return _mm256_packus_epi16(a, b); }                                   \
    MORVANTA_OP(T) Vec unpack_low(Vec a, Vec b) { return _mm256_unpacklo_epi8(a, b); }                            \
    MORVANTA_OP(T) Vec unpack_high(Vec a, Vec b) { return _mm256_unpackhi_epi8(a, b); }

struct Avx2 {
    typedef __m256i Vec;
    typedef NibbleTables<Avx2> Tables;
#define T "avx2"
    MORVANTA_AVX2_OPS(T)
    MORVANTA_OP(T) Vec shuffle(Vec table, Vec index) { return _mm256_shuffle_epi8(table, index); }
    MORVANTA_NIBBLE_PRODUCTS(T)
#undef T
};

struct Avx2Gfni {
    typedef __m256i Vec;
    typedef AffineTables<Avx2Gfni> Tables;
#define T "avx2,gfni"
    MORVANTA_AVX2_OPS(T)
    MORVANTA_OP(T) Vec affine(Vec x, Vec matrix) { return _mm256_gf2p8affine_epi64_epi8(x, matrix, 0); }
    MORVANTA_AFFINE_PRODUCTS(T)
#undef T
};

struct Avx512Gfni {
    typedef __m512i Vec;
    typedef AffineTables<Avx512Gfni> Tables;
#define T "avx512f,avx512bw,gfni"
    MORVANTA_OP(T) Vec load(const uint8_t *p) { return _mm512_loadu_si512(p); }
    MORVANTA_OP(T) void store(uint8_t *p, Vec v) { _mm512_storeu_si512(p, v); }
    MORVANTA_OP(T) Vec set16(short v) { return _mm512_set1_epi16(v); }
    MORVANTA_OP(T) Vec set64(uint64_t v) { return _mm512_set1_epi64(static_cast<long long>(v)); }
    MORVANTA_OP(T) Vec and_(Vec a, Vec b) { return _mm512_and_si512(a, b); }
    MORVANTA_OP(T) Vec xor_(Vec a, Vec b) { return _mm512_xor_si512(a, b); }
    MORVANTA_OP(T) Vec shift_right8(Vec a) { return _mm512_srli_epi16(a, 8); }
    MORVANTA_OP(T) Vec pack(Vec a, Vec b) { return _mm512_packus_epi16(a, b); }
    MORVANTA_OP(T) Vec unpack_low(Vec a, Vec b) { return _mm512_unpacklo_epi8(a, b); }
    MORVANTA_OP(T) Vec unpack_high(Vec a, Vec b) { return _mm512_unpackhi_epi8(a, b); }
    MORVANTA_OP(T) Vec affine(Vec x, Vec matrix) { return _mm512_gf2p8affine_epi64_epi8(x, matrix, 0); }
    MORVANTA_AFFINE_PRODUCTS(T)
#undef T
};

MORVANTA_TARGET("ssse3") size_t mul_add_ssse3(const Gf16Factor &f, const uint8_t *src, uint8_t *dst, size_t size) {
    return mul_add_vectors<Ssse3>(f, src, dst, size);
}
MORVANTA_TARGET("avx2") size_t mul_add_avx2(const Gf16Factor &f, const uint8_t *src, uint8_t *dst, size_t size) {
    return mul_add_vectors<Avx2>(f, src, dst, size);
}
MORVANTA_TARGET("avx2,gfni")
size_t mul_add_avx2_gfni(const Gf16Factor &f, const uint8_t *src, uint8_t *dst, size_t size) {
    return mul_add_vectors<Avx2Gfni>(f, src, dst, size);
}
MORVANTA_TARGET("avx512f,avx512bw,gfni")
size_t mul_add_avx512_gfni(const Gf16Factor &f, const uint8_t *src, uint8_t *dst, size_t size) {
    return mul_add_vectors<Avx512Gfni>(f, src, dst, size);
}

#define MORVANTA_SPLIT_ENTRY(name, Road, t)                                                                     \
    MORVANTA_TARGET(t) void split_##name(const uint8_t *src, uint8_t *out, size_t size) {                         \
        split_vectors<Road>(src, out, size);                                                                      \
    }
#define MORVANTA_SUM_SPLIT_ENTRY(name, Road, t)                                                                 \
    MORVANTA_TARGET(t)                                                                                            \
    void sum_split_##name(const Gf16Factor *f, size_t count, const uint8_t *const *split, size_t offset,          \
                          uint8_t *dst, size_t size, const Gf16Factor *f2, uint8_t *dst2) {                       \
        sum_split_vectors<Road>(f, count, split, offset, dst, size, f2, dst2);                                    \
    }
// The 256-bit roads share one split form: packing needs no GFNI.
MORVANTA_SPLIT_ENTRY(ssse3, Ssse3, "ssse3")
MORVANTA_SPLIT_ENTRY(avx2, Avx2, "avx2")
MORVANTA_SPLIT_ENTRY(avx512_gfni, Avx512Gfni, "avx512f,avx512bw,gfni")
MORVANTA_SUM_SPLIT_ENTRY(ssse3, Ssse3, "ssse3")
MORVANTA_SUM_SPLIT_ENTRY(avx2, Avx2, "avx2")
MORVANTA_SUM_SPLIT_ENTRY(avx2_gfni, Avx2Gfni, "avx2,gfni")
MORVANTA_SUM_SPLIT_ENTRY(avx512_gfni, Avx512Gfni, "avx512f,avx512bw,gfni")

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
    case Gf16Path::Avx2Gfni: return cpu_has_gfni();
    case Gf16Path::Avx512Gfni: return cpu_has_avx512_gfni();
#else
    default: return false;
#endif
    }
    return false;
}

Gf16Path gf16_best_path() {
    if (gf16_path_available(Gf16Path::Avx512Gfni)) return Gf16Path::Avx512Gfni;
    if (gf16_path_available(Gf16Path::Avx2Gfni)) return Gf16Path::Avx2Gfni;
    if (gf16_path_available(Gf16Path::Avx2)) return Gf16Path::Avx2;
    if (gf16_path_available(Gf16Path::Ssse3)) return Gf16Path::Ssse3;
    return Gf16Path::Scalar;
}

void gf16_prepare(uint16_t value, Gf16Factor *f, bool byte_tables) {
    f->value = value;
    // The product is linear in the other factor: each table from the
    // products with its nibble's four bits, each the one before doubled.
    uint16_t bit = value, column[16];  // value * 2^k
    for (uint32_t k = 0; k < 4; ++k) {
        uint16_t basis[4];
        for (uint32_t b = 0; b < 4; ++b) {
            basis[b] = column[4 * k + b] = bit;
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
    // The bit matrices for the affine roads: row i (byte 7 - i) of a matrix
    // holds, for each bit j of its input byte, bit i of its output byte.
    if (gf16_path_available(Gf16Path::Avx2Gfni)) {
        for (uint32_t m = 0; m < 4; ++m) {
            const uint32_t in = m & 1, out = m >> 1;  // low or high byte
            uint64_t matrix = 0;
            for (uint32_t i = 0; i < 8; ++i) {
                uint32_t row = 0;
                for (uint32_t j = 0; j < 8; ++j) row |= (column[8 * in + j] >> (8 * out + i) & 1u) << j;
                matrix |= uint64_t(row) << (8 * (7 - i));
            }
            f->affine[m] = matrix;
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
    if (!gf16_path_available(path)) path = gf16_best_path();
    if (path == Gf16Path::Avx512Gfni) done = mul_add_avx512_gfni(factor, src, dst, size);
    else if (path == Gf16Path::Avx2Gfni) done = mul_add_avx2_gfni(factor, src, dst, size);
    else if (path == Gf16Path::Avx2) done = mul_add_avx2(factor, src, dst, size);
    else if (path != Gf16Path::Scalar && gf16_path_available(Gf16Path::Ssse3)) done = mul_add_ssse3(factor, src, dst, size);
#else
    (void)path;
#endif
    mul_add_scalar(factor, src + done, dst + done, size - done);
}

}  // namespace morvanta

namespace morvanta {

size_t gf16_split_step(Gf16Path path) {
#ifdef MORVANTA_GF16_VECTORS
    if (!gf16_path_available(path)) path = gf16_best_path();
    switch (path) {
    case Gf16Path::Scalar: return 0;
    case Gf16Path::Ssse3: return 32;
    case Gf16Path::Avx2:
    case Gf16Path::Avx2Gfni: return 64;
    case Gf16Path::Avx512Gfni: return 128;
    }
#else
    (void)path;
#endif
    return 0;
}

void gf16_split(const uint8_t *src, uint8_t *out, size_t size, Gf16Path path) {
#ifdef MORVANTA_GF16_VECTORS
    if (!gf16_path_available(path)) path = gf16_best_path();
    switch (path) {
    case Gf16Path::Scalar: break;
    case Gf16Path::Ssse3: split_ssse3(src, out, size); break;
    case Gf16Path::Avx2:
    case Gf16Path::Avx2Gfni: split_avx2(src, out, size); break;
    case Gf16Path::Avx512Gfni: split_avx512_gfni(src, out, size); break;
    }
#else
    (void)src, (void)out, (void)size, (void)path;
#endif
}

void gf16_sum_split(const Gf16Factor *factors, size_t count, const uint8_t *const *split, size_t offset,
                    uint8_t *dst, size_t size, Gf16Path path, const Gf16Factor *factors2, uint8_t *dst2) {
#ifdef MORVANTA_GF16_VECTORS
    if (!gf16_path_available(path)) path = gf16_best_path();
    switch (path) {
    case Gf16Path::Scalar: break;
    case Gf16Path::Ssse3: sum_split_ssse3(factors, count, split, offset, dst, size, factors2, dst2); break;
    case Gf16Path::Avx2: sum_split_avx2(factors, count, split, offset, dst, size, factors2, dst2); break;
    case Gf16Path::Avx2Gfni: sum_split_avx2_gfni(factors, count, split, offset, dst, size, factors2, dst2); break;
    case Gf16Path::Avx512Gfni: sum_split_avx512_gfni(factors, count, split, offset, dst, size, factors2, dst2); break;
    }
#else
    (void)factors, (void)count, (void)split, (void)offset, (void)dst, (void)size, (void)path, (void)factors2,
        (void)dst2;
#endif
}

}  // namespace morvanta
