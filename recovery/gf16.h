// Arithmetic in GF(2^16) with the generator polynomial x^16 + x^12 + x^3 + x + 1
// (0x1100B), the field of PAR 2.0 recovery data. Words are 16-bit little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvanta {

uint16_t gf16_mul(uint16_t a, uint16_t b);
uint16_t gf16_div(uint16_t a, uint16_t b);  // b must not be 0
uint16_t gf16_pow(uint16_t base, uint32_t exponent);
uint16_t gf16_exp2(uint32_t exponent);  // 2 to the power exponent

// The roads to multiply a region; every one gives the same bytes.
enum class Gf16Path { Scalar, Ssse3, Avx2, Avx2Gfni, Avx512Gfni };

// The fastest road this processor offers; a road it lacks is taken as this one.
Gf16Path gf16_best_path();
bool gf16_path_available(Gf16Path path);

// A factor prepared for region multiplication: byte tables for the scalar
// road, nibble tables for the vector roads.
struct Gf16Factor {
    uint16_t value = 0;
    bool byte_tables = false;  // low and high are filled
    uint16_t low[256];   // value * b
    uint16_t high[256];  // value * (b << 8)
    alignas(32) uint8_t nibble[8][16];  // [2 * k + h]: byte h of value * (n << 4k)
    // Bit matrices for the GFNI roads, filled where they run: low byte to
    // product's low byte, high to low, low to high, high to high.
    uint64_t affine[4];
};
// The tables for the roads this processor runs (the byte tables only where
// no vector road does: they take longer to fill than a small region to multiply).
void gf16_prepare(uint16_t value, Gf16Factor *factor);
void gf16_prepare(uint16_t value, Gf16Factor *factor, bool byte_tables);

// dst ^= factor * src over size bytes (a multiple of 2), word by word.
void gf16_mul_add(const Gf16Factor &factor, const uint8_t *src, uint8_t *dst, size_t size, Gf16Path path);
inline void gf16_mul_add(const Gf16Factor &factor, const uint8_t *src, uint8_t *dst, size_t size) {
    gf16_mul_add(factor, src, dst, size, gf16_best_path());
}

// Many sources into one destination, for the vector roads: each source is
// put once into the road's split form (low and high bytes of its words
// gathered apart, a step of bytes at a time), and then any number of
// destinations take the sum of its products without gathering again.
// gf16_split_step is the road's step (0: the road has no split form, the
// scalar road); sizes are whole steps, the bytes past the last step are left.
size_t gf16_split_step(Gf16Path path);
void gf16_split(const uint8_t *src, uint8_t *out, size_t size, Gf16Path path);
// dst ^= sum over k < count of factors[k] * source k, where split[k] + offset
// is source k's split form of the destination's bytes; where factors2 is
// given, dst2 takes its sum with them in the same pass over the sources.
void gf16_sum_split(const Gf16Factor *factors, size_t count, const uint8_t *const *split, size_t offset,
                    uint8_t *dst, size_t size, Gf16Path path, const Gf16Factor *factors2 = nullptr,
                    uint8_t *dst2 = nullptr);

}  // namespace morvanta
