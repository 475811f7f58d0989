/*
 * Checks 16-bit field arithmetic from the bottom up, since the later tests lean on the earlier
 * ones. Single-word multiplication is held to algebraic laws first, then serves as the reference
 * for multiplying whole regions on each road the processor offers. The scalar road, compared there
 * too, becomes the reference for summing many sources into many destinations in one call. The last
 * tests turn to the exponents behind the input constants and to matrix inversion, which is
 * verified by multiplying back.
 */
#include "recovery/gf16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "recovery/reed_solomon.h"
#include "recovery/region_sum.h"
#include "support/temp_folder.h"

namespace morvanta {
namespace {

TEST(Gf16, FieldLaws) {
    // 2 generates the whole group, x^16 = x^12 + x^3 + x + 1.
    EXPECT_EQ(gf16_exp2(16), 0x100B);
    // The field has 65535 nonzero elements, so the powers of 2 are back at 1 after that many
    // steps.
    EXPECT_EQ(gf16_exp2(65535), 1);
    // 0x8000 is x^15; one more doubling overflows to x^16 and must reduce to the same 0x100B.
    EXPECT_EQ(gf16_mul(0x8000, 2), 0x100B);
    // Both loops start at 1, so the division below never gets a zero divisor. The strides sample
    // 676 by 64 pairs, and the 32-bit counters can reach 65536, where 16-bit ones would wrap.
    for (uint32_t a = 1; a < 65536; a += 97) {
        for (uint32_t b = 1; b < 65536; b += 1031) {
            uint16_t p = gf16_mul(uint16_t(a), uint16_t(b));
            EXPECT_EQ(gf16_div(p, uint16_t(b)), a);
            // Distributive over XOR, the field's addition.
            EXPECT_EQ(gf16_mul(uint16_t(a), uint16_t(b ^ 0x1234)), p ^ gf16_mul(uint16_t(a), 0x1234));
        }
        EXPECT_EQ(gf16_pow(uint16_t(a), 3), gf16_mul(uint16_t(a), gf16_mul(uint16_t(a), uint16_t(a))));
    }
}

// Every road multiplies a region as word-by-word multiplication does, at any
// length and alignment: sizes below, at and past each road's step (32, 64
// and 128 bytes), with odd tails of words.
TEST(Gf16, RegionRoadsAgree) {
    const test::Bytes src = test::pattern(4096 + 64, 7), start = test::pattern(4096 + 64, 8);
    // v / 2 picks the value and the parity of v the tables: v = 4 and v = 5 both test 0x100B,
    // first with them, then without.
    for (uint32_t v = 0; v < 16; ++v) {
        // Each value with and without the scalar road's byte tables.
        const uint16_t values[] = {1, 2, 0x100B, 0xFFFF, 0x8001, 0x1234, 0x00FF, 0xFF00};
        uint16_t value = values[v / 2];
        Gf16Factor factor;
        gf16_prepare(value, &factor, v % 2 == 0);
        for (size_t size : {size_t(2), size_t(30), size_t(32), size_t(62), size_t(64), size_t(98), size_t(126), size_t(128), size_t(130), size_t(254), size_t(4096)}) {
            for (size_t offset : {size_t(0), size_t(1), size_t(3)}) {
                // Starts from patterned bytes, not zeros, so a road that overwrites the
                // destination instead of XORing into it fails.
                test::Bytes expected(start.begin() + offset, start.begin() + offset + size);
                for (size_t i = 0; i < size; i += 2) {
                    // Words are little-endian whatever the host: bytes 0x34, 0x12 make 0x1234.
                    uint16_t w = uint16_t(src[offset + i] | src[offset + i + 1] << 8);
                    uint16_t p = gf16_mul(value, w);
                    expected[i] ^= uint8_t(p);
                    expected[i + 1] ^= uint8_t(p >> 8);
                }
                for (Gf16Path path : {Gf16Path::Scalar, Gf16Path::Ssse3, Gf16Path::Avx2, Gf16Path::Avx2Gfni,
                                      Gf16Path::Avx512Gfni}) {
                    if (!gf16_path_available(path)) continue;
                    // A fresh copy for each road, because the multiplication accumulates into its
                    // destination.
                    test::Bytes dst(start.begin(), start.begin() + size + offset);
                    gf16_mul_add(factor, src.data() + offset, dst.data() + offset, size, path);
                    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), dst.begin() + offset))
                        << "road " << int(path) << " value " << value << " size " << size << " offset " << offset;
                }
            }
        }
    }
}

// Summing several sources into many destinations at once gives what
// multiplying each source into each destination one at a time gives, on
// every road, for sizes that share out among threads unevenly, pieces with
// odd tails, and odd and even counts of destinations (taken two at a time).
TEST(Gf16, SourcesSummedAtOnceAgreeWithOneByOne) {
    struct Case {
        size_t sources, count, size;
    } cases[] = {{1, 1, 2}, {1, 3, 1000}, {3, 2, 70002}, {5, 40, 33000}, {16, 7, 150002}, {40, 3, 9000}};
    for (const Case &c : cases) {
        std::vector<test::Bytes> srcs, expected, got;
        std::vector<const uint8_t *> src_ptrs;
        std::vector<uint8_t *> dst_ptrs;
        // One row of factors per destination: with 3 sources and 2 destinations, source 2 into
        // destination 1 is at 1 * 3 + 2 = 5.
        std::vector<Gf16Factor> factors(c.sources * c.count);
        for (size_t k = 0; k < c.sources; ++k) srcs.push_back(test::pattern(c.size, unsigned(10 + k)));
        for (size_t j = 0; j < c.count; ++j) expected.push_back(test::pattern(c.size, unsigned(100 + j)));
        got = expected;
        for (size_t j = 0; j < c.count; ++j) {
            dst_ptrs.push_back(got[j].data());
            for (size_t k = 0; k < c.sources; ++k) {
                Gf16Factor &f = factors[j * c.sources + k];
                // k * 13 stays below 977 and the largest exponent is 38156, under 65535, so no two
                // factors of a case are equal and a mixed-up index shows.
                gf16_prepare(uint16_t(gf16_exp2(uint32_t(j * 977 + k * 13 + 1))), &f);
                gf16_mul_add(f, srcs[k].data(), expected[j].data(), c.size, Gf16Path::Scalar);
            }
        }
        for (const test::Bytes &s : srcs) src_ptrs.push_back(s.data());
        const std::vector<test::Bytes> start = got;
        for (Gf16Path path : {Gf16Path::Scalar, Gf16Path::Ssse3, Gf16Path::Avx2, Gf16Path::Avx2Gfni,
                              Gf16Path::Avx512Gfni}) {
            if (!gf16_path_available(path)) continue;
            // Restores the contents in place, as dst_ptrs points into these buffers.
            for (size_t j = 0; j < c.count; ++j) std::copy(start[j].begin(), start[j].end(), got[j].begin());
            int side_runs = 0;
            RegionSides side;
            side.run = [](void *context) { ++*static_cast<int *>(context); };
            side.context = &side_runs;
            gf16_mul_add_sources(src_ptrs.data(), c.sources, c.size, factors.data(), dst_ptrs.data(), c.count, side,
                                 path);
            // The side job has to run exactly once per call, and be over when the call returns,
            // even for a single 2-byte region.
            EXPECT_EQ(side_runs, 1);
            for (size_t j = 0; j < c.count; ++j)
                EXPECT_TRUE(got[j] == expected[j]) << "road " << int(path) << ": " << c.sources << " sources, " << c.count
                                                   << " destinations, " << c.size << " bytes: destination " << j;
        }
    }
}

TEST(ReedSolomon, InputConstantsSkipMultiplesOf3_5_17_257) {
    std::vector<uint16_t> logs = input_slice_logs(kMaxInputSlices);
    ASSERT_EQ(logs.size(), kMaxInputSlices);
    // 65535 = 3 * 5 * 17 * 257, so a power of 2 has full order only if its exponent shares none of
    // these factors; 3, 5, 6, 9, 10, 12, 15, 17 and 18 drop out here.
    EXPECT_EQ(std::vector<uint16_t>(logs.begin(), logs.begin() + 10),
              (std::vector<uint16_t>{1, 2, 4, 7, 8, 11, 13, 14, 16, 19}));
    EXPECT_LT(logs.back(), 65535);
}

TEST(ReedSolomon, InvertedMatrixTimesMatrixIsIdentity) {
    const uint32_t n = 12;
    std::vector<uint16_t> logs = input_slice_logs(40), matrix(n * n);
    // Columns take the logs at 1, 4, ... 34, within the 40 requested; rows take exponents 5 to 16.
    for (uint32_t j = 0; j < n; ++j)
        for (uint32_t k = 0; k < n; ++k) matrix[j * n + k] = input_slice_power(logs[3 * k + 1], j + 5);
    // The inversion works in place, so the original is kept for the product below.
    std::vector<uint16_t> inverse = matrix;
    ASSERT_TRUE(gf16_invert_matrix(&inverse, n));
    for (uint32_t r = 0; r < n; ++r)
        for (uint32_t c = 0; c < n; ++c) {
            uint16_t sum = 0;
            for (uint32_t k = 0; k < n; ++k) sum ^= gf16_mul(inverse[r * n + k], matrix[k * n + c]);
            EXPECT_EQ(sum, r == c ? 1 : 0);
        }
    // Equal rows are linearly dependent, so no inverse exists and the call must report failure.
    std::vector<uint16_t> singular(n * n, 7);
    EXPECT_FALSE(gf16_invert_matrix(&singular, n));
}

}  // namespace
}  // namespace morvanta
