#include "recovery/region_sum.h"

#include <atomic>
#include <thread>
#include <vector>

namespace morvanta {
namespace {

// The sources' pieces together stay within the second-level cache, and one
// destination's piece in the first while every source adds its product to
// it: each destination byte is read and written once per call, not once per
// source.
constexpr size_t kSourcesInCache = 256 * 1024;
constexpr size_t kMaxPiece = 16 * 1024, kMinPiece = 2 * 1024;
// The bytes are handed out in stretches of at most this many, to whichever
// thread is free (the calling thread joins late when it has a side job), a
// few stretches per thread at the least.
constexpr size_t kMaxStretch = 64 * 1024;
// Less work than this is not worth a thread.
constexpr size_t kWorkPerThread = 4 * 1024 * 1024;

struct Job {
    const uint8_t *const *srcs;
    size_t sources, size, piece, stretch;
    const Gf16Factor *factors;
    uint8_t *const *dsts;
    size_t count;
    Gf16Path path;
    std::atomic<size_t> next{0};
};

void run(Job *job) {
    for (;;) {
        size_t start = job->next.fetch_add(job->stretch);
        if (start >= job->size) return;
        size_t end = job->size - start < job->stretch ? job->size : start + job->stretch;
        for (size_t at = start; at < end; at += job->piece) {
            size_t n = end - at < job->piece ? end - at : job->piece;
            for (size_t j = 0; j < job->count; ++j) {
                const Gf16Factor *f = job->factors + j * job->sources;
                for (size_t k = 0; k < job->sources; ++k)
                    gf16_mul_add(f[k], job->srcs[k] + at, job->dsts[j] + at, n, job->path);
            }
        }
    }
}

}  // namespace

void gf16_mul_add_sources(const uint8_t *const *srcs, size_t sources, size_t size, const Gf16Factor *factors,
                          uint8_t *const *dsts, size_t count, RegionSides side) {
    static const unsigned cores = std::thread::hardware_concurrency();
    Job job;
    job.srcs = srcs;
    job.sources = sources;
    job.size = size;
    size_t piece = sources ? kSourcesInCache / sources : kMaxPiece;
    piece = piece > kMaxPiece ? kMaxPiece : piece < kMinPiece ? kMinPiece : piece;
    job.piece = piece / 128 * 128;  // whole steps of the widest road
    job.factors = factors;
    job.dsts = dsts;
    job.count = count;
    job.path = gf16_best_path();
    size_t threads = cores > 1 ? cores : 1;
    if (threads > 8) threads = 8;
    while (threads > 1 && size * count * sources / threads < kWorkPerThread) --threads;
    size_t stretch = (size / (4 * threads) + 127) / 128 * 128;
    job.stretch = stretch > kMaxStretch ? kMaxStretch : stretch < kMinPiece ? kMinPiece : stretch;
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(run, &job);
        } catch (...) {
            break;  // no thread to be had: the others do its share
        }
    }
    if (side.run) side.run(side.context);
    run(&job);
    for (std::thread &h : helpers) h.join();
}

void gf16_mul_add_many(const uint8_t *src, size_t size, const Gf16Factor *factors, uint8_t *const *dsts, size_t count) {
    gf16_mul_add_sources(&src, 1, size, factors, dsts, count);
}

}  // namespace morvanta
