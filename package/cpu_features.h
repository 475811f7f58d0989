// What the x86 processor offers beyond the baseline, for the faster roads of
// the checksum, the scrambler and the recovery arithmetic. Asked with CPUID once and remembered; needs
// nothing from the runtime, so that the stubs can link it too.
#pragma once

namespace morvanta {

bool cpu_has_ssse3();
bool cpu_has_pclmul();  // carry-less multiplication (with SSSE3)
bool cpu_has_avx2();    // 256-bit integer vectors, enabled by the operating system
bool cpu_has_gfni();    // Galois-field affine bytes, with AVX2 (256-bit forms)
bool cpu_has_avx512();  // 512-bit vectors of 32-bit words (AVX-512 F), enabled by the system
bool cpu_has_avx512_gfni();  // 512-bit byte and word vectors (AVX-512 BW) with GFNI, enabled by the system

}  // namespace morvanta
