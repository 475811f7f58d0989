// Many products of source regions at once: dst[j] ^= sum over k of
// factor[j][k] * src[k] for every j. The bytes are shared among the
// processor's cores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "recovery/gf16.h"

namespace morvanta {

// One source: dst[j] ^= factors[j] * src.
void gf16_mul_add_many(const uint8_t *src, size_t size, const Gf16Factor *factors, uint8_t *const *dsts, size_t count);

// Several sources of size bytes each; factors[j * sources + k] multiplies
// source k into destination j. Where side is given, the calling thread runs
// it once first, beside the others' share of the sums, and then joins them
// (it must not touch the destinations).
struct RegionSides {
    void (*run)(void *context) = nullptr;
    void *context = nullptr;
};
void gf16_mul_add_sources(const uint8_t *const *srcs, size_t sources, size_t size, const Gf16Factor *factors,
                          uint8_t *const *dsts, size_t count, RegionSides side = RegionSides(),
                          Gf16Path path = gf16_best_path());

// The same sum in the background: the other cores start on it at start, and
// finish has the calling thread take its share of what is left and waits
// for the rest, so that the caller can read and hash the next sources in
// between. What start is handed stays untouched until finish returns.
class RegionSum {
public:
    RegionSum();
    ~RegionSum();  // finishes
    RegionSum(const RegionSum &) = delete;
    RegionSum &operator=(const RegionSum &) = delete;
    void start(const uint8_t *const *srcs, size_t sources, size_t size, const Gf16Factor *factors,
               uint8_t *const *dsts, size_t count, Gf16Path path = gf16_best_path());
    void finish();
    struct Job;

private:
    std::unique_ptr<Job> job_;
    std::vector<std::thread> helpers_;
    std::vector<uint8_t> scratch_;
    uint8_t *own_scratch_ = nullptr;
};

}  // namespace morvanta
