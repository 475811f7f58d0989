// CRC-16/XMODEM (polynomial 0x1021, initial 0, not reflected), table-driven.
#pragma once

#include <cstdint>

namespace morvanta {

// Feeds count bytes into a register that starts at initial and returns it.
uint16_t crc16(uint16_t initial, const uint8_t *data, uint32_t count);

// The register of A followed by B, from the register of A (first) and that
// of B alone (second, from 0) and B's length: so that parts checksummed
// apart, on two threads, join in order.
uint16_t crc16_combine(uint16_t first, uint16_t second, uint32_t second_length);

}  // namespace morvanta
