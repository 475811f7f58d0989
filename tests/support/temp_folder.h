// A temporary folder of a test's own, whole files read and written as bytes,
// and deterministic test bytes.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "platform/path_join.h"

namespace morvanta {
namespace test {

using Bytes = std::vector<uint8_t>;

// An empty folder of its own, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder() {
        static int serial = 0;
        auto base = std::filesystem::temp_directory_path();
        for (;;) {
            path_ = base / ("morvanta-test-" + std::to_string(std::rand()) + "-" + std::to_string(++serial));
            if (std::filesystem::create_directory(path_)) break;
        }
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    std::string path() const { return path_.string(); }
    std::string file(const std::string &name) const { return join_path(path(), name); }

private:
    std::filesystem::path path_;
};

inline bool write_bytes(const std::string &path, const Bytes &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

inline bool read_bytes(const std::string &path, Bytes *bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The file's bytes; none where it cannot be read.
inline Bytes load_bytes(const std::string &path) {
    Bytes bytes;
    read_bytes(path, &bytes);
    return bytes;
}

// The files under folder whose names end in ".TMP" (any case): what an output
// or an entry is written into before it is put in place.
inline std::vector<std::string> temporaries_under(const std::string &folder) {
    std::vector<std::string> found;
    if (!std::filesystem::exists(folder)) return found;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        std::string tail = name.size() >= 4 ? name.substr(name.size() - 4) : name;
        for (char &c : tail) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (tail == ".TMP") found.push_back(name);
    }
    return found;
}

// Deterministic bytes, every byte value included.
inline Bytes pattern(size_t size, unsigned seed = 1) {
    Bytes bytes(size);
    uint32_t state = seed * 2654435761u + 12345;
    for (auto &b : bytes) {
        state = state * 1103515245u + 12345;
        b = uint8_t(state >> 16);
    }
    return bytes;
}

}  // namespace test
}  // namespace morvanta
