#include "package/crc16.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace morvanta
