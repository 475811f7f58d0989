#include "package/crc16.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvanta {
namespace {

TEST(Crc16, KnownValues) {
    const uint8_t abc[] = {'a', 'b', 'c'};
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(crc16(0, abc, 0), 0);
    EXPECT_EQ(crc16(0x1234, abc, 0), 0x1234);
    EXPECT_EQ(crc16(0, abc, 3), 0x9DD6);
    EXPECT_EQ(crc16(0, check, 9), 0x31C3);
}

// The definition itself, one bit at a time.
uint16_t crc16_by_bits(uint16_t r, const uint8_t *data, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        r = static_cast<uint16_t>(r ^ (data[i] << 8));
        for (int bit = 0; bit < 8; ++bit) r = static_cast<uint16_t>((r & 0x8000) ? (r << 1) ^ 0x1021 : (r << 1));
    }
    return r;
}

// Long blocks take a faster road than short ones; every length, start
// offset and starting register must come out as the definition says.
TEST(Crc16, EveryLengthOffsetAndStartAgreesWithTheDefinition) {
    std::vector<uint8_t> data(1 << 20);
    uint32_t state = 12345;
    for (auto &b : data) state = state * 1103515245u + 12345, b = uint8_t(state >> 16);
    for (uint32_t offset : {0u, 1u, 7u}) {
        for (uint32_t length = 0; length <= 700; ++length) {
            for (uint16_t initial : {uint16_t(0), uint16_t(0xFFFF), uint16_t(0x8005)}) {
                ASSERT_EQ(crc16(initial, data.data() + offset, length),
                          crc16_by_bits(initial, data.data() + offset, length))
                    << "offset " << offset << " length " << length << " initial " << initial;
            }
        }
    }
    EXPECT_EQ(crc16(0x1D0F, data.data() + 3, uint32_t(data.size() - 3)),
              crc16_by_bits(0x1D0F, data.data() + 3, data.size() - 3));
    // Split anywhere, the second part continues from the first's register.
    uint16_t first = crc16(0, data.data(), 100003);
    EXPECT_EQ(crc16(first, data.data() + 100003, 500000), crc16(0, data.data(), 600003));
}

}  // namespace
}  // namespace morvanta
