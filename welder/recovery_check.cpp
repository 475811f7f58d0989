// Reads only what the check needs of the recovery files: the file description
// packets (each whole, its hash checked), skipping every other packet by its
// length. The recovery library's loader does far more (damaged files scanned
// for packets, slices, checksums) and would make Quorin a third larger.
#include "welder/recovery_check.h"

#include <cstring>
#include <vector>

#include "platform/folder_list.h"
#include "platform/local_path.h"
#include "recovery/md5.h"
#include "recovery/par2_packets.h"

namespace morvanta {
namespace {

struct Description {
    Md5Digest set_id;
    Par2FileEntry entry;
};

bool is_recovery_file(const std::string &name) {
    return name.size() > 5 && file_name_key(name.substr(name.size() - 5), PathStyle::Windows) == ".PAR2";
}

// The file description packets of one recovery file whose hashes hold; the
// reading stops at the first place that holds no packet.
void read_descriptions(const FileOps &ops, const std::string &path, std::vector<Description> *found) {
    FileHandle file = ops.open_read(path.c_str());
    if (!file) return;
    uint64_t size = 0, at = 0;
    uint8_t header[kPar2HeaderSize];
    if (ops.size(file, &size)) {
        while (size - at >= kPar2HeaderSize && ops.seek(file, at) && ops.read(file, header, kPar2HeaderSize)) {
            const uint64_t length = read_le64(header + 8);
            if (std::memcmp(header, kPar2Magic, 8) != 0 || length < kPar2HeaderSize || length % 4 || length > size - at)
                break;
            const uint64_t body_size = length - kPar2HeaderSize;
            if (par2_type_of(header + 48) == Par2PacketType::FileDescription && body_size <= 4096) {
                std::vector<uint8_t> body(size_t(body_size) + 1);
                Md5 hash;
                hash.update(header + 32, 32);
                Description d;
                if (ops.read(file, body.data(), uint32_t(body_size))) {
                    hash.update(body.data(), size_t(body_size));
                    Md5Digest stated;
                    std::memcpy(stated.data(), header + 16, 16);
                    std::memcpy(d.set_id.data(), header + 32, 16);
                    if (hash.finish() == stated && par2_read_file_description(body.data(), size_t(body_size), &d.entry))
                        found->push_back(d);
                }
            }
            at += length;
        }
    }
    ops.close(file);
}

enum class Hashed { Same, Differs, Missing, Cancelled };

// Whether the file at path is as described: its length, then the MD5 of its
// first 16 KiB (head_only) or of all its bytes.
Hashed compare(const FileOps &ops, const std::string &path, const Par2FileEntry &entry, bool head_only,
               const std::atomic<int> *cancel) {
    FileHandle file = ops.open_read(path.c_str());
    if (!file) return Hashed::Missing;
    uint64_t size = 0;
    Hashed result = Hashed::Differs;
    if (ops.size(file, &size) && size == entry.length) {
        std::vector<uint8_t> piece(size_t(1) << 20);
        Md5 hash;
        uint64_t left = head_only && size > 16384 ? 16384 : size;
        result = Hashed::Same;
        while (left > 0 && result == Hashed::Same) {
            const uint32_t n = left < piece.size() ? uint32_t(left) : uint32_t(piece.size());
            if (cancel && cancel->load() != 0) result = Hashed::Cancelled;
            else if (!ops.read(file, piece.data(), n)) result = Hashed::Missing;  // the weld tells what it cannot read
            hash.update(piece.data(), n);
            left -= n;
        }
        if (result == Hashed::Same && hash.finish() != (head_only ? entry.hash_16k : entry.hash)) result = Hashed::Differs;
    }
    ops.close(file);
    return result;
}

}  // namespace

RecoveryCheck check_against_recovery_set(const std::string &first_volume_path, const FileOps *files,
                                         const std::atomic<int> *cancel, std::string *volume) {
    volume->clear();
    const FileOps &ops = files_or_native(files);
    std::string folder = local_folder(first_volume_path);
    if (folder.empty()) folder = ".";
    std::vector<std::string> names;
    if (!list_folder_files(folder, &names)) return RecoveryCheck::NoSet;
    std::vector<Description> found;
    for (const std::string &name : names)
        if (is_recovery_file(name)) read_descriptions(ops, join_path(folder, name), &found);

    // Of the sets that describe the first volume, the one that matches the
    // most files there by length and first 16 KiB (an older set over files
    // of the same names matches fewer); none that matches any proves nothing.
    const std::string first_key = file_name_key(local_file_name(first_volume_path));
    const Md5Digest *best = nullptr;
    size_t best_matches = 0;
    for (const Description &candidate : found) {
        if (file_name_key(candidate.entry.name) != first_key) continue;
        size_t matches = 0;
        for (const Description &d : found)
            if (d.set_id == candidate.set_id) {
                Hashed h = compare(ops, join_path(folder, d.entry.name), d.entry, true, cancel);
                if (h == Hashed::Cancelled) return RecoveryCheck::Cancelled;
                matches += h == Hashed::Same;
            }
        if (matches > best_matches) best = &candidate.set_id, best_matches = matches;
    }
    if (!best) return RecoveryCheck::NoSet;
    for (const Description &d : found) {
        if (d.set_id != *best) continue;
        const std::string at = join_path(folder, d.entry.name);
        switch (compare(ops, at, d.entry, false, cancel)) {
        case Hashed::Cancelled: return RecoveryCheck::Cancelled;
        case Hashed::Differs: *volume = at; return RecoveryCheck::Differs;
        default: break;  // a missing volume is the weld's to ask for and report
        }
    }
    return RecoveryCheck::AllMatch;
}

std::string recovery_differs_message(const std::string &volume) {
    return "The volume \"" + local_file_name(volume) +
           "\" differs from its description in the recovery files!\nIt is of another package, or it was changed. "
           "Nothing was written.";
}

}  // namespace morvanta
