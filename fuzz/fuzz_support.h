// What the fuzz targets share: a host that answers every question the same
// way, files held in memory behind a FileOps table, a scratch folder of the
// process's own, and a reader that takes the fuzz input apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "package/host.h"
#include "platform/file.h"

namespace morvanta {
namespace fuzz {

using Bytes = std::vector<uint8_t>;

// Stops a run at the host's fatal end: the engine's stack unwinds to the target.
struct FatalEnd {};

// Goes on, overwrites, never retries a missing volume; the fatal end throws.
inline Host answering_host() {
    Host h;
    h.confirm = [](void *, Question, const char *) { return true; };
    h.retry = [](void *, Question, const char *) { return false; };
    h.ask_overwrite = [](void *, const char *, bool) { return OverwriteChoice::Yes; };
    h.fatal = [](void *, const char *, const char *) { throw FatalEnd{}; };
    return h;
}

// Stops the run with a message that libFuzzer keeps as a finding.
[[noreturn]] inline void fail(const char *what, const std::string &detail = std::string()) {
    std::fprintf(stderr, "fuzz target: %s %s\n", what, detail.c_str());
    std::abort();
}

// Takes the input apart: texts up to a zero byte, then the rest.
class InputReader {
public:
    InputReader(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    std::string text() {
        size_t start = at_;
        while (at_ < size_ && data_[at_]) ++at_;
        std::string s(reinterpret_cast<const char *>(data_ + start), at_ - start);
        if (at_ < size_) ++at_;
        return s;
    }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    Bytes rest() {
        Bytes b(data_ + at_, data_ + size_);
        at_ = size_;
        return b;
    }

private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};

// Files of one folder, kMemoryFolder, held in memory: the volumes a target
// reads and the one output it writes. Every operation on an open file is
// memory's own; an operation on paths that the table may gain later goes to
// the operating system, where nothing lies under that folder.
constexpr char kMemoryFolder[] = "/morvanta-fuzz-memory";

struct MemoryFile {
    std::string name;
    Bytes bytes;
};

class MemoryFiles {
public:
    // The output is bounded, so that a hostile count cannot fill the memory.
    static constexpr size_t kOutputLimit = 64u << 20;

    explicit MemoryFiles(std::vector<MemoryFile> files) : files_(std::move(files)) {
        current() = this;
        ops_ = native_file_ops();
        ops_.open_read = [](const char *path) -> FileHandle { return current()->open(path, false); };
        ops_.create_write = [](const char *path) -> FileHandle { return current()->open(path, true); };
        ops_.open_write = [](const char *path) -> FileHandle { return current()->open(path, true); };
        ops_.size = [](FileHandle f, uint64_t *size) {
            *size = current()->bytes_of(f).size();
            return true;
        };
        ops_.read = [](FileHandle f, void *buffer, uint32_t count) {
            Handle *h = static_cast<Handle *>(f);
            const Bytes &b = current()->bytes_of(f);
            if (h->position > b.size() || b.size() - h->position < count) return false;
            if (count) std::memcpy(buffer, b.data() + h->position, count);
            h->position += count;
            return true;
        };
        ops_.write = [](FileHandle f, const void *buffer, uint32_t count) {
            Handle *h = static_cast<Handle *>(f);
            MemoryFiles *self = current();
            if (h->index != self->output_index() || h->position + count > kOutputLimit) return false;
            Bytes &b = self->output_;
            if (b.size() < h->position + count) b.resize(h->position + count);
            if (count) std::memcpy(b.data() + h->position, buffer, count);
            h->position += count;
            return true;
        };
        ops_.seek = [](FileHandle f, uint64_t offset) {
            static_cast<Handle *>(f)->position = offset;
            return true;
        };
        // Views are of the held bytes.
        ops_.map_view = [](FileHandle f, uint64_t offset, uint32_t count, FileView *view) {
            const Bytes &b = current()->bytes_of(f);
            *view = FileView();
            if (offset > b.size() || b.size() - offset < count) return false;
            view->bytes = b.data() + offset;
            return true;
        };
        ops_.unmap_view = [](FileView *view) { *view = FileView(); };
        ops_.close = [](FileHandle) {};  // handles live as long as the files: a fatal end leaves some open
        ops_.remove = [](const char *path) { return current()->remove(path); };
        ops_.folder_exists = [](const char *path) { return std::strcmp(path, kMemoryFolder) == 0; };
        ops_.create_folder = [](const char *) { return false; };
        ops_.inspect = [](const char *path, bool, FileInfo *info) { return current()->inspect(path, info); };
        ops_.inspect_open = [](FileHandle f, FileInfo *info) {
            *info = identity(static_cast<Handle *>(f)->index);
            return true;
        };
        // The output's temporary file is the output itself: given its name, it stays where it is.
        ops_.create_temp = [](const char *folder, const char *, bool, char *path) {
            if (std::strcmp(folder, kMemoryFolder) != 0 && std::strcmp(folder, "/morvanta-fuzz-memory/") != 0)
                return false;
            std::snprintf(path, kTempPathSize, "%s/%s", kMemoryFolder, kOutputName);
            current()->output_exists_ = true;
            current()->output_.clear();
            return true;
        };
        ops_.rename = [](const char *from, const char *to, bool) {
            return std::strcmp(from, to) == 0 && current()->find(from) == long(current()->output_index());
        };
        ops_.flush = [](FileHandle) { return true; };
        ops_.flush_folder = nullptr;
        ops_.truncate = [](FileHandle f, uint64_t size) {
            Handle *h = static_cast<Handle *>(f);
            MemoryFiles *self = current();
            if (h->index != self->output_index() || size > self->output_.size()) return false;
            self->output_.resize(size_t(size));
            return true;
        };
    }
    ~MemoryFiles() { current() = nullptr; }
    MemoryFiles(const MemoryFiles &) = delete;
    MemoryFiles &operator=(const MemoryFiles &) = delete;

    const FileOps &ops() const { return ops_; }
    static std::string path_of(const std::string &name) { return std::string(kMemoryFolder) + "/" + name; }
    const Bytes &output() const { return output_; }
    static constexpr char kOutputName[] = "welded.out";

private:
    struct Handle {
        size_t index;  // files_, or output_index() for the output
        uint64_t position = 0;
    };
    static MemoryFiles *&current() {
        static MemoryFiles *instance = nullptr;
        return instance;
    }
    size_t output_index() const { return files_.size(); }
    static FileInfo identity(size_t index) {
        FileInfo info;
        info.kind = FileKind::Regular;
        info.identified = true;
        info.device = 0x4d46;
        info.index = index + 1;
        return info;
    }
    // The index of the file at path; output_index() for the output, -1 for none.
    long find(const char *path) const {
        size_t folder = std::strlen(kMemoryFolder);
        if (std::strncmp(path, kMemoryFolder, folder) != 0 || path[folder] != '/') return -1;
        const char *name = path + folder + 1;
        if (std::strcmp(name, kOutputName) == 0) return output_exists_ ? long(output_index()) : -2;
        for (size_t i = 0; i < files_.size(); ++i)
            if (files_[i].name == name) return long(i);
        return -1;
    }
    FileHandle open(const char *path, bool writing) {
        long i = find(path);
        if (writing) {
            if (i != long(output_index()) && i != -2) return nullptr;  // only the output is written
            output_exists_ = true;
            handles_.push_back(std::make_unique<Handle>(Handle{output_index()}));
            return handles_.back().get();
        }
        if (i < 0) return nullptr;
        handles_.push_back(std::make_unique<Handle>(Handle{size_t(i)}));
        return handles_.back().get();
    }
    const Bytes &bytes_of(FileHandle f) const {
        size_t i = static_cast<Handle *>(f)->index;
        return i == output_index() ? output_ : files_[i].bytes;
    }
    bool remove(const char *path) {
        if (find(path) != long(output_index())) return false;
        output_exists_ = false;
        output_.clear();
        return true;
    }
    bool inspect(const char *path, FileInfo *info) const {
        if (std::strcmp(path, kMemoryFolder) == 0) {
            info->kind = FileKind::Folder;
            info->identified = false;
            return true;
        }
        long i = find(path);
        if (i < 0) return false;
        *info = identity(size_t(i));
        return true;
    }

    std::vector<MemoryFile> files_;
    std::vector<std::unique_ptr<Handle>> handles_;
    Bytes output_;
    bool output_exists_ = false;
    FileOps ops_;
};

// A folder of this process's own under the temporary folder. The work folder,
// four levels down, is where a target lets the code under test write; the rest
// of the tree must stay as the target left it, so that an escape of up to four
// levels shows.
class ScratchFolder {
public:
    ScratchFolder() {
        std::error_code ignored;
        root_ = std::filesystem::temp_directory_path() / ("morvanta-fuzz-" + std::to_string(getpid()));
        std::filesystem::remove_all(root_, ignored);
        std::filesystem::create_directories(root_ / kWork);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::string root() const { return root_.string(); }
    std::string work() const { return (root_ / kWork).string(); }
    std::string file(const std::string &name) const { return (root_ / name).string(); }

    // Empties the work folder.
    void clean_work() const {
        std::error_code ignored;
        std::filesystem::remove_all(root_ / kWork, ignored);
        std::filesystem::create_directories(root_ / kWork);
    }
    // Aborts when anything below the root lies outside the work folder (the
    // names in allowed aside), or anything in it is neither a plain file nor a folder.
    void check_contained(const std::vector<std::string> &allowed) const {
        for (auto it = std::filesystem::recursive_directory_iterator(root_);
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            std::string relative = it->path().lexically_relative(root_).string();
            const std::string work = kWork;
            bool inside = work.rfind(relative, 0) == 0 && (relative.size() == work.size() || work[relative.size()] == '/');
            inside = inside || relative.rfind(work + "/", 0) == 0;
            bool listed = false;
            for (const std::string &a : allowed) listed = listed || a == relative;
            if (!inside && !listed) fail("a file appeared outside the work folder:", relative);
            auto status = it->symlink_status();
            if (!std::filesystem::is_regular_file(status) && !std::filesystem::is_directory(status))
                fail("something other than a file or folder appeared:", relative);
        }
    }

private:
    static constexpr char kWork[] = "up3/up2/up1/work";
    std::filesystem::path root_;
};

inline bool write_file(const std::string &path, const uint8_t *data, size_t size) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

}  // namespace fuzz
}  // namespace morvanta
