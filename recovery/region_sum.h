// Many products of one source region at once: dst[j] ^= factor[j] * src for
// every j. The destinations are shared among the processor's cores.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recovery/gf16.h"

namespace morvanta {

void gf16_mul_add_many(const uint8_t *src, size_t size, const Gf16Factor *factors, uint8_t *const *dsts, size_t count);

}  // namespace morvanta
