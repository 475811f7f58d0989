// A mapped file cut short under a guarded job ends the job with false, not the
// process; a whole one reads through.
#ifndef _WIN32
#include "platform/bus_error_guard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file.h"
#include "tests/support/temp_folder.h"

namespace morvanta {
namespace test {
namespace {

// Carries the input and the result through the single void pointer that a guarded job receives.
struct Look {
    const uint8_t *bytes;
    uint32_t count;
    unsigned sum = 0;
};

void sum_bytes(void *context) {
    Look *look = static_cast<Look *>(context);
    for (uint32_t i = 0; i < look->count; ++i) look->sum += look->bytes[i];
}

TEST(BusErrorGuard, ACutShortMappingEndsTheJobNotTheProcess) {
    TempFolder folder;
    const std::string path = folder.file("mapped.bin");
    // Cutting three pages to one leaves two pages mapped with no file behind them, and touching
    // those raises the bus error.
    const uint32_t size = 3 * uint32_t(sysconf(_SC_PAGESIZE));
    // The temporary stream is closed at the end of this statement, so all the bytes are in the
    // file before it is mapped.
    std::ofstream(path, std::ios::binary) << std::string(size, '\x01');
    const FileOps &files = native_file_ops();
    // The whole round must come first: the resize that ends a round grows a cut file with zeros,
    // and the sum would then be size / 3.
    for (bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut short" : "whole");
        FileHandle file = files.open_read(path.c_str());
        ASSERT_NE(file, nullptr);
        FileView view;
        ASSERT_TRUE(files.map_view(file, 0, size, &view));
        if (cut) std::filesystem::resize_file(path, size / 3);
        Look look{view.bytes, size};
        EXPECT_EQ(run_guarded(sum_bytes, &look), !cut);
        if (!cut) {
            // Each byte is 1, so the sum equals the size only if every byte was read.
            EXPECT_EQ(look.sum, size);
        }
        files.unmap_view(&view);
        files.close(file);
        std::filesystem::resize_file(path, size);
    }
}

}  // namespace
}  // namespace test
}  // namespace morvanta
#endif
