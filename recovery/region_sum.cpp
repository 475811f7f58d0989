#include "recovery/region_sum.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace morvanta {

struct RegionSum::Job {
    const uint8_t *const *srcs;
    size_t sources, size, piece, stretch, step;
    const Gf16Factor *factors;
    uint8_t *const *dsts;
    size_t count;
    Gf16Path path;
    std::atomic<size_t> next{0};
};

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

// scratch: room for every source's piece in the road's split form.
void run(RegionSum::Job *job, uint8_t *scratch) {
    std::vector<const uint8_t *> split(job->sources);
    for (size_t k = 0; k < job->sources; ++k) split[k] = scratch + k * job->piece;
    for (;;) {
        size_t start = job->next.fetch_add(job->stretch);
        if (start >= job->size) return;
        size_t end = job->size - start < job->stretch ? job->size : start + job->stretch;
        for (size_t at = start; at < end; at += job->piece) {
            size_t n = end - at < job->piece ? end - at : job->piece;
            // Whole steps through the split form, the last bytes word by word.
            size_t whole = job->step ? n / job->step * job->step : 0;
            if (whole)
                for (size_t k = 0; k < job->sources; ++k)
                    gf16_split(job->srcs[k] + at, scratch + k * job->piece, whole, job->path);
            // Two destinations at a time, in one pass over the split sources.
            for (size_t j = 0; j < job->count; j += 2) {
                const size_t pair = j + 1 < job->count ? 2 : 1;
                const Gf16Factor *f = job->factors + j * job->sources;
                if (whole)
                    gf16_sum_split(f, job->sources, split.data(), 0, job->dsts[j] + at, whole, job->path,
                                   pair == 2 ? f + job->sources : nullptr, pair == 2 ? job->dsts[j + 1] + at : nullptr);
                if (whole < n)
                    for (size_t d = j; d < j + pair; ++d)
                        for (size_t k = 0; k < job->sources; ++k)
                            gf16_mul_add(job->factors[d * job->sources + k], job->srcs[k] + at + whole,
                                         job->dsts[d] + at + whole, n - whole, job->path);
            }
        }
    }
}

}  // namespace

RegionSum::RegionSum() = default;
RegionSum::~RegionSum() { finish(); }

void RegionSum::start(const uint8_t *const *srcs, size_t sources, size_t size, const Gf16Factor *factors,
                      uint8_t *const *dsts, size_t count, Gf16Path path) {
    finish();
    static const unsigned cores = std::thread::hardware_concurrency();
    job_.reset(new Job);
    Job &job = *job_;
    job.srcs = srcs;
    job.sources = sources;
    job.size = size;
    size_t piece = sources ? kSourcesInCache / sources : kMaxPiece;
    piece = piece > kMaxPiece ? kMaxPiece : piece < kMinPiece ? kMinPiece : piece;
    job.piece = piece / 128 * 128;  // whole steps of the widest road
    job.factors = factors;
    job.dsts = dsts;
    job.count = count;
    job.path = gf16_path_available(path) ? path : gf16_best_path();
    size_t threads = cores > 1 ? cores : 1;
    if (threads > 8) threads = 8;
    while (threads > 1 && size * count * sources / threads < kWorkPerThread) --threads;
    size_t stretch = (size / (4 * threads) + 127) / 128 * 128;
    job.stretch = stretch > kMaxStretch ? kMaxStretch : stretch < kMinPiece ? kMinPiece : stretch;
    job.step = gf16_split_step(job.path);
    // Each thread's split sources, aligned for the widest road.
    const size_t scratch_size = job.step ? sources * job.piece : 0;
    if (scratch_.size() < threads * scratch_size + 64) scratch_.resize(threads * scratch_size + 64);
    uint8_t *aligned = scratch_.data() + (64 - reinterpret_cast<uintptr_t>(scratch_.data()) % 64) % 64;
    own_scratch_ = aligned;
    for (size_t t = 1; t < threads; ++t) {
        try {
            helpers_.emplace_back(run, &job, aligned + t * scratch_size);
        } catch (...) {
            break;  // no thread to be had: the others do its share
        }
    }
}

void RegionSum::finish() {
    if (!job_) return;
    run(job_.get(), own_scratch_);
    for (std::thread &h : helpers_) h.join();
    helpers_.clear();
    job_.reset();
}

size_t sum_group_size(uint64_t slot_size, uint64_t count, uint64_t group_bytes) {
    constexpr uint64_t kMaxGroup = 32, kMaxGroupFactors = 4096;
    return size_t(std::max<uint64_t>(1, std::min({kMaxGroup, group_bytes / std::max<uint64_t>(1, slot_size),
                                                  kMaxGroupFactors / std::max<uint64_t>(1, count)})));
}

GroupSum::~GroupSum() { summing_.finish(); }

bool GroupSum::reserve(size_t group, size_t slot_size, size_t count) {
    finish();
    group_ = group;
    count_ = count;
    for (Group &g : groups_) {
        g.memory = std::unique_ptr<uint8_t, void (*)(void *)>(
            static_cast<uint8_t *>(std::calloc(std::max<size_t>(1, group * slot_size), 1)), std::free);
        g.data = g.memory.get();
        if (!g.data) return false;
        g.filled = 0;
        g.values.resize(group * count);
        g.factors.resize(group * count);
        g.sources.resize(group);
    }
    return true;
}

void GroupSum::begin(uint8_t *const *dsts, size_t size, size_t stride) {
    finish();
    dsts_.assign(dsts, dsts + count_);
    size_ = size;
    stride_ = stride;
}

bool GroupSum::add(const uint16_t *factors) {
    Group &g = fill();
    std::copy(factors, factors + count_, g.values.begin() + g.filled * count_);
    return ++g.filled == group_;
}

void GroupSum::flush() {
    Group &g = fill();
    const size_t n = g.filled;
    if (n == 0) return;
    for (size_t k = 0; k < n; ++k) {
        g.sources[k] = g.data + k * stride_;
        for (size_t j = 0; j < count_; ++j) gf16_prepare(g.values[k * count_ + j], &g.factors[j * n + k]);
    }
    summing_.finish();
    summing_.start(g.sources.data(), n, size_, g.factors.data(), dsts_.data(), count_);
    filling_ ^= 1;
    fill().filled = 0;
}

void GroupSum::finish() {
    flush();
    summing_.finish();
}

void gf16_mul_add_sources(const uint8_t *const *srcs, size_t sources, size_t size, const Gf16Factor *factors,
                          uint8_t *const *dsts, size_t count, RegionSides side, Gf16Path path) {
    RegionSum sum;
    sum.start(srcs, sources, size, factors, dsts, count, path);
    if (side.run) side.run(side.context);
    sum.finish();
}

void gf16_mul_add_many(const uint8_t *src, size_t size, const Gf16Factor *factors, uint8_t *const *dsts, size_t count) {
    gf16_mul_add_sources(&src, 1, size, factors, dsts, count);
}

}  // namespace morvanta
