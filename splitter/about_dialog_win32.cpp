// The About box (template 114): the logo, blended from bitmaps 112 and 113
// against the dialog face colour each time the box opens, the homepage and
// e-mail lines, the rights notice, and a button that opens the homepage.
#include <windows.h>

#include "picture/compose_masked_bitmap.h"
#include "platform/win32/dialogs.h"
#include "splitter/resource_ids.h"
#include "splitter/splitter_dialogs.h"
#include "splitter_homepage.h"

namespace morvanta {
namespace {

// The logo's two bitmaps, loaded as device-independent sections: 24-bit
// colours and 8-bit weights, bottom-up rows without padding (268 pixels wide).
struct Logo {
    const uint8_t *colours;
    const uint8_t *weights;
};

Rgb logo_colour(const void *context, uint32_t i) {
    const uint8_t *p = static_cast<const Logo *>(context)->colours + 3 * size_t(i);
    return {p[2], p[1], p[0]};  // stored blue, green, red
}
uint8_t logo_weight(const void *context, uint32_t i) { return static_cast<const Logo *>(context)->weights[i]; }

void show_logo(HWND dialog) {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
    HBITMAP picture = HBITMAP(LoadImageA(instance, MAKEINTRESOURCEA(IDB_LOGO), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    HBITMAP mask = HBITMAP(LoadImageA(instance, MAKEINTRESOURCEA(IDB_LOGO_MASK), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    DIBSECTION p = {}, m = {};
    // Both are built into the program; a mismatch would be a broken build, drawn as no logo.
    if (picture && mask && GetObjectA(picture, sizeof p, &p) == sizeof p && GetObjectA(mask, sizeof m, &m) == sizeof m &&
        p.dsBm.bmBitsPixel == 24 && m.dsBm.bmBitsPixel == 8 && p.dsBm.bmWidth == m.dsBm.bmWidth &&
        p.dsBm.bmHeight == m.dsBm.bmHeight && p.dsBm.bmWidth % 4 == 0) {
        Logo logo{static_cast<const uint8_t *>(p.dsBm.bmBits), static_cast<const uint8_t *>(m.dsBm.bmBits)};
        PixelSource source{&logo, logo_colour, logo_weight};
        compose_masked_bitmap(dialog, uint32_t(p.dsBm.bmWidth), uint32_t(p.dsBm.bmHeight), source,
                              GetDlgItem(dialog, IDC_LOGO), kSplitterPictureCaptions);
    }
    if (picture) DeleteObject(picture);
    if (mask) DeleteObject(mask);
}

// The picture control does not free its bitmap.
void free_logo(HWND dialog) {
    HGDIOBJ logo = HGDIOBJ(SendDlgItemMessageA(dialog, IDC_LOGO, STM_GETIMAGE, IMAGE_BITMAP, 0));
    if (logo) DeleteObject(logo);
}

}  // namespace

void run_about_box(HINSTANCE instance, HWND owner) {
    AboutBox box = {};
    box.template_id = IDD_ABOUT;
    box.ok_id = IDC_DIALOG_OK;
    box.homepage_id = IDC_HOMEPAGE;
    box.homepage = MORVANTA_HOMEPAGE_TEXT;
    box.open = show_logo;
    box.close = free_logo;
    show_about_box(instance, owner, box);
}

}  // namespace morvanta
