// The Reed-Solomon code of PAR 2.0: recovery slice e is the sum over the
// input slices i of c_i^e * slice_i, where c_i = 2^n_i and n_i is the i-th
// number (from 1) that is no multiple of 3, 5, 17 or 257. That keeps every
// c_i a generator of the multiplicative group.
#pragma once

#include <cstdint>
#include <vector>

namespace morvanta {

constexpr uint32_t kMaxInputSlices = 32768;      // as many n_i as there are below 65535
constexpr uint32_t kMaxRecoveryExponent = 65534;  // exponents 0 to this

// n_i for input slices 0 .. count-1 (count at most kMaxInputSlices); c_i^e
// is then gf16_exp2(n_i * e).
std::vector<uint16_t> input_slice_logs(uint32_t count);
// c_i^e.
uint16_t input_slice_power(uint16_t log, uint32_t exponent);

// Inverts the n x n matrix held row by row in *matrix. False (the matrix
// unchanged) when it is singular.
bool gf16_invert_matrix(std::vector<uint16_t> *matrix, uint32_t n);

}  // namespace morvanta
