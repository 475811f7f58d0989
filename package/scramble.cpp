#include "package/scramble.h"

#include <cstring>

#include "package/constants.h"
#include "package/cpu_features.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define MORVANTA_SCRAMBLE_SSSE3 1
#include <immintrin.h>
#endif

namespace morvanta {
namespace {

// Both passes of the scrambler fold into one stream: with
//   p[j] = K[j mod L] ^ K[(j - 1) mod L] ^ S ^ F ^ (j mod 256)   (no K[-1] term at j = 0)
// scramble makes out[j] = in[j] ^ p[j] ^ out[j - 1], a running XOR, and
// unscramble takes in[j] = out[j] ^ out[j - 1] ^ p[j]. The work goes in
// blocks of up to 1024 bytes; where the processor has SSSE3, sixteen bytes at
// a time, or 32 with AVX2. The code stays small: the stubs link it too.
constexpr uint32_t kBlock = 1024;  // with its key streams under a page of stack: no stack probe
constexpr uint32_t kShortKey = 256;

// out[i] = K[(first + i) mod L] for i < total: at most two copies from the
// key, then doubling, since the stream repeats every L bytes.
void repeat_key(Key key, uint32_t first, uint32_t total, uint8_t *out) {
    uint32_t filled = key.length - first < total ? key.length - first : total;
    std::memcpy(out, key.bytes + first, filled);
    uint32_t more = first < total - filled ? first : total - filled;
    std::memcpy(out + filled, key.bytes, more);  // now one whole period, or all asked for
    for (filled += more; filled < total; filled += more) {
        more = filled < total - filled ? filled : total - filled;
        std::memcpy(out + filled, out, more);
    }
}

// The key byte of every position of a block and of the one before it:
// ks[i] = K[(start - 1 + i) mod L] for i = 0 .. n, with 0 for position -1.
// A key of up to kShortKey bytes is laid out once and each block looks at it
// from its own offset; a longer one is copied for each block.
class KeyStream {
public:
    explicit KeyStream(Key key) : key_(key) {
        if (key.length == 0) std::memset(laid_out_, 0, sizeof laid_out_);
        else if (key.length <= kShortKey) repeat_key(key, 0, sizeof laid_out_, laid_out_);
    }

    const uint8_t *block(uint32_t start, uint32_t n) {
        const uint32_t first = key_.length == 0 ? 0 : uint32_t((uint64_t(start) + key_.length - 1) % key_.length);
        if (start != 0 && key_.length <= kShortKey) return laid_out_ + first;
        if (key_.length <= kShortKey) std::memcpy(own_, laid_out_ + first, n + 1);
        else repeat_key(key_, first, n + 1, own_);
        if (start == 0) own_[0] = 0;  // position 0 has no chained key byte
        return own_;
    }

private:
    Key key_;
    uint8_t laid_out_[kBlock + 1 + kShortKey];  // a short key repeated from byte 0, or zeros
    uint8_t own_[kBlock + 1];                   // the first block's stream, or a long key's
};

// position: the block's first position byte.
inline uint8_t pattern_byte(const uint8_t *ks, uint32_t i, uint8_t base, uint8_t position) {
    return static_cast<uint8_t>(ks[i + 1] ^ ks[i] ^ base ^ static_cast<uint8_t>(position + i));
}

#ifdef MORVANTA_SCRAMBLE_SSSE3

#ifdef __i386__
// 32-bit Windows threads may start with a stack aligned to 4 bytes only.
#define MORVANTA_VECTOR(isa) __attribute__((target(isa), force_align_arg_pointer, noinline))
#else
#define MORVANTA_VECTOR(isa) __attribute__((target(isa), noinline))
#endif

// 0, 1, ..., 255 twice: the position bytes of a block, sixteen or 32 at a
// time from any position byte.
struct PositionBytes {
    uint8_t byte[512];
    constexpr PositionBytes() : byte() {
        for (int i = 0; i < 512; ++i) byte[i] = static_cast<uint8_t>(i);
    }
};
constexpr PositionBytes kPositions;

// Sixteen bytes at a time; returns how many bytes of the block it did (a
// multiple of 16), and the byte that carries on in *carry: the last output
// byte (scramble) or the last scrambled input byte (unscramble).
MORVANTA_VECTOR("ssse3") uint32_t run_ssse3(bool forward, const uint8_t *from, uint8_t *to, uint32_t n,
                                           const uint8_t *ks, uint8_t base, uint8_t position, uint8_t *carry) {
    const __m128i base_v = _mm_set1_epi8(static_cast<char>(base));
    __m128i carried = _mm_set1_epi8(static_cast<char>(*carry));  // the carried byte in every lane
    uint32_t i = 0;
    for (; n - i >= 16; i += 16) {
        // The bytes may lie anywhere in memory (a mapped file): asked for ahead,
        // since the processor's own prefetching stops at each page.
        if ((i & 63) == 0) _mm_prefetch(reinterpret_cast<const char *>(from + i + 2048), _MM_HINT_T0);
        __m128i *at = reinterpret_cast<__m128i *>(to + i);
        __m128i p = _mm_xor_si128(
            _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(ks + i + 1)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i *>(ks + i))),
            _mm_xor_si128(base_v, _mm_loadu_si128(reinterpret_cast<const __m128i *>(kPositions.byte + ((position + i) & 0xFF)))));
        __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i));
        if (forward) {
            // The running XOR within the lane, then the byte before it.
            w = _mm_xor_si128(w, p);
            w = _mm_xor_si128(w, _mm_slli_si128(w, 1));
            w = _mm_xor_si128(w, _mm_slli_si128(w, 2));
            w = _mm_xor_si128(w, _mm_slli_si128(w, 4));
            w = _mm_xor_si128(w, _mm_slli_si128(w, 8));
            w = _mm_xor_si128(w, carried);
            _mm_storeu_si128(at, w);
        } else {
            // Each byte XOR the scrambled byte before it: the lane shifted by one, carried byte in front.
            _mm_storeu_si128(at, _mm_xor_si128(_mm_xor_si128(w, _mm_alignr_epi8(w, carried, 15)), p));
        }
        carried = _mm_shuffle_epi8(w, _mm_set1_epi8(15));
    }
    *carry = static_cast<uint8_t>(_mm_cvtsi128_si32(carried));
    return i;
}

// The same, 32 bytes at a time.
MORVANTA_VECTOR("avx2") uint32_t run_avx2(bool forward, const uint8_t *from, uint8_t *to, uint32_t n,
                                         const uint8_t *ks, uint8_t base, uint8_t position, uint8_t *carry) {
    const __m256i base_v = _mm256_set1_epi8(static_cast<char>(base));
    const __m256i last = _mm256_set1_epi8(15);
    // Scramble: the carried byte in every byte. Unscramble: the last input
    // vector, whose top byte comes before the next one (at first the carried byte).
    __m256i carried = _mm256_set1_epi8(static_cast<char>(*carry));
    uint32_t i = 0;
    for (; n - i >= 32; i += 32) {
        if ((i & 63) == 0) _mm_prefetch(reinterpret_cast<const char *>(from + i + 2048), _MM_HINT_T0);
        __m256i p = _mm256_xor_si256(
            _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(ks + i + 1)),
                             _mm256_loadu_si256(reinterpret_cast<const __m256i *>(ks + i))),
            _mm256_xor_si256(base_v,
                             _mm256_loadu_si256(reinterpret_cast<const __m256i *>(kPositions.byte + ((position + i) & 0xFF)))));
        __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + i));
        __m256i *at = reinterpret_cast<__m256i *>(to + i);
        if (forward) {
            // The running XOR within each lane; the low lane's last byte into
            // the high lane; then the byte before, which alone chains the steps.
            w = _mm256_xor_si256(w, p);
            w = _mm256_xor_si256(w, _mm256_slli_si256(w, 1));
            w = _mm256_xor_si256(w, _mm256_slli_si256(w, 2));
            w = _mm256_xor_si256(w, _mm256_slli_si256(w, 4));
            w = _mm256_xor_si256(w, _mm256_slli_si256(w, 8));
            const __m256i ends = _mm256_shuffle_epi8(w, last);  // each lane's last byte, in all of it
            w = _mm256_xor_si256(w, _mm256_permute2x128_si256(ends, ends, 0x08));
            _mm256_storeu_si256(at, _mm256_xor_si256(w, carried));
            const __m256i tops = _mm256_shuffle_epi8(w, last);
            carried = _mm256_xor_si256(carried, _mm256_permute2x128_si256(tops, tops, 0x11));
        } else {
            const __m256i before = _mm256_permute2x128_si256(carried, w, 0x21);  // top lane of the last, low lane of this
            _mm256_storeu_si256(at, _mm256_xor_si256(_mm256_xor_si256(w, _mm256_alignr_epi8(w, before, 15)), p));
            carried = w;
        }
    }
    *carry = static_cast<uint8_t>(_mm256_extract_epi8(carried, 31));
    return i;
}

#endif

ScrambleForm g_widest = ScrambleForm::Avx2;

// from and to are the same bytes, or do not overlap.
void run(bool forward, Key key, const uint8_t *from, uint8_t *to, uint32_t count, uint32_t position,
         uint8_t previous) {
    const uint8_t base = key_sum_byte(key) ^ kScrambleByte;
#ifdef MORVANTA_SCRAMBLE_SSSE3
    const bool avx2 = count >= 32 && scramble_form_available(ScrambleForm::Avx2);
    const bool ssse3 = count >= 16 && scramble_form_available(ScrambleForm::Ssse3);
#endif
    KeyStream stream(key);
    // The scrambled byte before: the output byte (scramble) or the input byte (unscramble).
    uint8_t carry = position == 0 ? 0 : previous;
    for (uint32_t done = 0; done < count; done += kBlock) {
        const uint32_t n = count - done < kBlock ? count - done : kBlock;
        const uint32_t start = position + done;
        const uint8_t *in = from + done;
        uint8_t *block = to + done;
        const uint8_t *ks = stream.block(start, n);
        const uint8_t start_byte = static_cast<uint8_t>(start);
        uint32_t i = 0;
#ifdef MORVANTA_SCRAMBLE_SSSE3
        if (avx2) i = run_avx2(forward, in, block, n, ks, base, start_byte, &carry);
        if (ssse3 && n - i >= 16)
            i += run_ssse3(forward, in + i, block + i, n - i, ks + i, base, static_cast<uint8_t>(start_byte + i), &carry);
#endif
        for (; i < n; ++i) {
            uint8_t byte = in[i];
            block[i] = static_cast<uint8_t>(byte ^ pattern_byte(ks, i, base, start_byte) ^ carry);
            carry = forward ? block[i] : byte;
        }
    }
}

}  // namespace

bool scramble_form_available(ScrambleForm form) {
    if (form > g_widest) return false;
    switch (form) {
    case ScrambleForm::Plain: return true;
#ifdef MORVANTA_SCRAMBLE_SSSE3
    case ScrambleForm::Ssse3: return cpu_has_ssse3();
    case ScrambleForm::Avx2: return cpu_has_avx2();
#endif
    default: return false;
    }
}

void limit_scramble_form(ScrambleForm widest) { g_widest = widest; }

Key make_key(const char *text) {
    if (!text) return Key{nullptr, 0};
    return Key{reinterpret_cast<const uint8_t *>(text), static_cast<uint32_t>(std::strlen(text))};
}

Key name_key() { return make_key(kNameKey); }

uint8_t key_sum_byte(Key key) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < key.length; ++i)
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(key.bytes[i])));
    return static_cast<uint8_t>(sum % kKeySumModulus);
}

void scramble(Key key, uint8_t *data, uint32_t count) { run(true, key, data, data, count, 0, 0); }

void unscramble(Key key, uint8_t *data, uint32_t count) { run(false, key, data, data, count, 0, 0); }

void scramble_part(Key key, uint8_t *data, uint32_t count, uint32_t position, uint8_t previous) {
    run(true, key, data, data, count, position, previous);
}

void unscramble_part(Key key, uint8_t *data, uint32_t count, uint32_t position, uint8_t previous) {
    run(false, key, data, data, count, position, previous);
}

void unscramble_part_to(Key key, const uint8_t *from, uint8_t *to, uint32_t count, uint32_t position,
                        uint8_t previous) {
    run(false, key, from, to, count, position, previous);
}

}  // namespace morvanta
