/*
 * Blends a picture over a background colour, one pixel at a time, through two callbacks that give
 * colour and weight. For stored BMP pairs, open_leftside_picture checks the sizes once and
 * leftside_pixel_source then wraps the result. The callbacks look up palette entries without any
 * checks of their own, so the open must have succeeded, and both files must stay in memory
 * unchanged while the blend runs.
 */
#include "picture/masked_blend.h"

#include <cstddef>

namespace morvanta {
namespace {

constexpr uint32_t kPaletteOffset = 54;
constexpr uint32_t kPaletteBytes = 256 * 4;

uint32_t read_le32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The pixel-data offset of a stored BMP, if the file holds `pixels` index
// bytes there and the whole palette.
bool pixel_data(const uint8_t *file, uint32_t size, uint64_t pixels, uint32_t *offset) {
    if (size < kPaletteOffset + kPaletteBytes) return false;
    *offset = read_le32(file + 10);
    // Added in 64 bits: an offset near 4 GiB would wrap in 32 bits and pass as small.
    return uint64_t(*offset) + pixels <= size;
}


}  // namespace

uint8_t blend_channel(uint8_t image, uint8_t background, uint8_t weight) {
    const double k = 1.0 / 255.0;
    // Image 200, background 100, weight 100: the factor is about 0.608, the value about 139.2, the
    // result 139.
    double factor = 1.0 - weight * k;
    double value = image + (double(background) - double(image)) * factor;
    return uint8_t(int(value));  // the conversion truncates toward zero
}

void blend_masked_pixels(uint32_t width, uint32_t height, const PixelSource &source, Rgb background,
                         uint8_t *out) {
    // Sizes that open_leftside_picture accepts give at most 4096 * 4096 = 16,777,216 pixels, well
    // within 32 bits.
    const uint32_t count = width * height;
    for (uint32_t i = 0; i < count; ++i) {
        Rgb c = source.colour(source.context, i);
        uint8_t w = source.weight(source.context, i);
        uint8_t *p = out + 4 * size_t(i);
        p[0] = blend_channel(c.blue, background.blue, w);
        p[1] = blend_channel(c.green, background.green, w);
        p[2] = blend_channel(c.red, background.red, w);
        p[3] = 0;
    }
}

bool open_leftside_picture(const uint8_t *image, uint32_t image_size, const uint8_t *mask, uint32_t mask_size,
                           LeftsidePicture *out) {
    // The height field ends at byte 26, so a shorter image cannot be asked for its size.
    if (!image || !mask || image_size < 26) return false;
    uint32_t width = read_le32(image + 18), height = read_le32(image + 22);
    // Stored sizes are signed in a BMP; a picture control shows a few hundred pixels at most.
    if (width == 0 || height == 0 || width > 4096 || height > 4096) return false;
    uint64_t pixels = uint64_t(width) * height;
    uint32_t image_offset = 0, mask_offset = 0;
    // The mask is held to the image's pixel count; its own width and height are not read.
    if (!pixel_data(image, image_size, pixels, &image_offset) || !pixel_data(mask, mask_size, pixels, &mask_offset))
        return false;
    *out = {image, image_size, mask, mask_size, width, height};
    return true;
}

namespace {

Rgb leftside_colour(const void *context, uint32_t i) {
    const LeftsidePicture *p = static_cast<const LeftsidePicture *>(context);
    // An index byte is at most 255, so the entry ends by byte 1078, the least size pixel_data lets
    // through.
    const uint8_t *entry = p->image + kPaletteOffset + 4 * uint32_t(p->image[read_le32(p->image + 10) + i]);
    return Rgb{entry[2], entry[1], entry[0]};
}

uint8_t leftside_weight(const void *context, uint32_t i) {
    const LeftsidePicture *p = static_cast<const LeftsidePicture *>(context);
    return p->mask[kPaletteOffset + 4 * uint32_t(p->mask[read_le32(p->mask + 10) + i])];
}

}  // namespace

PixelSource leftside_pixel_source(const LeftsidePicture *picture) {
    // Keeps the pointer, not a copy: picture must outlive the source.
    return PixelSource{picture, leftside_colour, leftside_weight};
}

}  // namespace morvanta
