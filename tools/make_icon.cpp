// Draws a program's icon and writes it as a .ico file with 16, 32 and 48
// pixel images of 32 bits. Quorin's: two interlocked chain links (the volumes
// it joins) with a spark where they meet. Morvanta's: a sheet of paper cut
// into three pieces that drift apart (the volumes it makes). Headpiece's
// ("extractor"): Quorin's links in blue, 16 and 32 pixels only (every byte of
// that stub counts). Runs on the build machine:
//   make_icon OUTPUT.ico [quorin|morvanta|extractor]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Color {
    double r, g, b, a;
};

Color mix(Color x, Color y, double t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// A chain link: the ring around a horizontal segment, seen from the front.
struct Link {
    double cx, cy, half_length, radius, thickness;
    Color light, dark;

    // Distance inside the ring's band (positive inside) and the band position
    // across the ring (0 inner edge, 1 outer edge).
    double inside(double x, double y, double *across) const {
        double px = x - cx, py = y - cy;
        double sx = px < -half_length ? -half_length : (px > half_length ? half_length : px);
        double d = std::hypot(px - sx, py);
        *across = (d - (radius - thickness / 2)) / thickness;
        return thickness / 2 - std::fabs(d - radius);
    }
};

// The colour of one sample point of Quorin's icon (coordinates 0..1, y down).
Color sample_quorin(double x, double y, double pixel) {
    const Link left = {0.34, 0.56, 0.06, 0.215, 0.11, {0.86, 0.90, 0.95, 1}, {0.30, 0.38, 0.50, 1}};
    const Link right = {0.66, 0.56, 0.06, 0.215, 0.11, {1.00, 0.80, 0.42, 1}, {0.70, 0.30, 0.06, 1}};
    const Color outline = {0.10, 0.12, 0.18, 1};
    const Color none = {0, 0, 0, 0};

    auto paint = [&](const Link &link, Color *out) {
        double across = 0;
        double e = link.inside(x, y, &across);
        if (e <= 0) return false;
        // Metal: lit from the top left, bright along the middle of the band.
        double shine = 1 - std::fabs(across - 0.4) * 1.6;
        double light = 0.35 + 0.45 * (1 - y) + 0.35 * (shine > 0 ? shine : 0);
        if (light > 1) light = 1;
        // A thin dark rim; thinner on the smallest image, where it would swallow the metal.
        double rim = pixel > 1.0 / 20 ? pixel * 0.3 : pixel * 0.7;
        *out = e < rim ? outline : mix(link.dark, link.light, light);
        return true;
    };

    Color a, b;
    bool in_a = paint(left, &a), in_b = paint(right, &b);
    // Where the rings cross, the left one lies over the right one at the top
    // and under it at the bottom: they are interlocked.
    Color c = none;
    if (in_a && in_b) c = y < left.cy ? a : b;
    else if (in_a) c = a;
    else if (in_b) c = b;

    // The spark at the upper crossing: a four-pointed star, white-hot inside.
    double sx = x - 0.5, sy = y - 0.25;
    double star = std::fabs(sx) * std::fabs(sy) * 90 + std::hypot(sx, sy) * 2.6;
    if (star < 0.42) {
        double t = star / 0.42;
        Color hot = mix(Color{1, 1, 0.92, 1}, Color{1, 0.62, 0.1, 1}, t);
        c = mix(hot, c, t * t * (c.a > 0 ? 1 : 0.0));
        if (c.a == 0) c = {hot.r, hot.g, hot.b, 1 - t * t};
    }
    return c;
}

// The colour of one sample point of Morvanta's icon: three slices of a sheet,
// each shifted sideways, with a dark rim, lines of "text" and a blue band.
Color sample_morvanta(double x, double y, double pixel) {
    const Color outline = {0.10, 0.12, 0.18, 1};
    const Color paper_light = {1.00, 1.00, 0.98, 1}, paper_dark = {0.80, 0.84, 0.90, 1};
    const Color band = {0.16, 0.42, 0.80, 1}, ink = {0.55, 0.60, 0.70, 1};
    const double top[3] = {0.06, 0.38, 0.70}, shift[3] = {-0.06, 0.05, -0.02};
    const double height = 0.25, left = 0.20, width = 0.60;
    double rim = pixel > 1.0 / 20 ? pixel * 0.6 : pixel * 0.9;
    for (int i = 0; i < 3; ++i) {
        double x0 = left + shift[i], x1 = x0 + width, y0 = top[i], y1 = y0 + height;
        if (x < x0 || x > x1 || y < y0 || y > y1) continue;
        double edge = std::fmin(std::fmin(x - x0, x1 - x), std::fmin(y - y0, y1 - y));
        if (edge < rim) return outline;
        if (x - x0 < 0.12) return band;
        double line = std::fmod((y - y0) / height * 4, 1.0);
        if (pixel < 1.0 / 20 && line > 0.45 && line < 0.7 && x > x0 + 0.18 && x < x1 - 0.08) return ink;
        return mix(paper_light, paper_dark, (y - y0) / height);
    }
    return {0, 0, 0, 0};
}

// Headpiece's icon: Quorin's links with red and blue exchanged.
Color sample_extractor(double x, double y, double pixel) {
    Color c = sample_quorin(x, y, pixel);
    return {c.b, c.g, c.r, c.a};
}

using Sampler = Color (*)(double x, double y, double pixel);

// One square image, bottom-up BGRA rows as an icon stores them.
std::vector<uint8_t> render(int size, Sampler sample) {
    const int grid = 8;  // samples per pixel side, for smooth edges
    std::vector<uint8_t> pixels(size_t(size) * size * 4);
    for (int row = 0; row < size; ++row) {
        for (int col = 0; col < size; ++col) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int i = 0; i < grid; ++i) {
                for (int j = 0; j < grid; ++j) {
                    double x = (col + (j + 0.5) / grid) / size, y = (row + (i + 0.5) / grid) / size;
                    Color c = sample(x, y, 1.0 / size);
                    r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
                }
            }
            uint8_t *p = &pixels[(size_t(size - 1 - row) * size + col) * 4];
            double n = grid * grid;
            double alpha = a / n;
            auto channel = [&](double premultiplied) {
                double v = a > 0 ? premultiplied / a : 0;
                return uint8_t(std::lround((v < 0 ? 0 : v > 1 ? 1 : v) * 255));
            };
            p[0] = channel(b), p[1] = channel(g), p[2] = channel(r);
            p[3] = uint8_t(std::lround(alpha * 255));
        }
    }
    return pixels;
}

void put16(std::vector<uint8_t> &out, unsigned v) {
    out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t> &out, uint32_t v) {
    put16(out, v & 0xFFFF), put16(out, v >> 16);
}

// An icon image: header, colour rows, and the AND mask (set where transparent).
std::vector<uint8_t> icon_image(int size, Sampler sample) {
    std::vector<uint8_t> pixels = render(size, sample);
    int mask_row = ((size + 31) / 32) * 4;
    std::vector<uint8_t> out;
    put32(out, 40), put32(out, uint32_t(size)), put32(out, uint32_t(size * 2));
    put16(out, 1), put16(out, 32);
    put32(out, 0), put32(out, uint32_t(pixels.size() + size_t(mask_row) * size));
    put32(out, 0), put32(out, 0), put32(out, 0), put32(out, 0);
    out.insert(out.end(), pixels.begin(), pixels.end());
    for (int row = 0; row < size; ++row) {
        std::vector<uint8_t> bits(size_t(mask_row), 0);
        for (int col = 0; col < size; ++col)
            if (pixels[(size_t(row) * size + col) * 4 + 3] < 128) bits[size_t(col / 8)] |= uint8_t(0x80 >> (col % 8));
        out.insert(out.end(), bits.begin(), bits.end());
    }
    return out;
}

}  // namespace

int main(int argc, char **argv) {
    const char *kind = argc == 3 ? argv[2] : "quorin";
    Sampler sample = std::strcmp(kind, "quorin") == 0      ? sample_quorin
                     : std::strcmp(kind, "morvanta") == 0  ? sample_morvanta
                     : std::strcmp(kind, "extractor") == 0 ? sample_extractor
                                                           : nullptr;
    if (argc < 2 || argc > 3 || !sample) {
        std::fprintf(stderr, "usage: make_icon OUTPUT.ico [quorin|morvanta|extractor]\n");
        return 2;
    }
    std::vector<int> sizes = {16, 32, 48};
    if (sample == sample_extractor) sizes.pop_back();
    std::vector<std::vector<uint8_t>> images;
    for (int size : sizes) images.push_back(icon_image(size, sample));

    std::vector<uint8_t> file;
    put16(file, 0), put16(file, 1), put16(file, unsigned(images.size()));
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        file.push_back(uint8_t(sizes[i])), file.push_back(uint8_t(sizes[i]));
        file.push_back(0), file.push_back(0);
        put16(file, 1), put16(file, 32);
        put32(file, uint32_t(images[i].size())), put32(file, offset);
        offset += uint32_t(images[i].size());
    }
    for (const auto &image : images) file.insert(file.end(), image.begin(), image.end());

    FILE *out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
