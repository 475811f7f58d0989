/*
 * Computes MD5 digests, for one message or for many at once. A hash holds its chaining state, a
 * byte count and a buffer for a partial block; the count modulo 64 tells how much of the buffer is
 * in use. Whole blocks are hashed straight from the caller's memory, and the calls that feed
 * several hashes first bring each one to a block boundary, then run blocks of different hashes
 * together, then hand the leftovers to the plain update. The vector code is chosen at run time by
 * what the processor offers. Finishing pads the message, gives the digest and resets the object.
 */
#include "recovery/md5.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "package/cpu_features.h"

// The lanes rely on GCC's vector extensions compiled per target, as the
// field arithmetic's roads do; other builds hash one block after another.
#if defined(__GNUC__) && !defined(__clang__) && defined(__OPTIMIZE__) && (defined(__x86_64__) || defined(__i386__)) && \
    defined(__SSE2__)
#define MORVANTA_MD5_LANES 1
#endif

namespace morvanta {
namespace {

// The sine table and the rotations of RFC 1321, round by round.
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
// Row by round (step / 16), column by step % 4: step 17 is in row 1, column 1, and rotates by 9.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must be 1 to 31, since a shift by 32 is undefined; the rotations in kShift are all within
// that.
inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

Md5::Md5() { reset(); }

// The buffer needs no clearing: a length of 0 marks it as empty.
void Md5::reset() {
    state_[0] = 0x67452301;
    state_[1] = 0xefcdab89;
    state_[2] = 0x98badcfe;
    state_[3] = 0x10325476;
    length_ = 0;
}

namespace {

// The 64 steps of N independent messages side by side: one message's steps
// wait on each other, so the processor runs the other's in the gaps.
template <int N>
inline void blocks(uint32_t *const *states, const uint8_t *const *ps) {
    // Indexed by message first, so that the N sets of working variables stay independent.
    uint32_t x[N][16], a[N], b[N], c[N], d[N];
    for (int l = 0; l < N; ++l) {
        for (int i = 0; i < 16; ++i) {
            const uint8_t *p = ps[l] + 4 * i;
            // Put together byte by byte, so neither the alignment of the data nor the machine's
            // byte order matters.
            x[l][i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        }
        a[l] = states[l][0], b[l] = states[l][1], c[l] = states[l][2], d[l] = states[l][3];
    }
#pragma GCC unroll 64
    // i is a constant in each unrolled step, so the switch and the table lookups can be settled at
    // compile time.
    for (int i = 0; i < 64; ++i) {
        for (int l = 0; l < N; ++l) {
            uint32_t f;
            int g;
            switch (i >> 4) {
            case 0: f = d[l] ^ (b[l] & (c[l] ^ d[l])); g = i; break;
            // g picks the message word of the step: in this round step 16 takes word 1, step 17
            // word 6, step 18 word 11.
            case 1: f = c[l] ^ (d[l] & (b[l] ^ c[l])); g = (5 * i + 1) & 15; break;
            case 2: f = b[l] ^ c[l] ^ d[l]; g = (3 * i + 5) & 15; break;
            default: f = c[l] ^ (b[l] | ~d[l]); g = (7 * i) & 15; break;
            }
            uint32_t rotated = rotl(a[l] + f + kSine[i] + x[l][g], kShift[i >> 4][i & 3]);
            // The order matters: each variable takes its neighbour's old value before that
            // neighbour is overwritten, and b, used by the sum, changes last.
            a[l] = d[l];
            d[l] = c[l];
            c[l] = b[l];
            b[l] = b[l] + rotated;
        }
    }
    for (int l = 0; l < N; ++l) {
        // The working variables are added to the state, not stored over it: this chains a block to
        // those before it.
        states[l][0] += a[l];
        states[l][1] += b[l];
        states[l][2] += c[l];
        states[l][3] += d[l];
    }
}

#ifdef MORVANTA_MD5_LANES
#pragma GCC diagnostic ignored "-Wpsabi"  // the vectors never cross a call: all is inlined into each entry point

// Vectors of 4, 8 and 16 32-bit words, one word for each message.
typedef uint32_t Lanes4 __attribute__((vector_size(16)));
typedef uint32_t Lanes8 __attribute__((vector_size(32)));
typedef uint32_t Lanes16 __attribute__((vector_size(64)));

// blocks whole blocks of L messages at once, one a lane: the words of each
// block are gathered across the messages, and every step runs on all lanes.
template <class V, int L>
inline void lane_blocks(uint32_t *const *states, const uint8_t *const *ps, size_t blocks) {
    // Serves three times: for the states on the way in, for the message words of each block, and
    // for the states on the way out. Row w holds word w of all L messages, so one row is exactly
    // one vector; sizeof(V) must be 4 * L.
    alignas(64) uint32_t gathered[16][L];
    for (int w = 0; w < 4; ++w)
        for (int l = 0; l < L; ++l) gathered[w][l] = states[l][w];
    V a, b, c, d;
    std::memcpy(&a, gathered[0], sizeof a);
    std::memcpy(&b, gathered[1], sizeof b);
    std::memcpy(&c, gathered[2], sizeof c);
    std::memcpy(&d, gathered[3], sizeof d);
    // The states stay in the vectors from block to block and are spread back to the messages only
    // after the last one.
    for (size_t n = 0; n < blocks; ++n) {
        for (int l = 0; l < L; ++l) {
            const uint8_t *p = ps[l] + 64 * n;
            for (int i = 0; i < 16; ++i) std::memcpy(&gathered[i][l], p + 4 * i, 4);  // little-endian words
        }
        V x[16];
        for (int i = 0; i < 16; ++i) std::memcpy(&x[i], gathered[i], sizeof x[i]);
        V aa = a, bb = b, cc = c, dd = d;
#pragma GCC unroll 64
        for (int i = 0; i < 64; ++i) {
            V f;
            int g;
            switch (i >> 4) {
            case 0: f = dd ^ (bb & (cc ^ dd)); g = i; break;
            case 1: f = cc ^ (dd & (bb ^ cc)); g = (5 * i + 1) & 15; break;
            case 2: f = bb ^ cc ^ dd; g = (3 * i + 5) & 15; break;
            default: f = cc ^ (bb | ~dd); g = (7 * i) & 15; break;
            }
            const int shift = kShift[i >> 4][i & 3];
            // The single constant kSine[i] is added to every lane; additions wrap modulo 2^32 in
            // each lane, as MD5 needs.
            V sum = aa + f + kSine[i] + x[g];
            V rotated = (sum << shift) | (sum >> (32 - shift));
            aa = dd;
            dd = cc;
            cc = bb;
            bb = bb + rotated;
        }
        a += aa;
        b += bb;
        c += cc;
        d += dd;
    }
    std::memcpy(gathered[0], &a, sizeof a);
    std::memcpy(gathered[1], &b, sizeof b);
    std::memcpy(gathered[2], &c, sizeof c);
    std::memcpy(gathered[3], &d, sizeof d);
    for (int w = 0; w < 4; ++w)
        for (int l = 0; l < L; ++l) states[l][w] = gathered[w][l];
}

#ifdef __i386__
// 32-bit Windows threads may start with a stack aligned to 4 bytes only.
#define MORVANTA_LANES_TARGET(t) __attribute__((target(t), force_align_arg_pointer, noinline, flatten))
#else
// flatten pulls lane_blocks into the entry point, so that it is compiled for the entry point's
// target; noinline keeps those instructions out of callers that run on any processor. An entry
// point may be called only where the processor has its target.
#define MORVANTA_LANES_TARGET(t) __attribute__((target(t), noinline, flatten))
#endif
MORVANTA_LANES_TARGET("sse2") void lanes4(uint32_t *const *states, const uint8_t *const *ps, size_t blocks) {
    lane_blocks<Lanes4, 4>(states, ps, blocks);
}
MORVANTA_LANES_TARGET("avx2") void lanes8(uint32_t *const *states, const uint8_t *const *ps, size_t blocks) {
    lane_blocks<Lanes8, 8>(states, ps, blocks);
}
MORVANTA_LANES_TARGET("avx512f") void lanes16(uint32_t *const *states, const uint8_t *const *ps, size_t blocks) {
    lane_blocks<Lanes16, 16>(states, ps, blocks);
}
#endif

// The widest lane count that may run here, and the guard for the lane entry points: update_many
// calls none wider than this.
size_t most_lanes() {
#ifdef MORVANTA_MD5_LANES
    if (cpu_has_avx512()) return 16;
    if (cpu_has_avx2()) return 8;
    // Needs no check at run time: the lanes are built only where SSE2 is already assumed for the
    // whole program.
    return 4;
#else
    return 1;
#endif
}

}  // namespace

// A narrower count is available too: with AVX2 the answer is yes for 1, 4 and 8, and no for 16.
bool Md5::lanes_available(size_t lanes) {
    return (lanes == 1 || lanes == 4 || lanes == 8 || lanes == 16) && lanes <= most_lanes();
}

void Md5::update_many(Md5 *const *hashes, const uint8_t *const *data, const size_t *sizes, size_t count,
                      size_t lanes) {
    if (lanes == 0 || !lanes_available(lanes)) lanes = most_lanes();
    // at[k] is how many bytes of data[k] have been taken so far.
    std::vector<size_t> at(count);
    // A hash named twice takes its bytes in turn: each round takes a hash once.
    std::vector<size_t> waiting(count), round;
    for (size_t k = 0; k < count; ++k) waiting[k] = k;
    while (!waiting.empty()) {
        round.clear();
        std::vector<size_t> later;
        for (size_t k : waiting) {
            bool named = false;
            // Compares the objects, not the indexes. With hashes A, B, A the first round takes
            // entries 0 and 1, and entry 2 waits until A has had all of entry 0.
            for (size_t r : round) named = named || hashes[r] == hashes[k];
            (named ? later : round).push_back(k);
        }
        waiting.swap(later);
        // Up to a block boundary one by one, then whole blocks in the lanes
        // while two hashes at least have some, the rest one by one.
        std::vector<size_t> active;
        for (size_t k : round) {
            at[k] = hashes[k]->fill(data[k], sizes[k]);
            // Only a hash at a block boundary gets here: fill either completes the buffered block
            // or uses up the data, leaving nothing.
            if (sizes[k] - at[k] >= 64) active.push_back(k);
        }
#ifdef MORVANTA_MD5_LANES
        while (lanes > 1 && active.size() >= 2) {
            const size_t n = std::min(active.size(), lanes);
            // Becomes the smallest count of whole blocks among the n messages, so no lane reads
            // past its data. With 10, 2 and 2 blocks left, 2 are run; the first message then has 8
            // left and, being alone, goes to update.
            size_t blocks = SIZE_MAX;
            uint32_t spare[16][4];  // lanes without a message hash the first one's bytes here
            uint32_t *states[16];
            const uint8_t *ps[16];
            for (size_t l = 0; l < lanes; ++l) {
                const size_t k = active[l < n ? l : 0];
                states[l] = l < n ? hashes[k]->state_ : spare[l];
                ps[l] = data[k] + at[k];
                if (l < n) blocks = std::min(blocks, (sizes[k] - at[k]) / 64);
            }
            if (lanes == 16) lanes16(states, ps, blocks);
            else if (lanes == 8) lanes8(states, ps, blocks);
            else lanes4(states, ps, blocks);
            std::vector<size_t> still;
            for (size_t l = 0; l < active.size(); ++l) {
                const size_t k = active[l];
                if (l < n) {
                    at[k] += 64 * blocks;
                    hashes[k]->length_ += 64 * blocks;
                }
                // Messages that still have a whole block stay, including those beyond the first n,
                // which had no lane this time.
                if (sizes[k] - at[k] >= 64) still.push_back(k);
            }
            active.swap(still);
        }
#endif
        // Takes what the lanes left: a tail below 64 bytes, or all remaining blocks where no lanes
        // ran. It must come before the next round, which may feed the same hash again.
        for (size_t k : round) hashes[k]->update(data[k] + at[k], sizes[k] - at[k]);
    }
}

void Md5::block(const uint8_t *p) {
    uint32_t *state = state_;
    blocks<1>(&state, &p);
}

// The bytes up to the next block boundary into the buffer (a whole block
// there is hashed); the bytes taken.
size_t Md5::fill(const uint8_t *p, size_t size) {
    size_t used = size_t(length_ & 63);
    // At a boundary nothing is copied; the caller hashes whole blocks from its own memory.
    if (!used) return 0;
    size_t take = 64 - used < size ? 64 - used : size;
    std::memcpy(buffer_ + used, p, take);
    length_ += take;
    if (used + take == 64) block(buffer_);
    return take;
}

void Md5::update_both(Md5 &one, Md5 &other, const void *data, size_t size) {
    const uint8_t *p = static_cast<const uint8_t *>(data);
    // The two may stand at different offsets, and must be different objects. With 10 bytes
    // buffered in one, none in the other and 200 new bytes, at is {54, 0}; 2 blocks run side by
    // side, and update gets the last 18 and 72 bytes.
    size_t at[2] = {one.fill(p, size), other.fill(p, size)};
    Md5 *hash[2] = {&one, &other};
    size_t whole = std::min(size - at[0], size - at[1]) / 64;
    uint32_t *states[2] = {one.state_, other.state_};
    for (size_t n = 0; n < whole; ++n) {
        const uint8_t *ps[2] = {p + at[0], p + at[1]};
        blocks<2>(states, ps);
        at[0] += 64, at[1] += 64;
    }
    for (int h = 0; h < 2; ++h) {
        hash[h]->length_ += 64 * whole;
        hash[h]->update(p + at[h], size - at[h]);
    }
}

void Md5::update(const void *data, size_t size) {
    const uint8_t *p = static_cast<const uint8_t *>(data);
    size_t used = size_t(length_ & 63);
    // The count grows at once, so the old fill level has to be read before it.
    length_ += size;
    if (used) {
        size_t take = 64 - used < size ? 64 - used : size;
        std::memcpy(buffer_ + used, p, take);
        p += take;
        size -= take;
        if (used + take < 64) return;
        block(buffer_);
    }
    for (; size >= 64; p += 64, size -= 64) block(p);
    // The buffer is empty here, so the tail goes to its start.
    if (size) std::memcpy(buffer_, p, size);
}

Md5Digest Md5::finish() {
    // Taken before the padding, which update counts into length_ as well.
    uint64_t bits = length_ * 8;
    uint8_t pad[72] = {0x80};
    size_t used = size_t(length_ & 63);
    // Zeros after the 0x80 byte up to 8 bytes short of a block's end. With 3 bytes used that is 53
    // in all; with 60 the length no longer fits, so 60 bytes run into a further block. The most is
    // 64, at 56 used, which with the length fills pad's 72 bytes.
    size_t pad_size = used < 56 ? 56 - used : 120 - used;
    for (int i = 0; i < 8; ++i) pad[pad_size + i] = static_cast<uint8_t>(bits >> (8 * i));
    // Ends exactly on a block boundary, so the last block is hashed and state_ is final.
    update(pad, pad_size + 8);
    Md5Digest digest;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<uint8_t>(state_[i] >> (8 * j));
    reset();
    return digest;
}

Md5Digest md5(const void *data, size_t size) {
    Md5 hash;
    hash.update(data, size);
    return hash.finish();
}

}  // namespace morvanta
