// Checks the default data files in each folder named on the command line: the
// two pictures are 64 x 64 8-bit BMP files of 5174 bytes with a grey mask of
// soft edges, the two custom stubs are ZIP files that minizip reads with a
// good CRC, and none of the four holds the data-block magic. Prints each
// fault; exits non-zero when there is one.
#include <unzip.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "package/constants.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Counts over all folders of a run. A fault does not end the run, so one call can report several
// files; main looks at the count at the end.
int faults = 0;

// Returns void so that the void checks can report and leave in one statement, return fault(...).
void fault(const std::string &file, const std::string &what) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), what.c_str());
    ++faults;
}

// Appends to *bytes, so callers pass an empty vector. False means that the file could not be
// opened; an empty file gives true and no bytes.
bool read_file(const std::string &path, Bytes *bytes) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->insert(bytes->end(), buffer, buffer + n);
    std::fclose(f);
    return true;
}

// Reads little-endian: the bytes 36 14 00 00 (hex) give 0x1436, which is 5174. Each byte is
// widened before its shift, since a plain uint8_t would become a signed int. There is no bounds
// check, so the caller must have checked the size.
uint32_t u32(const Bytes &b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint32_t u16(const Bytes &b, size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8; }

// The magic's characters stand at the even indexes of kSpacedMagic, so they are gathered first and
// then searched for at every offset of the file.
void check_no_magic(const std::string &path, const Bytes &b) {
    char magic[morvanta::kMagicLength];
    for (uint32_t i = 0; i < morvanta::kMagicLength; ++i) magic[i] = morvanta::kSpacedMagic[2 * i];
    if (std::search(b.begin(), b.end(), magic, magic + morvanta::kMagicLength) != b.end())
        fault(path, "holds the data-block magic");
}

// Returns the pixel bytes (stored order) of a well-formed picture file, or none.
Bytes check_bmp(const std::string &path, const Bytes &b) {
    // The size comes first because the reads at fixed offsets below rely on it. The comma reports
    // the fault and then returns the empty result.
    if (b.size() != 5174) return fault(path, "is " + std::to_string(b.size()) + " bytes, not 5174"), Bytes();
    // The expected numbers fit together: 14 bytes of file header, 40 of info header and 256
    // palette entries of 4 bytes put the pixels at 1078, and 64 x 64 pixels of one byte end the
    // file at 5174.
    const struct {
        const char *field;
        uint32_t value, expected;
    } fields[] = {
        {"signature", u16(b, 0), 0x4D42}, {"file size", u32(b, 2), 5174}, {"pixel offset", u32(b, 10), 1078},
        {"info header size", u32(b, 14), 40}, {"width", u32(b, 18), 64}, {"height", u32(b, 22), 64},
        {"planes", u16(b, 26), 1}, {"bits a pixel", u16(b, 28), 8}, {"compression", u32(b, 30), 0},
    };
    bool ok = true;
    // Goes through all the fields even after a wrong one, so a bad header is reported in full.
    for (const auto &f : fields)
        if (f.value != f.expected) {
            fault(path, std::string(f.field) + " is " + std::to_string(f.value));
            ok = false;
        }
    return ok ? Bytes(b.begin() + 1078, b.end()) : Bytes();
}

// The two pictures are judged as a pair, so a file that cannot be read ends the check for both.
void check_pictures(const std::string &folder) {
    const std::string image_path = folder + "/default_leftside_bitmap.bmp";
    const std::string mask_path = folder + "/default_leftside_mask.bmp";
    Bytes image, mask;
    if (!read_file(image_path, &image)) return fault(image_path, "cannot be read");
    if (!read_file(mask_path, &mask)) return fault(mask_path, "cannot be read");
    check_no_magic(image_path, image);
    check_no_magic(mask_path, mask);
    const Bytes image_pixels = check_bmp(image_path, image), weights = check_bmp(mask_path, mask);
    // Past this line both pictures have 4096 pixels, so one index serves both, and the mask is
    // long enough for its palette to be read.
    if (image_pixels.empty() || weights.empty()) return;

    // The mask's palette is grey; its blue byte is the weight.
    for (int i = 0; i < 256; ++i) {
        // The palette starts at 54, after both headers. Because entry i must be grey level i, a
        // pixel's index is its weight: index 200 means weight 200. The fourth byte of an entry is
        // not checked.
        const uint8_t *entry = &mask[54 + 4 * i];
        if (entry[0] != i || entry[1] != i || entry[2] != i) return fault(mask_path, "palette is not grey level i at i");
    }
    int clear = 0, solid = 0, soft = 0;
    std::set<uint8_t> colours;
    for (size_t i = 0; i < weights.size(); ++i) {
        const uint8_t w = weights[i];
        // Each comparison adds 0 or 1, and a weight falls into exactly one of the three groups.
        clear += w == 0, solid += w == 255, soft += w > 0 && w < 255;
        // Counts distinct palette indexes, and only where the mask lets the image show, so colours
        // under clear pixels do not help.
        if (w > 0) colours.insert(image_pixels[i]);
    }
    if (!clear || !solid || soft < 64) fault(mask_path, "has no soft edge between clear and solid");
    if (colours.size() < 16) fault(image_path, "shows fewer than 16 colours");
}

// Searches the raw bytes for the magic first, then has minizip open the same path by itself.
void check_stub(const std::string &path) {
    Bytes bytes;
    if (!read_file(path, &bytes)) return fault(path, "cannot be read");
    check_no_magic(path, bytes);
    unzFile zip = unzOpen(path.c_str());
    if (!zip) return fault(path, "is not a ZIP file");
    unz_global_info global;
    unz_file_info info;
    char name[64] = {};
    std::string text;
    // The order matters: the entry must be found before its information is read and opened before
    // its data is, and the first failure skips the rest.
    bool ok = unzGetGlobalInfo(zip, &global) == UNZ_OK && global.number_entry == 1 &&
              unzGoToFirstFile(zip) == UNZ_OK &&
              unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK &&
              unzOpenCurrentFile(zip) == UNZ_OK;
    if (ok) {
        char buffer[512];
        int n;
        while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
        // The read loop ends on 0 at the end of the entry or on a negative error code. minizip
        // compares the CRC on closing only when the entry was read to its end.
        ok = n == 0 && unzCloseCurrentFile(zip) == UNZ_OK;  // the CRC is checked here
    }
    // Closed before the result is judged, so the early return below does not leak the handle.
    unzClose(zip);
    if (!ok) return fault(path, "does not hold one readable entry with a good CRC");
    if (std::string(name) != "README.TXT") fault(path, std::string("holds ") + name + ", not README.TXT");
    if (text.find("Morvanta") == std::string::npos || text.find("Quorin") == std::string::npos)
        fault(path, "README.TXT does not say how to weld the package");
}

}  // namespace

// Exits with 2 when no folder is given, 1 after any fault and 0 otherwise.
int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: check_data_files FOLDER...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string folder = argv[i];
        check_pictures(folder);
        check_stub(folder + "/default_first_custom_stub.zip");
        check_stub(folder + "/default_next_custom_stub.zip");
    }
    // Returns 1 rather than the count, since POSIX systems keep only the low 8 bits of an exit
    // status and 256 faults would look like success.
    if (faults) return 1;
    std::printf("the default data files are well formed\n");
    return 0;
}
