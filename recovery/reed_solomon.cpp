/*
 * Computes the logarithms and powers of the input slices' constants and inverts matrices over
 * GF(2^16). The logs that input_slice_logs returns are what input_slice_power expects, so a power
 * becomes a product of exponents. The inversion is Gauss-Jordan elimination on local copies, and
 * the functions share no state.
 */
#include "recovery/reed_solomon.h"

#include <utility>

#include "recovery/gf16.h"

namespace morvanta {

std::vector<uint16_t> input_slice_logs(uint32_t count) {
    std::vector<uint16_t> logs;
    logs.reserve(count);
    // Yields 1, 2, 4, 7, 8, 11 and so on; a count above 32768 gets a shorter vector.
    for (uint32_t n = 1; logs.size() < count && n < 65535; ++n)
        if (n % 3 && n % 5 && n % 17 && n % 257) logs.push_back(static_cast<uint16_t>(n));
    return logs;
}

uint16_t input_slice_power(uint16_t log, uint32_t exponent) {
    // Powers of 2 repeat every 65535 steps: log 4 with exponent 32768 gives 131072, which reduces
    // to 2.
    return gf16_exp2(uint32_t((uint64_t(log) * exponent) % 65535));
}

bool gf16_invert_matrix(std::vector<uint16_t> *matrix, uint32_t n) {
    std::vector<uint16_t> a = *matrix, inverse(size_t(n) * n, 0);
    for (uint32_t i = 0; i < n; ++i) inverse[size_t(i) * n + i] = 1;
    for (uint32_t col = 0; col < n; ++col) {
        // Rows above col already hold earlier pivots and must stay put.
        uint32_t pivot = col;
        while (pivot < n && a[size_t(pivot) * n + col] == 0) ++pivot;
        if (pivot == n) return false;
        if (pivot != col) {
            for (uint32_t k = 0; k < n; ++k) {
                std::swap(a[size_t(pivot) * n + k], a[size_t(col) * n + k]);
                std::swap(inverse[size_t(pivot) * n + k], inverse[size_t(col) * n + k]);
            }
        }
        uint16_t scale = gf16_div(1, a[size_t(col) * n + col]);
        for (uint32_t k = 0; k < n; ++k) {
            a[size_t(col) * n + k] = gf16_mul(a[size_t(col) * n + k], scale);
            inverse[size_t(col) * n + k] = gf16_mul(inverse[size_t(col) * n + k], scale);
        }
        for (uint32_t row = 0; row < n; ++row) {
            // Read before the loop below, which clears this element.
            uint16_t factor = a[size_t(row) * n + col];
            if (row == col || factor == 0) continue;
            for (uint32_t k = 0; k < n; ++k) {
                a[size_t(row) * n + k] ^= gf16_mul(factor, a[size_t(col) * n + k]);
                inverse[size_t(row) * n + k] ^= gf16_mul(factor, inverse[size_t(col) * n + k]);
            }
        }
    }
    *matrix = std::move(inverse);
    return true;
}

}  // namespace morvanta
