/*
 * Turns a pixel source into a picture on a dialog control. The blend is done in plain memory
 * first, then copied into a bitmap that matches the screen, and the bitmap's handle is sent to the
 * control. A failed allocation or bitmap step goes through fail, which does not return, so the
 * code after each check can rely on its result.
 */
#include "picture/compose_masked_bitmap.h"

#include <cstdlib>

namespace morvanta {

const PictureCaptions kExtractorPictureCaptions = {
    "Morvanta Extractor11", "Morvanta Extractor",
    "Cannot create the bitmap!\nProbably the extractor is incompatible with your system!"};
const PictureCaptions kSplitterPictureCaptions = {
    "Morvanta", "Morvanta", "Cannot create the bitmap!\nProbably the program is incompatible with your system!"};

namespace {

[[noreturn]] void fail(HWND owner, const char *caption, const char *text) {
    MessageBoxA(owner, text, caption, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    ExitProcess(UINT(-1));
}

}  // namespace

void compose_masked_bitmap(HWND owner, uint32_t width, uint32_t height, const PixelSource &source, HWND control,
                           const PictureCaptions &captions) {
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    Rgb background{GetRValue(face), GetGValue(face), GetBValue(face)};
    // Widened to size_t before multiplying, so that the byte count is not cut to 32 bits in a
    // 64-bit build.
    uint8_t *pixels = static_cast<uint8_t *>(std::malloc(size_t(width) * height * 4));
    if (!pixels) fail(owner, captions.memory_caption, "Problems with memory!\nTry to restart your computer!");
    blend_masked_pixels(width, height, source, background, pixels);

    HDC screen = GetDC(owner);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, int(width), int(height));
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = LONG(width);
    info.bmiHeader.biHeight = LONG(height);  // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // SetDIBits returns the number of scan lines it copied, so zero means failure; it is not
    // called when there is no bitmap.
    bool ok = bitmap && SetDIBits(screen, bitmap, 0, height, pixels, &info, DIB_RGB_COLORS) != 0;
    ReleaseDC(owner, screen);
    std::free(pixels);
    if (!ok) fail(owner, captions.bitmap_caption, captions.bitmap_text);
    // The control keeps the bitmap for the window's life.
    SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
}

}  // namespace morvanta
