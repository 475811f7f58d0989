#include "recovery/region_sum.h"

#include <thread>
#include <vector>

namespace morvanta {
namespace {

// A piece of the source that stays in the first-level cache while every
// destination takes its product.
constexpr size_t kPiece = 16 * 1024;
// Less work than this is not worth a thread.
constexpr size_t kWorkPerThread = 4 * 1024 * 1024;

void run(const uint8_t *src, size_t size, const Gf16Factor *factors, uint8_t *const *dsts, size_t first, size_t last,
         Gf16Path path) {
    for (size_t at = 0; at < size; at += kPiece) {
        size_t n = size - at < kPiece ? size - at : kPiece;
        for (size_t j = first; j < last; ++j) gf16_mul_add(factors[j], src + at, dsts[j] + at, n, path);
    }
}

}  // namespace

void gf16_mul_add_many(const uint8_t *src, size_t size, const Gf16Factor *factors, uint8_t *const *dsts, size_t count) {
    static const unsigned cores = std::thread::hardware_concurrency();
    const Gf16Path path = gf16_best_path();
    size_t threads = cores > 1 ? cores : 1;
    if (threads > 8) threads = 8;
    if (threads > count) threads = count;
    while (threads > 1 && size * count / threads < kWorkPerThread) --threads;
    if (threads <= 1) {
        run(src, size, factors, dsts, 0, count, path);
        return;
    }
    std::vector<std::thread> helpers;
    size_t per = (count + threads - 1) / threads;
    for (size_t t = 1; t < threads; ++t) {
        size_t first = t * per, last = first + per < count ? first + per : count;
        if (first >= last) continue;
        try {
            helpers.emplace_back(run, src, size, factors, dsts, first, last, path);
        } catch (...) {
            run(src, size, factors, dsts, first, last, path);  // no thread to be had: done here
        }
    }
    run(src, size, factors, dsts, 0, per < count ? per : count, path);
    for (std::thread &h : helpers) h.join();
}

}  // namespace morvanta
