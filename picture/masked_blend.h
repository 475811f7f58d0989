// The blend of a picture with an 8-bit mask against the button-face colour:
// the portable half of compose_masked_bitmap. Weight 255 shows the picture's
// colour, weight 0 the background, values between blend linearly.
#pragma once

#include <cstdint>

namespace morvanta {

struct Rgb {
    uint8_t red, green, blue;
};

// One channel: image + (background - image) * (1 - weight * K) in double
// precision, K being 1/255 as a double, truncated toward zero.
uint8_t blend_channel(uint8_t image, uint8_t background, uint8_t weight);

// Where the colour and the weight of pixel i come from.
struct PixelSource {
    const void *context;
    Rgb (*colour)(const void *context, uint32_t i);
    uint8_t (*weight)(const void *context, uint32_t i);
};

// Writes blue, green, red and a zero byte at 4 * i of out for every pixel
// (out holds width * height * 4 bytes).
void blend_masked_pixels(uint32_t width, uint32_t height, const PixelSource &source, Rgb background,
                         uint8_t *out);

// The leftside picture as stored in a package: a 256-colour image BMP and a
// grey mask BMP. The colour of pixel i is the image palette's entry (at offset
// 54) of image index byte i; its weight is the blue byte of the mask palette's
// entry of mask index byte i.
struct LeftsidePicture {
    const uint8_t *image;
    uint32_t image_size;
    const uint8_t *mask;
    uint32_t mask_size;
    uint32_t width, height;  // from the image's info header
};

// Reads the sizes and checks that both files hold their palette and every
// pixel the image's width and height ask for. False when they do not: such a
// picture is not drawn.
bool open_leftside_picture(const uint8_t *image, uint32_t image_size, const uint8_t *mask, uint32_t mask_size,
                           LeftsidePicture *out);
PixelSource leftside_pixel_source(const LeftsidePicture *picture);

}  // namespace morvanta
