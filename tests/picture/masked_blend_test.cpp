/*
 * Blends an image over one background colour, using a second picture as the mask of weights. The
 * tests build small palette bitmaps in memory, open an image and mask as one LeftsidePicture, and
 * blend through the pixel source made from it. The opened picture still depends on the mask buffer
 * it was given, so that buffer has to outlive it. Opening is also the step that refuses sizes the
 * buffers cannot hold.
 */
#include "picture/masked_blend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace morvanta {
namespace {

TEST(MaskedBlend, ChannelsBlendByWeightAndTruncate) {
    struct Case {
        uint8_t image, background, weight, expected;
    };
    const Case cases[] = {
        {17, 200, 255, 17},  // full weight: the image colour unchanged
        {17, 200, 0, 200},   // no weight: the background exactly
        {0, 255, 128, 127},
        {0, 255, 254, 0},    // 0.99999... truncates to 0, not 1
        {255, 0, 128, 128},
        {255, 0, 1, 1},
    };
    // The casts print numbers; a uint8_t would be streamed as a character.
    for (const Case &c : cases)
        EXPECT_EQ(blend_channel(c.image, c.background, c.weight), c.expected)
            << int(c.image) << " over " << int(c.background) << " at weight " << int(c.weight);
}

// A 64 x 64 picture as the splitter stores it: palette at 54, pixels at 1078.
std::vector<uint8_t> bmp(uint8_t fill_index, uint8_t entry_blue, uint8_t entry_green, uint8_t entry_red) {
    // 1078 bytes of header and palette plus 64 * 64 one-byte pixels make 5174, so the file ends
    // exactly at its last pixel. Header bytes not set below stay zero.
    std::vector<uint8_t> file(5174, 0);
    // Stores the low byte first whatever the host's order: 1078 is 0x436 and goes in as 36 04 00
    // 00.
    auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) file[at + i] = uint8_t(v >> (8 * i)); };
    put32(10, 1078);
    put32(18, 64);
    put32(22, 64);
    // A palette entry takes four bytes, so index 3 starts at 54 + 12 = 66.
    file[54 + 4 * fill_index] = entry_blue;
    file[54 + 4 * fill_index + 1] = entry_green;
    file[54 + 4 * fill_index + 2] = entry_red;
    std::memset(file.data() + 1078, fill_index, 4096);
    return file;
}

TEST(MaskedBlend, LeftsidePictureTakesColoursFromThePaletteAndWeightsFromTheMaskBlue) {
    std::vector<uint8_t> image = bmp(3, 10, 20, 30);
    // A mask entry that is not grey is weighted by its blue byte alone.
    std::vector<uint8_t> mask = bmp(9, 255, 0, 0);
    image[1078 + 5] = 4;  // pixel 5 uses another palette entry
    image[54 + 16] = 200, image[54 + 17] = 100, image[54 + 18] = 50;
    LeftsidePicture picture;
    ASSERT_TRUE(open_leftside_picture(image.data(), uint32_t(image.size()), mask.data(), uint32_t(mask.size()),
                                      &picture));
    EXPECT_EQ(picture.width, 64u);
    EXPECT_EQ(picture.height, 64u);
    // The 0xEE fill makes an unwritten byte show up, also in the fourth byte of a pixel, which
    // must come out as 0.
    std::vector<uint8_t> out(64 * 64 * 4, 0xEE);
    blend_masked_pixels(64, 64, leftside_pixel_source(&picture), Rgb{1, 2, 3}, out.data());
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4), (std::vector<uint8_t>{10, 20, 30, 0}));
    // At four output bytes a pixel, pixel 5 lies at 20 to 23. It is found there only if rows come
    // out in the order they are stored.
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 20, out.begin() + 24), (std::vector<uint8_t>{200, 100, 50, 0}));

    // With a zero weight the background shows through.
    mask[54 + 36] = 0;
    // The picture is not opened again: the changed mask entry counts because the blend reads the
    // caller's buffer. Rgb{1, 2, 3} comes out as 3, 2, 1, blue first.
    blend_masked_pixels(64, 64, leftside_pixel_source(&picture), Rgb{1, 2, 3}, out.data());
    EXPECT_EQ(std::vector<uint8_t>(out.end() - 4, out.end()), (std::vector<uint8_t>{3, 2, 1, 0}));
}

TEST(MaskedBlend, PicturesWhoseSizesRunPastTheirFilesAreNotDrawn) {
    std::vector<uint8_t> good = bmp(0, 0, 0, 0);
    LeftsidePicture picture;
    struct Case {
        const char *what;
        size_t at;
        uint32_t value;
    };
    // Each case spoils one image field while the mask stays good. Offset 5000 is inside the file,
    // but 5000 + 4096 passes 5174; width 65 needs at least 65 * 64 = 4160 bytes where 4096 remain.
    const Case cases[] = {
        {"pixel data offset past the end", 10, 5000},
        {"a width of 65", 18, 65},
        {"a negative height", 22, 0xFFFFFFC0u},
        {"a width of 0", 18, 0},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> image = good;
        for (int i = 0; i < 4; ++i) image[c.at + i] = uint8_t(c.value >> (8 * i));
        EXPECT_FALSE(open_leftside_picture(image.data(), uint32_t(image.size()), good.data(), uint32_t(good.size()),
                                           &picture))
            << c.what;
    }
    // A mask too short for the image's pixels.
    EXPECT_FALSE(open_leftside_picture(good.data(), uint32_t(good.size()), good.data(), 5173, &picture));
    // Twenty bytes end inside the width field at 18, so the length must be checked before the
    // header is used.
    EXPECT_FALSE(open_leftside_picture(good.data(), 20, good.data(), uint32_t(good.size()), &picture));
}

}  // namespace
}  // namespace morvanta
