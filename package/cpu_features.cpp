#include "package/cpu_features.h"

#include <atomic>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <cpuid.h>
#endif

namespace morvanta {
namespace {

enum : int { kUnknown = -1, kSsse3 = 1, kPclmul = 2, kAvx2 = 4, kGfni = 8, kAvx512Gfni = 16, kAvx512 = 32 };

// Set once; threads that ask at the same time all find the same answer.
std::atomic<int> g_features{kUnknown};

int features() {
    int known = g_features.load(std::memory_order_relaxed);
    if (known != kUnknown) return known;
    int found = 0;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        if (ecx & bit_SSSE3) found |= kSsse3;
        if ((ecx & bit_SSSE3) && (ecx & bit_PCLMUL)) found |= kPclmul;
        // AVX2 needs the processor's flag and the system saving the YMM registers.
        // AVX-512 needs the opmask and the upper ZMM state saved as well.
        bool ymm_saved = false, zmm_saved = false;
        if ((ecx & bit_OSXSAVE) && (ecx & bit_AVX)) {
            unsigned lo = 0, hi = 0;
            __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
            ymm_saved = (lo & 6) == 6;
            zmm_saved = (lo & 0xE6) == 0xE6;
        }
        unsigned eax7 = 0, ebx7 = 0, ecx7 = 0, edx7 = 0;
        if (ymm_saved && __get_cpuid_count(7, 0, &eax7, &ebx7, &ecx7, &edx7) && (ebx7 & bit_AVX2)) {
            found |= kAvx2;
            const bool gfni = (ecx7 & (1u << 8)) != 0;
            if (gfni) found |= kGfni;
            // AVX-512 F (EBX bit 16), and BW (bit 30) for bytes and words.
            if (zmm_saved && (ebx7 & (1u << 16))) found |= kAvx512;
            if (gfni && zmm_saved && (ebx7 & (1u << 16)) && (ebx7 & (1u << 30))) found |= kAvx512Gfni;
        }
    }
#endif
    g_features.store(found, std::memory_order_relaxed);
    return found;
}

}  // namespace

bool cpu_has_ssse3() { return (features() & kSsse3) != 0; }
bool cpu_has_pclmul() { return (features() & kPclmul) != 0; }
bool cpu_has_avx2() { return (features() & kAvx2) != 0; }
bool cpu_has_gfni() { return (features() & kGfni) != 0; }
bool cpu_has_avx512() { return (features() & kAvx512) != 0; }
bool cpu_has_avx512_gfni() { return (features() & kAvx512Gfni) != 0; }

}  // namespace morvanta
