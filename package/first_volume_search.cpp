#include "package/first_volume_search.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "package/volume_chain.h"
#include "package/volume_format.h"
#include "package/volume_reader.h"

namespace morvanta {
namespace {

// A file beside the given volume that may come before it.
struct Candidate {
    std::string path;
    VolumeTail tail;
    int next = -1;  // the node its record names: -1 none, 0 the given volume, i + 1 candidate i
};

// The tail of a file at least min_size bytes long (its size is all that is
// asked of a file that is shorter): false when it is shorter, is no regular
// file, cannot be read or holds no name.
bool read_fitting_tail(const FileOps &files, const char *path, uint64_t min_size, VolumeTail *tail) {
    FileHandle file = files.open_read(path);
    if (!file) return false;
    bool named = false;
    uint8_t bytes[kTailSize];
    if ((!files.inspect_open || (files.inspect_open(file, &tail->info) && tail->info.kind == FileKind::Regular)) &&
        files.size(file, &tail->size) && tail->size >= min_size && tail->size >= kTailSize &&
        files.seek(file, tail->size - kTailSize) && files.read(file, bytes, kTailSize))
        named = read_name_record(bytes, kTailSize, tail->next_name);
    files.close(file);
    return named;
}

using Identity = std::pair<uint64_t, uint64_t>;

}  // namespace

FirstVolumeCheck check_first_volume(const FileOps &files, const char *path, uint32_t *count) {
    VolumeFile volume;
    struct Closer {
        VolumeFile *volume;
        ~Closer() { free_volume_file(volume); }
    } closer{&volume};
    if (open_volume_file(&volume, files, path, nullptr) != VolumeOpen::Opened || !measure_volume(&volume))
        return FirstVolumeCheck::Unreadable;
    if (!ready_volume_buffer(&volume)) return FirstVolumeCheck::NoMemory;
    FirstVolumeParts parts{};
    struct PartsFree {
        FirstVolumeParts *parts;
        ~PartsFree() { free_first_volume_parts(parts); }
    } parts_free{&parts};
    FirstVolumeRead read = read_first_volume_parts(&volume, false, &parts);
    if (read == FirstVolumeRead::NoMemory) return FirstVolumeCheck::NoMemory;
    if (read == FirstVolumeRead::ReadFailed) return FirstVolumeCheck::Unreadable;
    if (!parts.has_magic) return FirstVolumeCheck::NotAVolume;
    PackageHeader header;
    ParseResult parsed = parts.magic == 0
                             ? parse_short_header(parts.header, parts.header_size, &header)
                             : parse_full_header(parts.header, parts.header_size, HeaderDetail::WeldOnly, &header);
    uint64_t data_offset = uint64_t(parts.magic) + kMagicLength + header.header_length;
    uint32_t volume_count = header.volume_count;
    free_package_header(&header);
    if (parsed == ParseResult::OutOfMemory) return FirstVolumeCheck::NoMemory;
    if (parsed != ParseResult::Ok || data_offset + kTrailerSize > volume.size) return FirstVolumeCheck::NotFirst;
    *count = volume_count ? volume_count : 1;
    return FirstVolumeCheck::IsFirst;
}

FirstVolumeFinding find_first_volume(const FileOps &files, const std::string &given,
                                     const std::vector<std::string> &names_beside) {
    FirstVolumeFinding out;
    uint32_t count = 0;
    FirstVolumeCheck given_check = check_first_volume(files, given.c_str(), &count);
    if (given_check == FirstVolumeCheck::NoMemory) return out.result = FirstVolumeSearch::NoMemory, out;
    if (given_check != FirstVolumeCheck::NotFirst) return out;  // a first volume, or for the command to report
    VolumeTail given_tail;
    FileHandle file = files.open_read(given.c_str());
    if (!file) return out;
    bool sized = files.size(file, &given_tail.size) &&
                 (!files.inspect_open || files.inspect_open(file, &given_tail.info));
    files.close(file);
    if (!sized) return out;

    // Every volume but the last is as long as the first; the last is not longer.
    // A volume before the given one is therefore at least as long.
    const char *given_name = path_file_name(given.c_str());
    std::vector<Candidate> candidates;
    char path[kVolumePathSize];
    for (const std::string &name : names_beside) {
        if (name == given_name || volume_path_beside(given.c_str(), name.c_str(), path, sizeof path) != ChainVerdict::Ok)
            continue;
        Candidate candidate;
        candidate.path = path;
        if (!read_fitting_tail(files, path, given_tail.size, &candidate.tail) ||
            same_file(candidate.tail.info, given_tail.info))
            continue;
        candidates.push_back(std::move(candidate));
    }

    // Which node each record names: by file identity where the file system
    // tells it (names that differ in case only on Windows), else by name.
    std::map<std::string, int> by_name{{given_name, 0}};
    std::map<Identity, int> by_identity;
    if (given_tail.info.identified) by_identity[{given_tail.info.device, given_tail.info.index}] = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        by_name[path_file_name(candidates[i].path.c_str())] = int(i) + 1;
        const FileInfo &info = candidates[i].tail.info;
        if (info.identified) by_identity[{info.device, info.index}] = int(i) + 1;
    }
    for (Candidate &candidate : candidates) {
        auto named = by_name.find(candidate.tail.next_name);
        if (named != by_name.end()) {
            candidate.next = named->second;
            continue;
        }
        FileInfo info;
        if (files.inspect && volume_path_beside(given.c_str(), candidate.tail.next_name, path, sizeof path) ==
                                 ChainVerdict::Ok &&
            files.inspect(path, true, &info) && info.identified) {
            auto same = by_identity.find({info.device, info.index});
            if (same != by_identity.end()) candidate.next = same->second;
        }
    }

    // Backwards from the given volume; a node nothing leads to starts a chain.
    std::vector<int> distance(candidates.size() + 1, -1);
    std::vector<int> queue{0};
    distance[0] = 0;
    std::vector<std::pair<std::string, uint32_t>> accepted;  // first volume, the given volume's number
    for (size_t at = 0; at < queue.size(); ++at) {
        int node = queue[at];
        uint64_t size = node == 0 ? given_tail.size : candidates[node - 1].tail.size;
        bool led_to = false;
        for (size_t i = 0; i < candidates.size(); ++i) {
            const Candidate &c = candidates[i];
            if (c.next != node || (node != 0 && c.tail.size != size)) continue;
            led_to = true;
            if (distance[i + 1] >= 0) continue;  // reached before: a loop, or two ways in
            distance[i + 1] = distance[node] + 1;
            queue.push_back(int(i) + 1);
        }
        if (led_to || node == 0) continue;
        const std::string &start = candidates[node - 1].path;
        uint32_t number = uint32_t(distance[node]) + 1;
        FirstVolumeCheck check = check_first_volume(files, start.c_str(), &count);
        if (check == FirstVolumeCheck::NoMemory) return out.result = FirstVolumeSearch::NoMemory, out;
        if (check == FirstVolumeCheck::IsFirst && count >= number) accepted.push_back({start, number});
    }
    std::sort(accepted.begin(), accepted.end());
    if (accepted.empty()) return out.result = FirstVolumeSearch::NotFound, out;
    out.first = accepted[0].first;
    if (accepted.size() > 1) {
        out.other = accepted[1].first;
        return out.result = FirstVolumeSearch::TwoPackages, out;
    }
    out.number = accepted[0].second;
    return out.result = FirstVolumeSearch::Found, out;
}

}  // namespace morvanta
