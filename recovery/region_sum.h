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

// How many sources of slot_size bytes a group holds: at most 32, in about
// group_bytes, with at most 4096 prepared factors (each about 1 KiB) for its
// count destinations; at least one.
size_t sum_group_size(uint64_t slot_size, uint64_t count, uint64_t group_bytes);

// Sources summed into the same destinations a group at a time, so that each
// destination byte is read and written once per group rather than once per
// source. Two groups: the calling thread fills one (reads and hashes its
// sources) while the other is summed in the background.
class GroupSum {
public:
    GroupSum() = default;
    ~GroupSum();  // finishes
    GroupSum(const GroupSum &) = delete;
    GroupSum &operator=(const GroupSum &) = delete;
    // Room for two groups of up to group sources of slot_size bytes, each
    // summed into count destinations; false when the memory is not to be had.
    bool reserve(size_t group, size_t slot_size, size_t count);
    // A round of sums into dsts (count of them, size bytes each) from sources
    // stride bytes apart in the group (stride at most slot_size).
    void begin(uint8_t *const *dsts, size_t size, size_t stride);
    // Room for the next source of the group being filled (stride bytes).
    uint8_t *slot() { return fill().data + fill().filled * stride_; }
    // The source in slot() joins the group with its factors: factors[j]
    // multiplies it into destination j. True when the group is full.
    bool add(const uint16_t *factors);
    size_t filled() const { return groups_[filling_].filled; }
    const uint8_t *source(size_t k) const { return groups_[filling_].data + k * stride_; }
    // The group being filled goes to the background once the one before it
    // is summed (this thread helping), and the other group is filled next.
    void flush();
    // Every source added so far summed into the destinations.
    void finish();

private:
    struct Group {
        std::unique_ptr<uint8_t, void (*)(void *)> memory{nullptr, nullptr};
        uint8_t *data = nullptr;
        size_t filled = 0;
        std::vector<uint16_t> values;  // the factors as given, count a source
        std::vector<const uint8_t *> sources;
        std::vector<Gf16Factor> factors;  // prepared, factors[j * filled + k]
    };
    Group &fill() { return groups_[filling_]; }
    Group groups_[2];
    size_t filling_ = 0, group_ = 0, count_ = 0, size_ = 0, stride_ = 0;
    std::vector<uint8_t *> dsts_;
    RegionSum summing_;  // the last group given to the background; ended before the groups
};

}  // namespace morvanta
