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

// Parts checksummed apart join to the register of the whole, wherever the
// split falls: an empty part, a byte, a fold's width, most of the data.
TEST(Crc16, PartsCheckedApartJoinToTheWhole) {
    std::vector<uint8_t> data(4 * 1024 * 1024 + 77);
    uint32_t state = 777;
    for (auto &b : data) state = state * 1103515245u + 12345, b = uint8_t(state >> 16);
    const uint32_t size = uint32_t(data.size());
    const uint16_t whole = crc16(0, data.data(), size);
    for (uint32_t split : {0u, 1u, 63u, 64u, 65u, 4096u, size - 4 * 1024 * 1024, size - 1, size}) {
        const uint16_t first = crc16(0, data.data(), split);
        const uint16_t second = crc16(0, data.data() + split, size - split);
        EXPECT_EQ(crc16_combine(first, second, size - split), whole) << "split at " << split;
    }
    // Three parts join in order.
    const uint16_t a = crc16(0, data.data(), 1000), b = crc16(0, data.data() + 1000, 2000000),
                   c = crc16(0, data.data() + 2001000, size - 2001000);
    EXPECT_EQ(crc16_combine(crc16_combine(a, b, 2000000), c, size - 2001000), whole);
}

}  // namespace
}  // namespace morvanta
