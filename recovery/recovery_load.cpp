// Reading a recovery set back: every *.par2 file of the folder is searched for
// packets, byte by byte, so that packets after damage are still found; a
// packet counts only when its hash holds.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "platform/folder_list.h"
#include "platform/path_join.h"
#include "recovery/file_io.h"
#include "recovery/recovery_set.h"

namespace morvanta {
namespace {

constexpr size_t kWindow = 1 << 20;
constexpr uint64_t kMaxHeldBody = 64 * 1024 * 1024;  // larger bodies (recovery slices) are hashed, not held
// Checks and repairs hold whole slices in memory: a set of larger slices (four
// times what this tool makes) is not taken.
constexpr uint64_t kMaxReadSliceSize = 256 * 1024 * 1024;

struct Partial {
    bool has_main = false;
    uint64_t slice_size = 0;
    std::vector<Md5Digest> ids;
    std::map<Md5Digest, Par2FileEntry> descriptions;
    std::map<Md5Digest, std::vector<Par2SliceCheck>> checks;
    std::map<uint32_t, RecoverySet::Slice> recovery;
    std::map<uint32_t, uint64_t> recovery_size;  // data bytes of each
    std::set<std::string> sources;
};

bool ends_with_par2(const std::string &name) {
    if (name.size() < 5) return false;
    std::string tail = name.substr(name.size() - 5);
    for (char &c : tail) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return tail == ".par2";
}

// Checks the packet whose header is at offset; true and *body (when it is
// small enough to hold) when its hash holds.
bool read_packet(const FileOps &ops, FileHandle file, uint64_t offset, uint64_t file_size, uint8_t header[kPar2HeaderSize],
                 std::vector<uint8_t> *body, bool *held) {
    if (file_size - offset < kPar2HeaderSize || !read_at(ops, file, offset, header, kPar2HeaderSize)) return false;
    uint64_t length = read_le64(header + 8);
    if (length < kPar2HeaderSize || length % 4 || length > file_size - offset) return false;
    uint64_t body_size = length - kPar2HeaderSize;
    Md5 hash;
    hash.update(header + 32, 32);
    *held = body_size <= kMaxHeldBody;
    std::vector<uint8_t> piece;
    if (*held) {
        body->resize(size_t(body_size));
        if (!read_exactly(ops, file, body->data(), body->size())) return false;
        hash.update(body->data(), body->size());
    } else {
        piece.resize(kWindow);
        for (uint64_t done = 0; done < body_size;) {
            size_t n = size_t(std::min<uint64_t>(kWindow, body_size - done));
            if (!read_exactly(ops, file, piece.data(), n)) return false;
            if (done == 0) body->assign(piece.begin(), piece.begin() + std::min<size_t>(n, 4));
            hash.update(piece.data(), n);
            done += n;
        }
    }
    Md5Digest digest = hash.finish();
    return std::memcmp(digest.data(), header + 16, 16) == 0;
}

void take_packet(const std::string &path, uint64_t offset, const uint8_t *header, const std::vector<uint8_t> &body,
                 bool held, std::map<Md5Digest, Partial> *sets) {
    Md5Digest set_id;
    std::memcpy(set_id.data(), header + 32, 16);
    Partial &p = (*sets)[set_id];
    p.sources.insert(path);
    uint64_t body_size = read_le64(header + 8) - kPar2HeaderSize;
    switch (par2_type_of(header + 48)) {
    case Par2PacketType::Main:
        if (!p.has_main && par2_read_main(body.data(), body.size(), &p.slice_size, &p.ids) &&
            p.slice_size <= kMaxReadSliceSize && md5(body.data(), body.size()) == set_id)
            p.has_main = true;
        break;
    case Par2PacketType::FileDescription: {
        Par2FileEntry entry;
        if (held && par2_read_file_description(body.data(), body.size(), &entry)) p.descriptions[entry.id] = entry;
        break;
    }
    case Par2PacketType::SliceChecksums: {
        Md5Digest id;
        std::vector<Par2SliceCheck> checks;
        if (held && par2_read_slice_checksums(body.data(), body.size(), &id, &checks)) p.checks[id] = checks;
        break;
    }
    case Par2PacketType::RecoverySlice:
        if (body_size >= 4 && body.size() >= 4) {
            RecoverySet::Slice slice;
            slice.path = path;
            slice.offset = offset + kPar2HeaderSize + 4;
            slice.exponent = read_le32(body.data());
            if (!p.recovery.count(slice.exponent)) {
                p.recovery[slice.exponent] = slice;
                p.recovery_size[slice.exponent] = body_size - 4;
            }
        }
        break;
    default:
        break;
    }
}

// Every packet of one file; false when it cannot be read at all.
bool scan_file(const FileOps &ops, const std::string &path, std::map<Md5Digest, Partial> *sets, uint32_t *bad) {
    FileHandle file = ops.open_read(path.c_str());
    if (!file) return false;
    uint64_t size = 0;
    if (!ops.size(file, &size)) return ops.close(file), false;
    std::vector<uint8_t> window(kWindow), body;
    uint8_t header[kPar2HeaderSize];
    uint64_t at = 0;
    while (size - at >= kPar2HeaderSize) {
        size_t n = size_t(std::min<uint64_t>(kWindow, size - at));
        if (!read_at(ops, file, at, window.data(), n)) break;
        size_t found = n;
        for (size_t i = 0; i + 8 <= n; ++i) {
            if (window[i] == 'P' && std::memcmp(window.data() + i, kPar2Magic, 8) == 0) {
                found = i;
                break;
            }
        }
        if (found == n) {
            if (n < kWindow) break;
            at += n - 7;  // a magic may straddle the windows
            continue;
        }
        uint64_t offset = at + found;
        bool held = false;
        if (read_packet(ops, file, offset, size, header, &body, &held)) {
            take_packet(path, offset, header, body, held, sets);
            at = offset + read_le64(header + 8);
        } else {
            ++*bad;
            at = offset + 1;
        }
    }
    ops.close(file);
    return true;
}

}  // namespace

RecoveryError load_recovery_set(const std::string &folder, const std::string &wanted_name, const FileOps *files,
                                RecoverySet *set, std::string *error_path) {
    const FileOps &ops = ops_or_native(files);
    std::vector<std::string> names;
    if (!list_folder_files(folder, &names)) {
        *error_path = folder;
        return RecoveryError::CannotRead;
    }
    std::sort(names.begin(), names.end());
    std::map<Md5Digest, Partial> sets;
    uint32_t bad = 0;
    for (const std::string &name : names) {
        if (!ends_with_par2(name)) continue;
        scan_file(ops, join_path(folder, name), &sets, &bad);
    }
    for (auto &item : sets) {
        Partial &p = item.second;
        if (!p.has_main) continue;
        bool wanted = false;
        for (const auto &d : p.descriptions) wanted = wanted || d.second.name == wanted_name;
        if (!wanted) continue;
        *set = RecoverySet();
        set->set_id = item.first;
        set->slice_size = p.slice_size;
        for (const Md5Digest &id : p.ids) {
            auto d = p.descriptions.find(id);
            set->described.push_back(d != p.descriptions.end());
            Par2FileEntry entry;
            if (d != p.descriptions.end()) entry = d->second;
            entry.id = id;
            set->files.push_back(entry);
            auto c = p.checks.find(id);
            bool fits = c != p.checks.end() && d != p.descriptions.end() &&
                        c->second.size() == slices_of(entry.length, p.slice_size);
            set->checks.push_back(fits ? c->second : std::vector<Par2SliceCheck>());
        }
        for (const auto &r : p.recovery)
            if (p.recovery_size[r.first] == p.slice_size && r.first <= 65534) set->recovery.push_back(r.second);
        set->sources.assign(p.sources.begin(), p.sources.end());
        set->bad_packets = bad;
        return RecoveryError::None;
    }
    return RecoveryError::NoRecoverySet;
}

}  // namespace morvanta
