// Draws the splitter's About-box logo: three volumes fanned out of one file
// beside the word MORVANTA, with a soft shadow. Writes the picture as a
// 268 x 50 BMP of 24 bits and its mask (how much of the picture covers the
// dialog face) as a 268 x 50 BMP of 8 bits with a grey palette. Runs on the
// build machine:
//   make_logo PICTURE.bmp MASK.bmp
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 268, kHeight = 50;
constexpr int kSamples = 4;  // per pixel and axis

struct Color {
    double r, g, b;
};

Color mix(Color x, Color y, double t) { return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t}; }

// The letters in 5 x 7 cells, one text row per cell row ('#' filled).
struct Glyph {
    char letter;
    const char *rows[7];
};
const Glyph kGlyphs[] = {
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'V', {"#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
};
const char kWord[] = "MORVANTA";
constexpr double kCell = 4.6, kWordLeft = 50, kWordTop = 9;

const Glyph *glyph_of(char letter) {
    for (const Glyph &g : kGlyphs)
        if (g.letter == letter) return &g;
    return nullptr;
}

// Whether (x, y) lies on a letter: a filled cell of its glyph.
bool on_word(double x, double y) {
    double u = (x - kWordLeft) / kCell, v = (y - kWordTop) / kCell;
    if (u < 0 || v < 0 || v >= 7) return false;
    int column = int(u), row = int(v);
    int letter = column / 6, cell = column % 6;
    if (letter >= int(sizeof kWord - 1) || cell == 5) return false;
    return glyph_of(kWord[letter])->rows[row][cell] == '#';
}

// Three volumes: rounded cards fanned out, back to front; the colour of the
// front-most card under (x, y), or false.
bool on_volumes(double x, double y, Color *colour) {
    const Color colours[] = {{0.16, 0.36, 0.70}, {0.12, 0.55, 0.62}, {0.95, 0.62, 0.16}};
    bool hit = false;
    for (int i = 0; i < 3; ++i) {
        double cx = 12 + i * 11, cy = 25, angle = (i - 1) * 0.3;
        double px = (x - cx) * std::cos(angle) + (y - cy) * std::sin(angle);
        double py = -(x - cx) * std::sin(angle) + (y - cy) * std::cos(angle);
        double qx = std::fabs(px) - 7, qy = std::fabs(py) - 12;
        double outside = std::hypot(std::fmax(qx + 2, 0), std::fmax(qy + 2, 0)) - 2;
        if (outside > 0) continue;
        hit = true;
        double shade = 0.82 + 0.18 * (py + 12) / 24;  // lighter towards the bottom
        *colour = {colours[i].r * shade, colours[i].g * shade, colours[i].b * shade};
        if (outside > -1.2) *colour = mix(*colour, {0.05, 0.08, 0.15}, 0.6);  // an edge line
        if (py < -8 && std::fabs(px) < 3.5) *colour = mix(*colour, {1, 1, 1}, 0.55);  // a label
    }
    return hit;
}

// The picture under one sample point, and how much it covers.
bool shape_at(double x, double y, Color *colour) {
    if (on_volumes(x, y, colour)) return true;
    if (on_word(x, y)) {
        double t = (x - kWordLeft) / (kCell * 48);  // blue to teal along the word
        *colour = mix({0.13, 0.27, 0.62}, {0.08, 0.55, 0.58}, t);
        return true;
    }
    return false;
}

void put16(std::vector<uint8_t> &b, unsigned v) {
    b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t> &b, uint32_t v) { put16(b, v & 0xFFFF), put16(b, v >> 16); }

std::vector<uint8_t> bmp_header(int bits, uint32_t palette_bytes, uint32_t pixel_bytes) {
    std::vector<uint8_t> b;
    uint32_t offset = 14 + 40 + palette_bytes;
    b.push_back('B'), b.push_back('M');
    put32(b, offset + pixel_bytes), put32(b, 0), put32(b, offset);
    put32(b, 40), put32(b, kWidth), put32(b, kHeight);  // bottom-up rows
    put16(b, 1), put16(b, unsigned(bits));
    put32(b, 0), put32(b, pixel_bytes), put32(b, 2835), put32(b, 2835);
    put32(b, bits == 8 ? 256 : 0), put32(b, 0);
    return b;
}

bool write_file(const char *path, const std::vector<uint8_t> &bytes) {
    FILE *out = std::fopen(path, "wb");
    bool ok = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (out && std::fclose(out) != 0) ok = false;
    if (!ok) std::fprintf(stderr, "make_logo: cannot write %s\n", path);
    return ok;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_logo PICTURE.bmp MASK.bmp\n");
        return 2;
    }
    static_assert(kWidth % 4 == 0, "rows of both bitmaps carry no padding");
    std::vector<uint8_t> picture = bmp_header(24, 0, kWidth * kHeight * 3);
    std::vector<uint8_t> mask = bmp_header(8, 1024, kWidth * kHeight);
    for (int i = 0; i < 256; ++i) mask.push_back(uint8_t(i)), mask.push_back(uint8_t(i)), mask.push_back(uint8_t(i)), mask.push_back(0);

    const Color shadow_colour = {0.25, 0.25, 0.28};
    for (int row = kHeight - 1; row >= 0; --row) {  // bottom-up
        for (int column = 0; column < kWidth; ++column) {
            Color sum = {0, 0, 0};
            double cover = 0, shadow = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    double x = column + (sx + 0.5) / kSamples, y = row + (sy + 0.5) / kSamples;
                    Color c;
                    if (shape_at(x, y, &c)) {
                        sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                        cover += 1;
                    } else if (shape_at(x - 1.5, y - 1.5, &c)) {
                        shadow += 1;
                    }
                }
            }
            const double n = kSamples * kSamples;
            double shadow_alpha = 0.35 * shadow / n;
            double alpha = cover / n + shadow_alpha;
            Color c = {sum.r / n + shadow_colour.r * shadow_alpha, sum.g / n + shadow_colour.g * shadow_alpha,
                       sum.b / n + shadow_colour.b * shadow_alpha};
            if (alpha > 0) c = {c.r / alpha, c.g / alpha, c.b / alpha};  // the colour where it covers
            auto byte = [](double v) { return uint8_t(std::lround(std::fmin(std::fmax(v, 0), 1) * 255)); };
            picture.push_back(byte(c.b)), picture.push_back(byte(c.g)), picture.push_back(byte(c.r));
            mask.push_back(byte(alpha));
        }
    }
    return write_file(argv[1], picture) && write_file(argv[2], mask) ? 0 : 1;
}
