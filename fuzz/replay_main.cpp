// Runs kept fuzz findings through a target's entry function, so that every
// input that once broke a reader is tried again on every test run. The kept
// files hold kMagicPlaceholder where an input held the data-block magic (no
// file of the repository may hold the magic); it is put back before the run.
//
//   fuzz_replay_TARGET FOLDER             runs every file of FOLDER
//   fuzz_replay_TARGET --keep INPUT FILE  writes INPUT to FILE, magic replaced
//
// A finding that still breaks the target ends the run as it did under
// libFuzzer (an abort or a sanitizer report), naming the file first.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "package/volume_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

using morvanta::fuzz::Bytes;
namespace fs = std::filesystem;

// As long as the magic, so that every offset of a kept input stays as it was.
constexpr char kMagicPlaceholder[] = "<<<data-block-magic-here>>>";
static_assert(sizeof kMagicPlaceholder - 1 == morvanta::kMagicLength, "the placeholder takes the magic's place");

bool read_file(const fs::path &path, Bytes *bytes) {
    FILE *f = std::fopen(path.string().c_str(), "rb");
    if (!f) return false;
    uint8_t buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes->insert(bytes->end(), buffer, buffer + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Every occurrence of `from` in bytes becomes `to` (both kMagicLength long).
void swap_all(Bytes *bytes, const uint8_t *from, const uint8_t *to) {
    const size_t n = morvanta::kMagicLength;
    for (auto at = bytes->begin(); (at = std::search(at, bytes->end(), from, from + n)) != bytes->end(); at += n)
        std::copy(to, to + n, at);
}

const uint8_t *placeholder() { return reinterpret_cast<const uint8_t *>(kMagicPlaceholder); }

int keep(const char *input, const char *kept) {
    Bytes bytes;
    if (!read_file(input, &bytes)) {
        std::fprintf(stderr, "cannot read %s\n", input);
        return 1;
    }
    uint8_t magic[morvanta::kMagicLength];
    morvanta::form_magic(magic);
    swap_all(&bytes, magic, placeholder());
    if (!morvanta::fuzz::write_file(kept, bytes.data(), bytes.size())) {
        std::fprintf(stderr, "cannot write %s\n", kept);
        return 1;
    }
    return 0;
}

int replay(const char *folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file()) files.push_back(entry.path());
    if (error) {
        std::fprintf(stderr, "cannot list %s\n", folder);
        return 1;
    }
    std::sort(files.begin(), files.end());
    uint8_t magic[morvanta::kMagicLength];
    morvanta::form_magic(magic);
    for (const fs::path &path : files) {
        Bytes bytes;
        if (!read_file(path, &bytes)) {
            std::fprintf(stderr, "cannot read %s\n", path.string().c_str());
            return 1;
        }
        swap_all(&bytes, placeholder(), magic);
        std::fprintf(stderr, "replaying %s\n", path.string().c_str());
        std::fflush(stderr);
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("%zu findings replayed from %s\n", files.size(), folder);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 4 && std::strcmp(argv[1], "--keep") == 0) return keep(argv[2], argv[3]);
    if (argc == 2) return replay(argv[1]);
    std::fprintf(stderr, "usage: %s FOLDER | --keep INPUT FILE\n", argv[0]);
    return 2;
}
