#include "package/volume_chain.h"

#include <cstdlib>
#include <cstring>

#include "package/volume_format.h"
#include "platform/local_path.h"

namespace morvanta {
namespace {

// Where the file name starts in a path (after the last separator, or after a
// drive's colon on Windows); written here so that the stub links no strings.
size_t name_start(const char *path) {
    size_t start = 0;
    for (size_t i = 0; path[i]; ++i)
        if (is_path_separator(path[i]) || (kLocalPathStyle == PathStyle::Windows && i == 1 && path[i] == ':'))
            start = i + 1;
    return start;
}

// Makes room for one more item; false when memory cannot be had (the array is kept).
bool make_room(void **array, uint32_t count, uint32_t *capacity, size_t item_size) {
    if (count < *capacity) return true;
    uint32_t wanted = *capacity ? *capacity * 2 : 16;
    if (wanted <= *capacity || size_t(wanted) > SIZE_MAX / item_size) return false;
    void *grown = std::realloc(*array, size_t(wanted) * item_size);
    if (!grown) return false;
    *array = grown;
    *capacity = wanted;
    return true;
}

bool copy_text(char *out, size_t capacity, const char *text) {
    size_t n = std::strlen(text);
    if (n + 1 > capacity) return false;
    std::memcpy(out, text, n + 1);
    return true;
}

}  // namespace

const char *path_file_name(const char *path) { return path + name_start(path); }

ChainVerdict volume_path_beside(const char *first_volume_path, const char *name, char *path, size_t capacity) {
    if (!is_bare_file_name(name)) return ChainVerdict::NameNotPlain;
    size_t folder = name_start(first_volume_path), n = std::strlen(name);
    size_t limit = kLocalPathsLimitedTo260 && capacity > kMaxPath + 1 ? kMaxPath + 1 : capacity;
    if (folder + n + 1 > limit) return ChainVerdict::PathTooLong;
    std::memmove(path, first_volume_path, folder);
    std::memcpy(path + folder, name, n + 1);
    return ChainVerdict::Ok;
}

VolumeIdentities::~VolumeIdentities() {
    std::free(files_);
    for (uint32_t i = 0; i < path_count_; ++i) std::free(paths_[i]);
    std::free(paths_);
}

VolumeIdentities::Visit VolumeIdentities::visit(const FileInfo &info, const char *path) {
    if (info.identified) {
        for (uint32_t i = 0; i < file_count_; ++i)
            if (files_[i].device == info.device && files_[i].index == info.index) return Again;
        void *array = files_;
        if (!make_room(&array, file_count_, &file_capacity_, sizeof *files_)) return NoMemory;
        files_ = static_cast<Identity *>(array);
        files_[file_count_++] = {info.device, info.index};
        return First;
    }
    for (uint32_t i = 0; i < path_count_; ++i)
        if (std::strcmp(paths_[i], path) == 0) return Again;
    void *array = paths_;
    if (!make_room(&array, path_count_, &path_capacity_, sizeof *paths_)) return NoMemory;
    paths_ = static_cast<char **>(array);
    size_t n = std::strlen(path) + 1;
    char *copy = static_cast<char *>(std::malloc(n));
    if (!copy) return NoMemory;
    std::memcpy(copy, path, n);
    paths_[path_count_++] = copy;
    return First;
}

ChainVerdict check_volume_length(uint32_t number, uint32_t count, uint64_t first_size, uint64_t size) {
    if (number <= 1) return ChainVerdict::Ok;
    bool fits = is_last_volume(number, count) ? size <= first_size : size == first_size;
    return fits ? ChainVerdict::Ok : ChainVerdict::OtherPackage;
}

ChainVerdict read_volume_tail(const FileOps &files, const char *path, VolumeTail *tail) {
    tail->info = FileInfo();
    tail->size = 0;
    tail->named = false;
    tail->next_name[0] = 0;
    FileHandle file = files.open_read(path);
    if (!file) return ChainVerdict::Missing;
    if (files.inspect_open && files.inspect_open(file, &tail->info) && tail->info.kind != FileKind::Regular) {
        files.close(file);
        return ChainVerdict::NotRegularFile;
    }
    uint8_t bytes[kNameRecordSize + kTrailerSize];
    if (files.size(file, &tail->size) && tail->size >= sizeof bytes && files.seek(file, tail->size - sizeof bytes) &&
        files.read(file, bytes, sizeof bytes) && read_name_record(bytes, sizeof bytes, tail->next_name))
        tail->named = true;
    files.close(file);
    return ChainVerdict::Ok;
}

void free_first_volume_parts(FirstVolumeParts *parts) {
    std::free(parts->header);
    std::memset(parts, 0, sizeof *parts);
}

FirstVolumeRead read_first_volume_parts(VolumeFile *volume, bool full_header, FirstVolumeParts *parts) {
    VolumeSearch found = find_volume_magic(volume, &parts->magic);
    if (found == VolumeSearch::ReadFailed) return FirstVolumeRead::ReadFailed;
    if (found == VolumeSearch::Found) {
        parts->has_magic = true;
        bool full = full_header || parts->magic != 0;
        HeaderRead read = read_volume_header(volume, parts->magic, full, &parts->header, &parts->header_size);
        if (read == HeaderRead::OutOfMemory) return FirstVolumeRead::NoMemory;
        if (read == HeaderRead::ReadFailed) return FirstVolumeRead::ReadFailed;
    }
    return read_volume_tail_bytes(volume, parts->tail, &parts->tail_count) ? FirstVolumeRead::Ok
                                                                           : FirstVolumeRead::ReadFailed;
}

ChainVerdict VolumeChain::start(const char *first_volume_path, const FileInfo &first_info, uint32_t count,
                                uint64_t first_size, size_t capacity) {
    capacity_ = capacity < kVolumePathSize ? capacity : kVolumePathSize;
    count_ = count ? count : 1;
    number_ = 1;
    first_size_ = size_ = first_size;
    next_[0] = 0;
    // The first volume's path was taken by its reader: a longer one is cut, never overrun.
    std::strncpy(first_, first_volume_path, sizeof first_ - 1);
    first_[sizeof first_ - 1] = 0;
    std::memcpy(path_, first_, sizeof path_);
    return seen_.visit(first_info, path_) == VolumeIdentities::NoMemory ? ChainVerdict::NoMemory : ChainVerdict::Ok;
}

ChainVerdict VolumeChain::step(const uint8_t *tail, uint32_t tail_count) {
    char name[kNameRecordSize];
    if (!read_name_record(tail, tail_count, name)) return ChainVerdict::NameWithoutEnd;
    return step_to(name);
}

ChainVerdict VolumeChain::step_to(const char *name) {
    next_[0] = 0;
    ChainVerdict verdict = volume_path_beside(first_, name, next_, capacity_);
    if (verdict != ChainVerdict::Ok) next_[0] = 0;
    return verdict;
}

ChainVerdict VolumeChain::arrive(const FileInfo &info, uint64_t size) {
    std::memcpy(path_, next_, sizeof path_);
    ++number_;
    // However large the count, a chain whose names lead back to a volume ends there.
    VolumeIdentities::Visit visit = seen_.visit(info, path_);
    if (visit == VolumeIdentities::NoMemory) return ChainVerdict::NoMemory;
    size_ = size;
    return visit == VolumeIdentities::Again ? ChainVerdict::ReachedTwice : ChainVerdict::Ok;
}

ChainVerdict VolumeChain::length_verdict() const { return check_volume_length(number_, count_, first_size_, size_); }

bool VolumeChain::last() const { return is_last_volume(number_, count_); }

const char *VolumeChain::name() const { return path_ + name_start(path_); }

const char *VolumeChain::next_name() const { return next_ + name_start(next_); }

OutputCheck output_is_volume(const FileOps &files, const char *first_volume_path, const FileInfo &first_info,
                             uint32_t count, const char *output_path, const FileInfo &output,
                             char volume_path[kVolumePathSize]) {
    // Identity where the file system tells it, else the path: every volume lies in one folder.
    auto is_output = [&](const FileInfo &info, const char *path) {
        if (info.identified && output.identified) return same_file(info, output);
        return std::strcmp(path, output_path) == 0;
    };
    if (!copy_text(volume_path, kVolumePathSize, first_volume_path)) return OutputCheck::Free;
    if (is_output(first_info, first_volume_path)) return OutputCheck::IsVolume;
    VolumeChain chain;
    if (chain.start(first_volume_path, first_info, count, 0) == ChainVerdict::NoMemory) return OutputCheck::NoMemory;
    VolumeTail tail;
    if (chain.last() || read_volume_tail(files, first_volume_path, &tail) != ChainVerdict::Ok || !tail.named)
        return OutputCheck::Free;
    for (;;) {
        if (chain.step_to(tail.next_name) != ChainVerdict::Ok) return OutputCheck::Free;
        // A volume that cannot be opened ends the walk: the reader asks for it later.
        if (read_volume_tail(files, chain.next_path(), &tail) == ChainVerdict::Missing) return OutputCheck::Free;
        ChainVerdict arrived = chain.arrive(tail.info, 0);
        if (arrived == ChainVerdict::NoMemory) return OutputCheck::NoMemory;
        if (arrived == ChainVerdict::ReachedTwice) return OutputCheck::Free;
        if (is_output(tail.info, chain.path())) {
            copy_text(volume_path, kVolumePathSize, chain.path());
            return OutputCheck::IsVolume;
        }
        if (chain.last() || !tail.named || tail.info.kind != FileKind::Regular) return OutputCheck::Free;
    }
}

}  // namespace morvanta
