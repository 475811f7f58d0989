#include "package/crc16.h"

namespace morvanta {
namespace {

// The most-significant-bit-first table of polynomial 0x1021, built at compile time.
struct Crc16Table {
    uint16_t entry[256];
    constexpr Crc16Table() : entry() {
        for (int i = 0; i < 256; ++i) {
            uint16_t r = static_cast<uint16_t>(i << 8);
            for (int bit = 0; bit < 8; ++bit)
                r = static_cast<uint16_t>((r & 0x8000) ? (r << 1) ^ 0x1021 : (r << 1));
            entry[i] = r;
        }
    }
};

constexpr Crc16Table kTable;
static_assert(kTable.entry[1] == 0x1021, "CRC-16 table entry 1");

}  // namespace

uint16_t crc16(uint16_t initial, const uint8_t *data, uint32_t count) {
    uint16_t r = initial;
    for (uint32_t i = 0; i < count; ++i)
        r = static_cast<uint16_t>(kTable.entry[((r >> 8) ^ data[i]) & 0xFF] ^ (r << 8));
    return r;
}

}  // namespace morvanta
