// compose_masked_bitmap (Windows only): blends a picture with its mask against
// the button-face colour into a 32-bit bitmap and sets it into a picture
// control. Every failure shows its box and ends the process (exit code -1).
#pragma once

#include <windows.h>

#include "picture/masked_blend.h"

namespace morvanta {

// The boxes of the calling program.
struct PictureCaptions {
    const char *memory_caption;  // no memory for the working buffer
    const char *bitmap_caption;  // the bitmap cannot be created
    const char *bitmap_text;
};
extern const PictureCaptions kExtractorPictureCaptions;
extern const PictureCaptions kSplitterPictureCaptions;

void compose_masked_bitmap(HWND owner, uint32_t width, uint32_t height, const PixelSource &source, HWND control,
                           const PictureCaptions &captions);

}  // namespace morvanta
