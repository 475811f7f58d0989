// How a chain target's input holds a package: a flags byte, the first volume,
// then for every further volume the separator, its file name ended by a zero
// byte, and its bytes. The seed generator writes the same form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

namespace morvanta {
namespace fuzz {

constexpr char kVolumeSeparator[] = "\xF3<MORVANTA-FUZZ-VOLUME>\xF3";
constexpr size_t kVolumeSeparatorLength = sizeof kVolumeSeparator - 1;
constexpr char kFirstVolumeName[] = "package - 01.exe";
constexpr size_t kMostVolumes = 24;

// The passwords the flags byte chooses among: none, the seeds' one, a wrong one.
inline const char *chain_password(uint8_t flags) {
    static const char *const passwords[] = {"", "Tr0ub4dor&3", "wrong", "\xA7 p\xE4ss"};
    return passwords[flags & 3];
}

inline std::vector<MemoryFile> split_chain(const uint8_t *data, size_t size) {
    std::vector<MemoryFile> volumes;
    const uint8_t *end = data + size;
    const uint8_t *start = data;
    std::string name = kFirstVolumeName;
    for (;;) {
        const uint8_t *next = end;
        for (const uint8_t *p = start; p + kVolumeSeparatorLength <= end; ++p)
            if (std::memcmp(p, kVolumeSeparator, kVolumeSeparatorLength) == 0) {
                next = p;
                break;
            }
        volumes.push_back({name, Bytes(start, next)});
        if (next == end || volumes.size() == kMostVolumes) break;
        const uint8_t *p = next + kVolumeSeparatorLength;
        const uint8_t *zero = static_cast<const uint8_t *>(std::memchr(p, 0, size_t(end - p)));
        if (!zero) break;
        name.assign(reinterpret_cast<const char *>(p), size_t(zero - p));
        start = zero + 1;
    }
    return volumes;
}

// The form back, for the seed generator.
inline Bytes join_chain(uint8_t flags, const std::vector<MemoryFile> &volumes) {
    Bytes out{flags};
    for (size_t i = 0; i < volumes.size(); ++i) {
        if (i) {
            out.insert(out.end(), kVolumeSeparator, kVolumeSeparator + kVolumeSeparatorLength);
            out.insert(out.end(), volumes[i].name.begin(), volumes[i].name.end());
            out.push_back(0);
        }
        out.insert(out.end(), volumes[i].bytes.begin(), volumes[i].bytes.end());
    }
    return out;
}

}  // namespace fuzz
}  // namespace morvanta
