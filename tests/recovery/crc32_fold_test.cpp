#include "recovery/crc32_fold.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "support/temp_folder.h"

namespace morvanta {
namespace {

// The folded CRC-32 is zlib's at every length around its steps (16-byte
// folds, the 64-byte fold of four lanes, the bytes left after them) and at
// any alignment.
TEST(Crc32Fold, AgreesWithZlib) {
    const test::Bytes data = test::pattern(5000, 11);
    for (size_t size : {0, 1, 15, 16, 17, 63, 64, 65, 79, 80, 127, 128, 129, 191, 192, 193, 1000, 4093}) {
        for (size_t offset : {0, 1, 7}) {
            EXPECT_EQ(crc32_of(data.data() + offset, size), uint32_t(crc32(0L, data.data() + offset, uInt(size))))
                << size << " bytes at " << offset;
        }
    }
}

}  // namespace
}  // namespace morvanta
