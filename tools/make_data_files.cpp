// Writes the splitter's default data files into each folder named on the
// command line: the leftside picture (two stacked floppy disks) and its soft
// mask as 64 x 64 8-bit BMP files of 5174 bytes, and the two default custom
// stubs, small ZIP files with one stored README.TXT. Everything is computed
// here, so the files are the same on every build.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "package/constants.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kSide = 64;
constexpr uint32_t kBmpSize = 14 + 40 + 256 * 4 + kSide * kSide;  // 5174

void put_u16(Bytes *b, uint32_t v) {
    b->push_back(uint8_t(v));
    b->push_back(uint8_t(v >> 8));
}
void put_u32(Bytes *b, uint32_t v) {
    put_u16(b, v & 0xFFFF);
    put_u16(b, v >> 16);
}
void put_text(Bytes *b, const std::string &text) { b->insert(b->end(), text.begin(), text.end()); }

struct Rgb {
    double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// ---- the picture -----------------------------------------------------------

// A colour with coverage, premultiplied, so that layers stack with "over".
struct Paint {
    Rgb c{0, 0, 0};
    double a = 0;
    void over(Rgb colour, double alpha) {
        c = {colour.r * alpha + c.r * (1 - alpha), colour.g * alpha + c.g * (1 - alpha),
             colour.b * alpha + c.b * (1 - alpha)};
        a = alpha + a * (1 - alpha);
    }
};

bool in_rect(double x, double y, double x0, double y0, double x1, double y1) {
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}

// A 3.5" floppy disk with its top-left corner at (left, top), size s, body
// colour body; x and y in pixels, y downwards. Returns whether (x, y) is on the disk.
bool paint_disk(Paint *p, double x, double y, double left, double top, double s, Rgb body) {
    const double u = (x - left) / s, v = (y - top) / s;  // 0..1 across the disk
    if (u < 0 || u >= 1 || v < 0 || v >= 1) return false;
    // The chamfered top-right corner and slightly rounded other corners.
    if (u + (0.08 - v) > 1) return false;
    const double r = 0.04;
    auto outside_corner = [&](double cu, double cv) { return std::hypot(u - cu, v - cv) > r; };
    if ((u < r && v < r && outside_corner(r, r)) || (u < r && v > 1 - r && outside_corner(r, 1 - r)) ||
        (u > 1 - r && v > 1 - r && outside_corner(1 - r, 1 - r)))
        return false;

    const Rgb white{255, 255, 255}, black{0, 0, 0};
    // The body, lit from the top left; a thin darker rim.
    Rgb colour = mix(mix(body, white, 0.18), mix(body, black, 0.25), (u + v) / 2);
    const double rim = std::min({u, v, 1 - u, 1 - v, (0.92 - (u - v)) / std::sqrt(2.0)});
    if (rim < 0.025) colour = mix(body, black, 0.45);

    // The metal shutter with its window, at the top middle.
    if (in_rect(u, v, 0.26, 0.0, 0.74, 0.40)) {
        const Rgb metal = mix(Rgb{200, 205, 215}, Rgb{140, 145, 160}, (u - 0.26) / 0.48);
        colour = metal;
        if (in_rect(u, v, 0.50, 0.06, 0.64, 0.32)) colour = Rgb{55, 55, 70};
        if (u < 0.275 || u > 0.725 || v > 0.385) colour = Rgb{110, 115, 130};
    }
    // The label with a coloured band and lines to write on.
    if (in_rect(u, v, 0.12, 0.52, 0.88, 1.0)) {
        colour = Rgb{250, 247, 232};
        if (v < 0.60) colour = Rgb{230, 110, 45};
        for (double line : {0.70, 0.80, 0.90})
            if (v >= line && v < line + 0.025 && u > 0.18 && u < 0.82) colour = Rgb{150, 160, 190};
    }
    // The write-protect hole at the bottom left.
    if (in_rect(u, v, 0.03, 0.86, 0.09, 0.93)) colour = Rgb{30, 30, 40};

    p->over(colour, 1.0);
    return true;
}

// Renders the two disks with 4 x 4 samples a pixel: colour (not premultiplied)
// and coverage, plus the soft shadow they cast down and to the right.
void render_picture(Rgb colour[kSide][kSide], double alpha[kSide][kSide]) {
    const Rgb teal{25, 140, 135}, blue{35, 75, 170};
    const double back_left = 3, back_top = 3, front_left = 15, front_top = 15, size = 45;
    double shadow[kSide][kSide] = {};
    const int n = 4;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            Paint sum;
            double covered_shadow = 0;
            for (int sy = 0; sy < n; ++sy) {
                for (int sx = 0; sx < n; ++sx) {
                    const double px = x + (sx + 0.5) / n, py = y + (sy + 0.5) / n;
                    Paint p;
                    paint_disk(&p, px, py, back_left, back_top, size, teal);
                    paint_disk(&p, px, py, front_left, front_top, size, blue);
                    sum.c = {sum.c.r + p.c.r, sum.c.g + p.c.g, sum.c.b + p.c.b};
                    sum.a += p.a;
                    Paint s;
                    if (paint_disk(&s, px - 2.5, py - 2.5, back_left, back_top, size, teal) ||
                        paint_disk(&s, px - 2.5, py - 2.5, front_left, front_top, size, blue))
                        covered_shadow += 1;
                }
            }
            const double a = sum.a / (n * n);
            alpha[y][x] = a;
            colour[y][x] = a > 0 ? Rgb{sum.c.r / sum.a, sum.c.g / sum.a, sum.c.b / sum.a} : Rgb{0, 0, 0};
            shadow[y][x] = covered_shadow / (n * n);
        }
    }
    // Soften the shadow with two passes of a 3 x 3 box blur.
    for (int pass = 0; pass < 2; ++pass) {
        double blurred[kSide][kSide];
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                double total = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int yy = y + dy, xx = x + dx;
                        if (yy >= 0 && yy < kSide && xx >= 0 && xx < kSide) total += shadow[yy][xx];
                    }
                blurred[y][x] = total / 9;
            }
        std::memcpy(shadow, blurred, sizeof shadow);
    }
    // The disks over their shadow.
    const Rgb shade{40, 40, 55};
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double a = alpha[y][x], s = shadow[y][x] * 0.45 * (1 - a);
            const double total = a + s;
            if (total <= 0) continue;
            const Rgb c = colour[y][x];
            colour[y][x] = {(c.r * a + shade.r * s) / total, (c.g * a + shade.g * s) / total,
                            (c.b * a + shade.b * s) / total};
            alpha[y][x] = total;
        }
}

// The image's palette: a grey ramp and ramps through each colour the picture
// uses, from dark to light.
std::vector<Rgb> picture_palette() {
    std::vector<Rgb> palette;
    for (int i = 0; i < 64; ++i) palette.push_back(Rgb{i * 255.0 / 63, i * 255.0 / 63, i * 255.0 / 63});
    const Rgb bases[] = {{35, 75, 170}, {25, 140, 135}, {230, 110, 45}, {150, 160, 190}};
    for (const Rgb &base : bases)
        for (int i = 0; i < 48; ++i) {
            const double t = i / 47.0;  // 0: near black, 0.6: the base, 1: near white
            palette.push_back(t < 0.6 ? mix(Rgb{10, 10, 15}, base, t / 0.6) : mix(base, Rgb{250, 248, 240}, (t - 0.6) / 0.4));
        }
    return palette;
}

int nearest(const std::vector<Rgb> &palette, Rgb c) {
    int best = 0;
    double best_distance = 1e300;
    for (size_t i = 0; i < palette.size(); ++i) {
        const double dr = palette[i].r - c.r, dg = palette[i].g - c.g, db = palette[i].b - c.b;
        const double d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (d < best_distance) best_distance = d, best = int(i);
    }
    return best;
}

// A 64 x 64 8-bit BMP: file header, info header, 256 palette entries (blue,
// green, red, 0), then the rows bottom-up; index[y][x] has y downwards.
Bytes bmp_file(const std::vector<Rgb> &palette, const uint8_t index[kSide][kSide]) {
    Bytes b;
    put_text(&b, "BM");
    put_u32(&b, kBmpSize);
    put_u32(&b, 0);
    put_u32(&b, 14 + 40 + 1024);  // where the pixels start
    put_u32(&b, 40);
    put_u32(&b, kSide);
    put_u32(&b, kSide);
    put_u16(&b, 1);  // planes
    put_u16(&b, 8);  // bits a pixel
    put_u32(&b, 0);  // no compression
    put_u32(&b, kSide * kSide);
    put_u32(&b, 2835);  // 72 dots an inch
    put_u32(&b, 2835);
    put_u32(&b, 256);
    put_u32(&b, 0);
    for (int i = 0; i < 256; ++i) {
        const Rgb c = i < int(palette.size()) ? palette[i] : Rgb{0, 0, 0};
        b.push_back(uint8_t(std::lround(c.b)));
        b.push_back(uint8_t(std::lround(c.g)));
        b.push_back(uint8_t(std::lround(c.r)));
        b.push_back(0);
    }
    for (int y = kSide - 1; y >= 0; --y) b.insert(b.end(), index[y], index[y] + kSide);
    return b;
}

void make_pictures(Bytes *image, Bytes *mask) {
    static Rgb colour[kSide][kSide];
    static double alpha[kSide][kSide];
    render_picture(colour, alpha);

    const std::vector<Rgb> palette = picture_palette();
    uint8_t image_index[kSide][kSide], mask_index[kSide][kSide];
    const uint8_t face = uint8_t(nearest(palette, Rgb{212, 208, 200}));  // hidden by the mask anyway
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            image_index[y][x] = alpha[y][x] > 0 ? uint8_t(nearest(palette, colour[y][x])) : face;
            mask_index[y][x] = uint8_t(std::lround(std::min(1.0, alpha[y][x]) * 255));
        }
    *image = bmp_file(palette, image_index);

    std::vector<Rgb> grey;  // entry i is grey level i: the weight is the index
    for (int i = 0; i < 256; ++i) grey.push_back(Rgb{double(i), double(i), double(i)});
    *mask = bmp_file(grey, mask_index);
}

// ---- the custom stubs --------------------------------------------------------

// A ZIP file with one stored entry: local header, data, central directory, end
// record. The date is fixed (1 January 2000) so that the file never changes.
Bytes zip_with_one_file(const std::string &name, const std::string &text) {
    const uint32_t crc = uint32_t(crc32(0L, reinterpret_cast<const Bytef *>(text.data()), uInt(text.size())));
    const uint32_t size = uint32_t(text.size());
    const uint32_t dos_time = 0, dos_date = (20 << 9) | (1 << 5) | 1;
    Bytes z;
    put_u32(&z, 0x04034b50);
    put_u16(&z, 10);  // version needed: 1.0, stored
    put_u16(&z, 0);   // flags
    put_u16(&z, 0);   // method: stored
    put_u16(&z, dos_time);
    put_u16(&z, dos_date);
    put_u32(&z, crc);
    put_u32(&z, size);
    put_u32(&z, size);
    put_u16(&z, uint32_t(name.size()));
    put_u16(&z, 0);
    put_text(&z, name);
    put_text(&z, text);

    const uint32_t directory = uint32_t(z.size());
    put_u32(&z, 0x02014b50);
    put_u16(&z, 20);  // made by: MS-DOS, 2.0
    put_u16(&z, 10);
    put_u16(&z, 0);
    put_u16(&z, 0);
    put_u16(&z, dos_time);
    put_u16(&z, dos_date);
    put_u32(&z, crc);
    put_u32(&z, size);
    put_u32(&z, size);
    put_u16(&z, uint32_t(name.size()));
    put_u16(&z, 0);  // extra field
    put_u16(&z, 0);  // comment
    put_u16(&z, 0);  // disk
    put_u16(&z, 1);  // internal attributes: text
    put_u32(&z, 0x20);  // external attributes: archive
    put_u32(&z, 0);     // offset of the local header
    put_text(&z, name);
    const uint32_t directory_size = uint32_t(z.size()) - directory;

    put_u32(&z, 0x06054b50);
    put_u16(&z, 0);
    put_u16(&z, 0);
    put_u16(&z, 1);
    put_u16(&z, 1);
    put_u32(&z, directory_size);
    put_u32(&z, directory);
    put_u16(&z, 0);
    return z;
}

std::string crlf(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

const char kFirstReadme[] =
    "This file is the first volume of a package made with Morvanta.\n"
    "\n"
    "Morvanta cuts a large file into volumes that fit on floppy disks and other\n"
    "small media. This volume is dressed as a ZIP file; what you see in it is only\n"
    "this note. The package data follows it in the same file.\n"
    "\n"
    "To put the original file back together:\n"
    "\n"
    "1. Copy all volumes of the package into one folder, under the names they\n"
    "   were made with.\n"
    "2. Start Quorin, choose this file as the first volume and weld the package\n"
    "   into an output file of your choice.\n"
    "\n"
    "If the package was made with a password, Quorin asks for it.\n";

const char kNextReadme[] =
    "This file is a volume of a package made with Morvanta, but not its first.\n"
    "\n"
    "Morvanta cuts a large file into volumes that fit on floppy disks and other\n"
    "small media. This volume is dressed as a ZIP file; what you see in it is only\n"
    "this note. The package data follows it in the same file.\n"
    "\n"
    "To put the original file back together, copy all volumes of the package into\n"
    "one folder, under the names they were made with. Then run the first volume\n"
    "when it is a program (a file ending in .exe), or start Quorin and choose the\n"
    "first volume there. The volumes after the first are found by themselves.\n";

bool holds_magic(const Bytes &b) {
    using morvanta::kMagicLength;
    char magic[kMagicLength];
    for (uint32_t i = 0; i < kMagicLength; ++i) magic[i] = morvanta::kSpacedMagic[2 * i];
    return std::search(b.begin(), b.end(), magic, magic + kMagicLength) != b.end();
}

bool write_file(const std::string &path, const Bytes &bytes) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_data_files FOLDER...\n");
        return 2;
    }
    Bytes image, mask;
    make_pictures(&image, &mask);
    const struct {
        const char *name;
        Bytes bytes;
    } files[] = {
        {"default_leftside_bitmap.bmp", image},
        {"default_leftside_mask.bmp", mask},
        {"default_first_custom_stub.zip", zip_with_one_file("README.TXT", crlf(kFirstReadme))},
        {"default_next_custom_stub.zip", zip_with_one_file("README.TXT", crlf(kNextReadme))},
    };
    for (const auto &file : files) {
        if (holds_magic(file.bytes)) {
            std::fprintf(stderr, "make_data_files: %s would hold the data-block magic\n", file.name);
            return 1;
        }
    }
    if (image.size() != kBmpSize || mask.size() != kBmpSize) {
        std::fprintf(stderr, "make_data_files: a picture file is not %u bytes\n", unsigned(kBmpSize));
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        for (const auto &file : files) {
            const std::string path = std::string(argv[i]) + "/" + file.name;
            if (!write_file(path, file.bytes)) {
                std::fprintf(stderr, "make_data_files: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
