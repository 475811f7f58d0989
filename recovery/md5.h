// MD5 (RFC 1321), the hash PAR 2.0 files name files, slices and packets by.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace morvanta {

using Md5Digest = std::array<uint8_t, 16>;

class Md5 {
public:
    Md5();
    void update(const void *data, size_t size);
    Md5Digest finish();  // the digest; the object starts over after it
    // The same bytes into two hashes, their blocks hashed side by side
    // (nearly twice as fast as one after the other).
    static void update_both(Md5 &one, Md5 &other, const void *data, size_t size);
    // Many hashes, hash k fed sizes[k] bytes of its own from data[k] (a hash
    // named twice is fed in turn), side by side in the lanes of the
    // processor's vectors: 16 with AVX-512, 8 with AVX2, 4 with SSE2. The
    // blocks of one hash wait on each other; those of different hashes do
    // not. lanes: 0 the most this processor has, or 1, 4, 8 or 16 (a count
    // it lacks is taken as the most it has).
    static void update_many(Md5 *const *hashes, const uint8_t *const *data, const size_t *sizes, size_t count,
                            size_t lanes = 0);
    static bool lanes_available(size_t lanes);

private:
    void reset();
    void block(const uint8_t *p);
    size_t fill(const uint8_t *p, size_t size);
    uint32_t state_[4];
    uint64_t length_;  // bytes so far
    uint8_t buffer_[64];
};

Md5Digest md5(const void *data, size_t size);

}  // namespace morvanta
