// The leftside picture from outside bytes: the splitter's loader of the two
// files, and the reader and blend that draw a package's picture. Input: the
// image's length (two bytes, little-endian), the image, then the mask.
#include <vector>

#include "fuzz/fuzz_support.h"
#include "picture/masked_blend.h"
#include "splitter/leftside_picture.h"

using namespace morvanta;

namespace {

void load_through_splitter(const fuzz::Bytes &image, const fuzz::Bytes &mask) {
    fuzz::MemoryFiles files({{"image.bmp", image}, {"mask.bmp", mask}});
    Host host = fuzz::answering_host();
    LeftsideFiles loaded;
    try {
        int code = load_leftside_picture(fuzz::MemoryFiles::path_of("image.bmp").c_str(),
                                         fuzz::MemoryFiles::path_of("mask.bmp").c_str(), &loaded, files.ops(), &host);
        if (code == 0 && (loaded.image != image || loaded.mask != mask)) fuzz::fail("a picture loaded other than it is");
    } catch (const fuzz::FatalEnd &) {
        fuzz::fail("a fatal end for files that read");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    size_t image_size = size_t(data[0] | data[1] << 8);
    if (image_size > size - 2) image_size = size - 2;
    // Copies of their own length, so that a read past either one shows.
    const fuzz::Bytes image(data + 2, data + 2 + image_size), mask(data + 2 + image_size, data + size);

    LeftsidePicture picture;
    if (open_leftside_picture(image.data(), uint32_t(image.size()), mask.data(), uint32_t(mask.size()), &picture)) {
        if (picture.width == 0 || picture.height == 0 || uint64_t(picture.width) * picture.height > (1u << 24))
            fuzz::fail("a picture size accepted that cannot be drawn");
        std::vector<uint8_t> pixels(size_t(picture.width) * picture.height * 4);
        blend_masked_pixels(picture.width, picture.height, leftside_pixel_source(&picture), Rgb{0xD4, 0xD0, 0xC8},
                            pixels.data());
    }

    load_through_splitter(image, mask);
    return 0;
}
