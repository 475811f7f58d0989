// The keyed byte scrambler and its inverse. The name key hides the header's
// texts and pictures; the user's password scrambles the data chunks.
#pragma once

#include <cstdint>

namespace morvanta {

// A key is a byte string; its terminating zero is not part of it.
struct Key {
    const uint8_t *bytes;
    uint32_t length;
};

Key make_key(const char *text);  // the key of a zero-terminated text; null gives the empty key
Key name_key();

// The key-sum byte: the key's bytes summed as signed 8-bit values, modulo M, low 8 bits.
uint8_t key_sum_byte(Key key);

// Both rewrite count bytes in place; unscramble(scramble(X)) == X for every key.
void scramble(Key key, uint8_t *data, uint32_t count);
void unscramble(Key key, uint8_t *data, uint32_t count);

// The same, a piece of a longer run at a time, so that each piece can be
// handled while it is still in the cache: position is the piece's offset in
// the run, previous the scrambled byte just before it (ignored at position 0).
// Pieces in order give the bytes of one call over the whole run.
void scramble_part(Key key, uint8_t *data, uint32_t count, uint32_t position, uint8_t previous);
void unscramble_part(Key key, uint8_t *data, uint32_t count, uint32_t position, uint8_t previous);
// unscramble_part from the bytes at from into to (count bytes each, apart):
// a piece unscrambled where it lies, copied on the way.
void unscramble_part_to(Key key, const uint8_t *from, uint8_t *to, uint32_t count, uint32_t position,
                        uint8_t previous);

// The forms the work is done in, narrowest first; each gives the same bytes.
enum class ScrambleForm { Plain, Ssse3, Avx2 };
// Whether the form may be used: the processor has it and no limit forbids it.
bool scramble_form_available(ScrambleForm form);
// For tests: the widest form used from now on (the widest by default).
void limit_scramble_form(ScrambleForm widest);

}  // namespace morvanta
