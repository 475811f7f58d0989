// Reading a recovery set back: every *.par2 file of the folder is searched for
// packets, byte by byte, so that packets after damage are still found; a
// packet counts only when its hash holds.

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "platform/folder_list.h"
#include "package/volume_format.h"
#include "platform/path_join.h"
#include "recovery/crc32_fold.h"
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

// What the scan found in one recovery file.
struct ScannedFile {
    std::string path;
    std::set<Md5Digest> sets;  // the sets of its packets
    bool whole = true;         // every byte of it lies in a packet whose hash holds
};

// Every packet of one file, in one pass: the file is read through a window
// that moves forward only, and a packet that lies inside the window is hashed
// there; a larger one is read past the window and the window starts after it.
// False when it cannot be read at all.
bool scan_file(const FileOps &ops, const std::string &path, std::map<Md5Digest, Partial> *sets, uint32_t *bad,
               ScannedFile *scanned) {
    scanned->path = path;
    FileHandle file = ops.open_read(path.c_str());
    if (!file) return scanned->whole = false, false;
    uint64_t size = 0;
    if (!ops.size(file, &size)) return ops.close(file), scanned->whole = false, false;
    std::vector<uint8_t> window(kWindow), body;
    uint64_t base = 0;  // the file offset of window[0]
    size_t held = 0;    // bytes of the window that hold the file
    uint64_t at = 0;    // where the search goes on
    uint64_t covered = 0;  // the file is made of packets up to here
    // Makes [at, at + want) lie in the window where the file has it.
    auto hold = [&](uint64_t want) {
        if (at >= base && at + want <= base + held) return true;
        size_t n = size_t(std::min<uint64_t>(kWindow, size - at));
        if (!read_at(ops, file, at, window.data(), n)) return false;
        base = at;
        held = n;
        return true;
    };
    while (size - at >= kPar2HeaderSize) {
        // The window is read again only when the search runs out of it.
        if (!hold(kPar2HeaderSize)) {
            scanned->whole = false;
            break;
        }
        size_t from = size_t(at - base), found = held;
        for (size_t i = from; i + 8 <= held; ++i) {
            if (window[i] == 'P' && std::memcmp(window.data() + i, kPar2Magic, 8) == 0) {
                found = i;
                break;
            }
        }
        if (found == held) {
            scanned->whole = false;
            if (base + held >= size) break;
            at = base + held - 7;  // a magic may straddle the windows
            continue;
        }
        uint64_t offset = base + found;
        if (offset != covered) scanned->whole = false;
        at = offset;
        bool ok = false, body_held = true;
        uint8_t header[kPar2HeaderSize];
        if (hold(kPar2HeaderSize)) {
            std::memcpy(header, window.data() + (offset - base), kPar2HeaderSize);
            uint64_t length = read_le64(header + 8);
            if (length >= kPar2HeaderSize && length % 4 == 0 && length <= size - offset) {
                // A packet that fits a window is hashed there (the window
                // moves to it when it runs past this one); a larger one is
                // read by itself.
                if (length <= kWindow) {
                    if (!hold(length)) {
                        scanned->whole = false;
                        break;
                    }
                    const uint8_t *packet = window.data() + (offset - base);
                    Md5 hash;
                    hash.update(packet + 32, size_t(length - 32));
                    ok = std::memcmp(hash.finish().data(), header + 16, 16) == 0;
                    if (ok) body.assign(packet + kPar2HeaderSize, packet + length);
                } else {
                    ok = read_packet(ops, file, offset, size, header, &body, &body_held);
                }
            }
        }
        if (ok) {
            take_packet(path, offset, header, body, body_held, sets);
            Md5Digest set_id;
            std::memcpy(set_id.data(), header + 32, 16);
            scanned->sets.insert(set_id);
            at = offset + read_le64(header + 8);
            covered = at;
        } else {
            ++*bad;
            scanned->whole = false;
            at = offset + 1;
        }
    }
    if (covered != size) scanned->whole = false;
    ops.close(file);
    return true;
}

// Every recovery file (*.par2, any case) of folder, scanned, but those of skip.
bool scan_folder(const FileOps &ops, const std::string &folder, std::map<Md5Digest, Partial> *sets,
                 std::vector<ScannedFile> *files, uint32_t *bad, const std::vector<std::string> &skip = {}) {
    std::vector<std::string> names;
    if (!list_folder_files(folder, &names)) return false;
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        if (!ends_with_par2(name)) continue;
        const std::string path = join_path(folder, name);
        if (std::find(skip.begin(), skip.end(), path) != skip.end()) continue;
        ScannedFile scanned;
        scan_file(ops, path, sets, bad, &scanned);
        files->push_back(scanned);
    }
    return true;
}

bool describes(const Partial &p, const std::string &name) {
    if (!p.has_main) return false;
    for (const auto &d : p.descriptions)
        if (d.second.name == name && std::find(p.ids.begin(), p.ids.end(), d.first) != p.ids.end()) return true;
    return false;
}

// How a file on disk compares with a description: by its size and the MD5
// of its first 16 KiB, what PAR 2.0 gives to find a file again.
enum class OnDisk { Absent, Matches, Differs };

// A file no larger than this is read whole when it is matched, and its MD5
// kept for the check: with many small volumes the opens, not the bytes, are
// the cost.
constexpr uint64_t kReadWholeUpTo = 256 * 1024;

class DiskLook {
public:
    DiskLook(const FileOps &ops, const std::string &folder) : ops_(ops), folder_(folder) {}
    OnDisk compare(const Par2FileEntry &entry) {
        const Seen &s = seen(entry.name);
        if (!s.present) return OnDisk::Absent;
        return s.size == entry.length && s.head == entry.hash_16k ? OnDisk::Matches : OnDisk::Differs;
    }
    // What was read of a file already looked at, for the check.
    RecoverySet::ReadWhole read_whole(const std::string &name) const {
        auto it = seen_.find(name);
        return it == seen_.end() ? RecoverySet::ReadWhole() : it->second.whole;
    }

private:
    struct Seen {
        bool present = false;
        uint64_t size = 0;
        Md5Digest head{};
        RecoverySet::ReadWhole whole;
    };
    const Seen &seen(const std::string &name) {
        auto it = seen_.find(name);
        if (it == seen_.end()) it = seen_.emplace(name, look(name)).first;
        return it->second;
    }
    Seen look(const std::string &name) {
        Seen s;
        if (!is_bare_file_name(name.c_str())) return s;
        std::string path = join_path(folder_, name);
        FileHandle file = ops_.open_read(path.c_str());
        if (!file) {
            s.present = file_exists(ops_, path.c_str());
            return s;
        }
        s.present = true;
        constexpr size_t kHead = 16 * 1024;
        if (ops_.size(file, &s.size)) {
            const bool whole = s.size <= kReadWholeUpTo;
            buffer_.resize(size_t(whole ? s.size : std::min<uint64_t>(s.size, kHead)));
            if (read_exactly(ops_, file, buffer_.data(), buffer_.size())) {
                s.head = md5(buffer_.data(), std::min(buffer_.size(), kHead));
                if (whole) {
                    s.whole.done = true;
                    s.whole.size = s.size;
                    s.whole.md5 = md5(buffer_.data(), buffer_.size());
                }
            }
        }
        ops_.close(file);
        return s;
    }
    const FileOps &ops_;
    std::string folder_;
    std::map<std::string, Seen> seen_;
    std::vector<uint8_t> buffer_;
};

// Whether a file of the set has the size the set gives and one of its first
// few slices holds its checksums at its place: a file damaged in its first
// 16 KiB (a one-volume package, say) is still the set's. The size counts too:
// an earlier split of the same source into larger volumes has the same
// first slices.
bool partly_matches(const FileOps &ops, const std::string &folder, const Partial &p) {
    constexpr uint64_t kSlicesLooked = 4;
    std::vector<uint8_t> slice;
    for (const auto &d : p.descriptions) {
        auto c = p.checks.find(d.first);
        if (c == p.checks.end() || !is_bare_file_name(d.second.name.c_str())) continue;
        std::string path = join_path(folder, d.second.name);
        FileHandle file = ops.open_read(path.c_str());
        if (!file) continue;
        uint64_t size = 0;
        bool found = false;
        if (ops.size(file, &size) && size == d.second.length) {
            slice.resize(size_t(p.slice_size));
            for (uint64_t s = 0; !found && s < std::min<uint64_t>(kSlicesLooked, c->second.size()); ++s) {
                uint64_t start = s * p.slice_size;
                if (start >= d.second.length) break;
                uint64_t want = std::min(p.slice_size, d.second.length - start);
                if (start + want > size || !read_at(ops, file, start, slice.data(), size_t(want))) break;
                std::memset(slice.data() + want, 0, size_t(p.slice_size - want));
                found = crc32_of(slice.data(), slice.size()) == c->second[size_t(s)].crc32 &&
                        md5(slice.data(), slice.size()) == c->second[size_t(s)].md5;
            }
        }
        ops.close(file);
        if (found) return true;
    }
    return false;
}

bool same_description(const Par2FileEntry &a, const Par2FileEntry &b) {
    return a.length == b.length && a.hash == b.hash && a.hash_16k == b.hash_16k;
}

}  // namespace

RecoveryError load_recovery_set(const std::string &folder, const std::string &wanted_name, const FileOps *files,
                                RecoverySet *set, std::string *error_path) {
    const FileOps &ops = files_or_native(files);
    std::map<Md5Digest, Partial> sets;
    std::vector<ScannedFile> scanned;
    uint32_t bad = 0;
    if (!scan_folder(ops, folder, &sets, &scanned, &bad)) {
        *error_path = folder;
        return RecoveryError::CannotRead;
    }
    // Of the sets that describe the wanted file, the one whose descriptions
    // match the most files on disk; ties go to the one with more recovery data.
    DiskLook disk(ops, folder);
    const Partial *best = nullptr;
    const Md5Digest *best_id = nullptr;
    size_t best_matches = 0;
    std::vector<std::pair<const Md5Digest *, const Partial *>> candidates;
    for (const auto &item : sets) {
        const Partial &p = item.second;
        if (!describes(p, wanted_name)) continue;
        candidates.emplace_back(&item.first, &p);
        size_t matches = 0;
        for (const auto &d : p.descriptions) matches += disk.compare(d.second) == OnDisk::Matches;
        if (!best || matches > best_matches || (matches == best_matches && p.recovery.size() > best->recovery.size())) {
            best = &p;
            best_id = &item.first;
            best_matches = matches;
        }
    }
    if (!best) return RecoveryError::NoRecoverySet;
    if (best_matches == 0 && !partly_matches(ops, folder, *best)) {
        *error_path = join_path(folder, wanted_name);
        return RecoveryError::NoSetMatches;
    }
    // Another set that describes a file otherwise, and the file on disk is
    // as it says: which set is the package's cannot be told.
    for (const auto &c : candidates) {
        if (c.second == best) continue;
        for (const auto &d : c.second->descriptions) {
            if (disk.compare(d.second) != OnDisk::Matches) continue;
            for (const auto &mine : best->descriptions) {
                if (mine.second.name == d.second.name && !same_description(mine.second, d.second)) {
                    *error_path = join_path(folder, d.second.name);
                    return RecoveryError::SetsDisagree;
                }
            }
        }
    }

    const Partial &p = *best;
    *set = RecoverySet();
    set->set_id = *best_id;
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
        set->read_whole.push_back(disk.read_whole(entry.name));
    }
    for (const auto &r : p.recovery)
        if (p.recovery_size.at(r.first) == p.slice_size && r.first <= 65534) set->recovery.push_back(r.second);
    set->sources.assign(p.sources.begin(), p.sources.end());
    set->bad_packets = bad;
    return RecoveryError::None;
}

bool find_recovery_files_of(const std::string &folder, const std::string &name, const FileOps *files,
                            const std::vector<std::string> &keep, std::vector<std::string> *paths) {
    const FileOps &ops = files_or_native(files);
    std::map<Md5Digest, Partial> sets;
    std::vector<ScannedFile> scanned;
    uint32_t bad = 0;
    paths->clear();
    // The files kept are not read: a set just written is no small read.
    if (!scan_folder(ops, folder, &sets, &scanned, &bad, keep)) return false;
    for (const ScannedFile &f : scanned) {
        if (!f.whole || f.sets.empty()) continue;
        bool all = true;
        for (const Md5Digest &id : f.sets) all = all && describes(sets[id], name);
        if (all) paths->push_back(f.path);
    }
    return true;
}

}  // namespace morvanta
