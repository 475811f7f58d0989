// CRC-16/XMODEM (polynomial 0x1021, initial 0, not reflected), table-driven.
#pragma once

#include <cstdint>

namespace morvanta {

// Feeds count bytes into a register that starts at initial and returns it.
uint16_t crc16(uint16_t initial, const uint8_t *data, uint32_t count);

}  // namespace morvanta
