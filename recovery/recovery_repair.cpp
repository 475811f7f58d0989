// Checking the files of a set and rebuilding the missing and damaged ones.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <memory>

#include "package/volume_format.h"
#include "platform/folder_list.h"
#include "platform/path_join.h"
#include "recovery/crc32_fold.h"
#include "recovery/file_io.h"
#include "recovery/gf16.h"
#include "recovery/recovery_set.h"
#include "recovery/reed_solomon.h"
#include "recovery/region_sum.h"

namespace morvanta {
namespace {

constexpr size_t kReadPiece = 1 << 20;
// The rebuilt slices' bytes held at once; beyond it they are made in bands.
constexpr uint64_t kRepairBudget = uint64_t(64) << 20;
// The slices summed at once: up to this many in up to this many bytes, in
// each of the two groups.
constexpr uint64_t kRepairGroupSources = 16;
constexpr uint64_t kRepairGroupBytes = 2 << 20;
// The known slices' factors kept from the first pass for the others, at most (2 bytes each).
constexpr uint64_t kMaxKeptFactors = 1 << 20;

bool cancelled(const RecoveryWatch &w) { return w.cancel && w.cancel->load() != 0; }

bool slice_matches(const uint8_t *data, uint64_t size, const Par2SliceCheck &check) {
    if (crc32_of(data, size_t(size)) != check.crc32) return false;
    return md5(data, size_t(size)) == check.md5;
}

// Slice s of a file into buffer (slice_size bytes, zero-padded); false when
// the file does not hold all of it.
bool read_slice(const FileOps &ops, FileHandle file, uint64_t file_size, uint64_t length, uint64_t slice_size, uint64_t s,
                uint8_t *buffer) {
    uint64_t start = s * slice_size;
    uint64_t want = std::min(slice_size, length - start);
    if (start + want > file_size || !read_at(ops, file, start, buffer, size_t(want))) return false;
    std::memset(buffer + want, 0, size_t(slice_size - want));
    return true;
}

// Files hashed whole side by side in the lanes of the processor's vectors
// (at most files_together() of them), each read from its start in its share
// of piece (up to kReadPiece bytes, no more than the files need). ok[k] turns
// false when file k cannot be read. between(bytes hashed so far) runs after every round of reads; false
// from it stops the hashing where bytes are left (false returned).
size_t files_together() { return Md5::lanes_available(16) ? 16 : 8; }

template <class Between>
bool hash_files(const FileOps &ops, const std::vector<FileHandle> &handles, const std::vector<uint64_t> &lengths,
                std::vector<uint8_t> *piece_memory, std::vector<Md5Digest> *digests, std::vector<bool> *ok,
                Between between) {
    const size_t count = handles.size();
    uint64_t largest = 0;
    for (uint64_t length : lengths) largest = std::max(largest, length);
    const size_t share = count ? size_t(std::min<uint64_t>(kReadPiece / count, std::max<uint64_t>(64, largest))) : 0;
    if (piece_memory->size() < share * count) piece_memory->resize(share * count);
    uint8_t *piece = piece_memory->data();
    std::vector<Md5> wholes(count);
    std::vector<uint64_t> at(count, 0);
    std::vector<Md5 *> hashes;
    std::vector<const uint8_t *> data;
    std::vector<size_t> sizes, of;
    for (;;) {
        hashes.clear(), data.clear(), sizes.clear(), of.clear();
        for (size_t k = 0; k < count; ++k) {
            if (!(*ok)[k] || at[k] >= lengths[k]) continue;
            size_t n = size_t(std::min<uint64_t>(share, lengths[k] - at[k]));
            if (!read_at(ops, handles[k], at[k], piece + k * share, n)) {
                (*ok)[k] = false;
                continue;
            }
            hashes.push_back(&wholes[k]), data.push_back(piece + k * share), sizes.push_back(n), of.push_back(k);
        }
        if (of.empty()) break;
        Md5::update_many(hashes.data(), data.data(), sizes.data(), hashes.size());
        for (size_t k = 0; k < of.size(); ++k) at[of[k]] += sizes[k];
        uint64_t so_far = 0;
        bool more = false;
        for (size_t k = 0; k < count; ++k) so_far += at[k], more = more || ((*ok)[k] && at[k] < lengths[k]);
        if (!between(so_far) && more) return false;
    }
    digests->resize(count);
    for (size_t k = 0; k < count; ++k) (*digests)[k] = wholes[k].finish();
    return true;
}

std::string free_name(const FileOps &ops, const std::string &path, const char *suffix) {
    std::string candidate = path + suffix;
    for (int n = 2; file_exists(ops, candidate.c_str()); ++n) candidate = path + suffix + std::to_string(n);
    return candidate;
}

// Whether name is temporary (a rebuilding name), or it with a number after it.
bool is_rebuilding_name(const std::string &name, const std::string &temporary) {
    if (name.compare(0, temporary.size(), temporary) != 0) return false;
    for (size_t i = temporary.size(); i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

}  // namespace

std::string rebuilding_name(const RecoverySet &set, const std::string &name) {
    static const char kHex[] = "0123456789abcdef";
    std::string id;
    for (size_t i = 0; i < 4; ++i) id += kHex[set.set_id[i] >> 4], id += kHex[set.set_id[i] & 15];
    return name + "." + id + ".rebuilding";
}

std::vector<std::string> remove_repair_leftovers(const RecoverySet &set, const std::string &folder,
                                                 const FileOps *files) {
    const FileOps &ops = files_or_native(files);
    std::vector<std::string> names, removed;
    if (!list_folder_files(folder, &names)) return removed;
    // Each file's rebuilding name, made once: a folder of many volumes
    // would otherwise make every one for every name in it.
    std::vector<std::string> temporaries;
    for (const Par2FileEntry &entry : set.files) temporaries.push_back(rebuilding_name(set, entry.name));
    for (const std::string &name : names) {
        // Only a name that ends in ".rebuilding" (and perhaps a number) can be one.
        static const std::string kEnd = ".rebuilding";
        size_t end = name.size();
        while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
        if (end < kEnd.size() || name.compare(end - kEnd.size(), kEnd.size(), kEnd) != 0) continue;
        for (size_t f = 0; f < set.files.size(); ++f) {
            const Par2FileEntry &entry = set.files[f];
            if (entry.name.empty() || !is_rebuilding_name(name, temporaries[f])) continue;
            // Only a regular file that a rebuild of this volume could have
            // written: never a link, never more bytes than the volume has.
            const std::string path = join_path(folder, name);
            FileInfo info;
            FileHandle file = nullptr;
            uint64_t size = 0;
            if (!ops.inspect || !ops.inspect(path.c_str(), false, &info) || info.kind != FileKind::Regular) break;
            if (!(file = ops.open_read(path.c_str()))) break;
            FileInfo opened;
            bool same = ops.inspect_open && ops.inspect_open(file, &opened) && opened.kind == FileKind::Regular &&
                        (!info.identified || same_file(info, opened)) && ops.size(file, &size);
            ops.close(file);
            if (same && size <= entry.length && remove_written_file(ops, path.c_str(), opened)) removed.push_back(path);
            break;
        }
    }
    std::sort(removed.begin(), removed.end());
    return removed;
}

bool SetCheck::all_good() const {
    for (const FileCheck &f : files)
        if (f.status != FileCheck::Good) return false;
    return true;
}

bool SetCheck::repairable(const RecoverySet &set) const {
    for (const FileCheck &f : files)
        if (f.status == FileCheck::Unusable) return false;
    return missing_slices <= set.recovery.size();
}

RecoveryError check_files(const RecoverySet &set, const std::string &folder, const FileOps *files,
                          const RecoveryWatch &watch, SetCheck *check, std::string *error_path) {
    const FileOps &ops = files_or_native(files);
    check->files.assign(set.files.size(), FileCheck());
    check->missing_slices = 0;
    uint64_t total = 0, done = 0;
    for (const Par2FileEntry &e : set.files) total += e.length;
    std::vector<uint8_t> piece, slice(size_t(set.slice_size));
    // A file whose whole hash fails (or whose size is wrong) is looked at
    // slice by slice; false when cancelled.
    auto settle = [&](size_t i, FileHandle file, bool good) {
        const Par2FileEntry &entry = set.files[i];
        FileCheck &fc = check->files[i];
        uint64_t slices = slices_of(entry.length, set.slice_size);
        if (good) {
            fc.good_slices.assign(size_t(slices), true);
            return true;
        }
        fc.status = FileCheck::Damaged;
        for (uint64_t s = 0; s < slices; ++s) {
            if (cancelled(watch)) return false;
            bool ok = read_slice(ops, file, fc.size_on_disk, entry.length, set.slice_size, s, slice.data()) &&
                      slice_matches(slice.data(), set.slice_size, set.checks[i][size_t(s)]);
            fc.good_slices[size_t(s)] = ok;
            if (!ok) ++fc.missing_slices;
        }
        check->missing_slices += fc.missing_slices;
        return true;
    };
    // The files of the right size are hashed whole first (most files are
    // good), several side by side.
    std::vector<size_t> batch;  // files
    std::vector<FileHandle> handles;
    std::vector<uint64_t> lengths;
    auto close_batch = [&]() {
        for (FileHandle h : handles) ops.close(h);
        batch.clear(), handles.clear(), lengths.clear();
    };
    auto hash_batch = [&]() {
        std::vector<Md5Digest> digests;
        std::vector<bool> ok(batch.size(), true);
        auto between = [&](uint64_t at) {
            if (watch.progress) watch.progress(watch.context, done + at, total);
            return !cancelled(watch);
        };
        if (!hash_files(ops, handles, lengths, &piece, &digests, &ok, between))
            return close_batch(), false;
        for (size_t b = 0; b < batch.size(); ++b) {
            if (!settle(batch[b], handles[b], ok[b] && digests[b] == set.files[batch[b]].hash))
                return close_batch(), false;
            done += lengths[b];
        }
        close_batch();
        return true;
    };
    for (size_t i = 0; i < set.files.size(); ++i) {
        const Par2FileEntry &entry = set.files[i];
        FileCheck &fc = check->files[i];
        uint64_t slices = slices_of(entry.length, set.slice_size);
        if (!set.described[i] || (slices && set.checks[i].empty()) || !is_bare_file_name(entry.name.c_str())) {
            fc.status = FileCheck::Unusable;
            continue;
        }
        fc.good_slices.assign(size_t(slices), false);
        // Read whole by the load and as described: good without opening it
        // again. Anything else is looked at slice by slice below.
        if (i < set.read_whole.size() && set.read_whole[i].done && set.read_whole[i].size == entry.length &&
            set.read_whole[i].md5 == entry.hash) {
            fc.size_on_disk = entry.length;
            fc.good_slices.assign(size_t(slices), true);
            done += entry.length;
            if (watch.progress) watch.progress(watch.context, done, total);
            continue;
        }
        std::string path = join_path(folder, entry.name);
        FileHandle file = ops.open_read(path.c_str());
        if (!file) {
            fc.status = FileCheck::Missing;
            fc.missing_slices = uint32_t(slices);
            check->missing_slices += slices;
            continue;
        }
        if (!ops.size(file, &fc.size_on_disk)) fc.size_on_disk = 0;
        if (fc.size_on_disk == entry.length) {
            batch.push_back(i), handles.push_back(file), lengths.push_back(entry.length);
            if (batch.size() == files_together() && !hash_batch()) return RecoveryError::Cancelled;
            continue;
        }
        if (!settle(i, file, false)) return ops.close(file), close_batch(), RecoveryError::Cancelled;
        ops.close(file);
        done += entry.length;
    }
    if (!hash_batch()) return RecoveryError::Cancelled;
    (void)error_path;
    return RecoveryError::None;
}

RepairOutcome stage_repair(const RecoverySet &set, const SetCheck &check, const std::string &folder,
                           const FileOps *files, const RecoveryWatch &watch, uint64_t memory_budget,
                           StagedRepair *staged) {
    const FileOps &ops = files_or_native(files);
    RepairOutcome out;
    staged->files.clear();
    auto fail = [&out](RecoveryError error, const std::string &path) {
        out.error = error;
        out.path = path;
        return out;
    };
    if (!check.repairable(set)) return fail(check.missing_slices > set.recovery.size() ? RecoveryError::NotEnough
                                                                                     : RecoveryError::NoRecoverySet, "");
    const uint64_t slice_size = set.slice_size;

    // Every slice's number in the set's order; the missing ones in a list.
    std::vector<uint64_t> first_slice(set.files.size());
    uint64_t count = 0;
    for (size_t i = 0; i < set.files.size(); ++i) {
        first_slice[i] = count;
        count += slices_of(set.files[i].length, slice_size);
    }
    if (count > kMaxInputSlices) return fail(RecoveryError::NoRecoverySet, "");
    const std::vector<uint16_t> logs = input_slice_logs(uint32_t(count));
    std::vector<uint64_t> missing;  // slice numbers
    std::vector<std::pair<size_t, uint64_t>> missing_at;  // file, slice within it
    for (size_t i = 0; i < set.files.size(); ++i)
        for (uint64_t s = 0; s < check.files[i].good_slices.size(); ++s)
            if (!check.files[i].good_slices[size_t(s)]) {
                missing.push_back(first_slice[i] + s);
                missing_at.emplace_back(i, s);
            }
    const uint32_t m = uint32_t(missing.size());

    // The matrix of the missing slices' constants under the chosen recovery
    // slices' exponents, inverted: it maps the recovery slices, less the
    // known slices' shares, onto the missing slices.
    std::vector<RecoverySet::Slice> used(set.recovery.begin(), set.recovery.begin() + m);
    std::vector<uint16_t> inverse(size_t(m) * m);
    for (uint32_t j = 0; j < m; ++j)
        for (uint32_t k = 0; k < m; ++k) inverse[size_t(j) * m + k] = input_slice_power(logs[size_t(missing[k])], used[j].exponent);
    if (m && !gf16_invert_matrix(&inverse, m)) return fail(RecoveryError::Singular, "");

    // The missing slices are made in bands of their bytes, as many as fit the
    // memory budget at once; each band is summed from the same bytes of the
    // recovery and good slices and written into the files being rebuilt.
    // Bands no wider than a group of sources' share: many sources a group
    // save more than fewer passes do. The two groups hold half as many
    // sources as there are slices to rebuild at the most (few rebuilt bytes
    // stay in the cache anyway), so that they weigh half the rebuilt bands.
    const uint64_t budget = memory_budget ? memory_budget : kRepairBudget;
    const uint64_t group = std::min<uint64_t>(kRepairGroupSources, std::max<uint32_t>(m / 4, 1));
    uint64_t band = slice_size;
    const uint64_t widest =
        std::max<uint64_t>(64, std::min<uint64_t>(budget / std::max<uint32_t>(m, 1), kRepairGroupBytes / group) / 64 * 64);
    if (m && band > widest) {
        band = widest;
        // Bands of even widths: the last is no sliver that costs a whole pass.
        const uint64_t bands = (slice_size + band - 1) / band;
        band = ((slice_size + bands - 1) / bands + 63) / 64 * 64;
    }
    const uint64_t passes = m ? (slice_size + band - 1) / band : 0;
    uint8_t *rebuilt = nullptr;
    if (m) {
        rebuilt = static_cast<uint8_t *>(std::calloc(size_t(m), size_t(std::min(band, slice_size))));
        if (!rebuilt) return fail(RecoveryError::OutOfMemory, "");
    }
    struct Freer {
        uint8_t *p;
        ~Freer() { std::free(p); }
    } freer{rebuilt};
    std::vector<uint8_t *> targets(m);
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(kReadPiece, slice_size)));
    uint64_t total = 0, done = 0;
    for (const FileCheck &f : check.files)
        for (bool g : f.good_slices) total += g ? slice_size : 0;
    total += uint64_t(m) * slice_size;

    // The files to rebuild, written anew beside the damaged ones: first their
    // good slices, then the rebuilt bands; checked whole before they are put in place.
    struct Rebuilding {
        size_t file;
        std::string temporary;
        FileHandle handle = nullptr;
        FileInfo written;
    };
    std::vector<Rebuilding> work;
    auto drop_all = [&]() {
        for (Rebuilding &r : work) {
            if (r.handle) ops.close(r.handle), r.handle = nullptr;
            if (r.written.kind == FileKind::Regular) remove_written_file(ops, r.temporary.c_str(), r.written);
        }
    };
    auto failing = [&](RecoveryError error, const std::string &path) {
        drop_all();
        return fail(error, path);
    };
    std::vector<size_t> work_of(set.files.size(), SIZE_MAX);
    for (size_t i = 0; i < set.files.size(); ++i) {
        const FileCheck &fc = check.files[i];
        if (fc.status == FileCheck::Good) continue;
        const Par2FileEntry &entry = set.files[i];
        std::string path = join_path(folder, entry.name);
        Rebuilding r;
        r.file = i;
        r.temporary = free_name(ops, join_path(folder, rebuilding_name(set, entry.name)), "");
        r.handle = ops.create_write(r.temporary.c_str());
        if (!r.handle) return failing(RecoveryError::CannotCreate, r.temporary);
        if (!ops.inspect_open || !ops.inspect_open(r.handle, &r.written)) r.written = FileInfo();
        work_of[i] = work.size();
        work.push_back(r);
        FileHandle source = fc.status == FileCheck::Damaged ? ops.open_read(path.c_str()) : nullptr;
        if (fc.status == FileCheck::Damaged && !source) return failing(RecoveryError::CannotOpen, path);
        bool ok = true;
        for (uint64_t s = 0; ok && s < fc.good_slices.size(); ++s) {
            if (!fc.good_slices[size_t(s)]) continue;
            for (uint64_t at = s * slice_size, end = std::min(entry.length, at + slice_size); ok && at < end;) {
                size_t n = size_t(std::min<uint64_t>(buffer.size(), end - at));
                ok = read_at(ops, source, at, buffer.data(), n) && ops.seek(r.handle, at) &&
                     write_exactly(ops, r.handle, buffer.data(), n);
                at += n;
            }
        }
        if (source) ops.close(source);
        if (!ok) return failing(RecoveryError::CannotWrite, r.temporary);
    }

    // The recovery and known slices are summed a group at a time, one group
    // read on this thread while the other is summed in the background.
    std::unique_ptr<GroupSum> summing(new GroupSum);
    if (m && !summing->reserve(sum_group_size(band, m, group * band), size_t(std::min(band, slice_size)), m))
        return failing(RecoveryError::OutOfMemory, "");
    std::vector<uint16_t> powers(m), values(m);
    // The known slices' factors are the same in every pass: made in the first
    // and kept for the others where they are not many.
    uint64_t known_slices = 0;
    for (const FileCheck &f : check.files)
        if (f.status != FileCheck::Missing)
            for (bool g : f.good_slices) known_slices += g;
    const bool keep_known = passes > 1 && known_slices * m <= kMaxKeptFactors;
    std::vector<uint16_t> known_factors;
    for (uint64_t pass = 0; pass < passes; ++pass) {
        const uint64_t lo = pass * band, width = std::min(band, slice_size - lo);
        std::memset(rebuilt, 0, size_t(uint64_t(m) * width));
        for (uint32_t k = 0; k < m; ++k) targets[k] = rebuilt + size_t(uint64_t(k) * width);
        summing->begin(targets.data(), size_t(width), size_t(width));
        // The recovery slices' shares.
        for (uint32_t j = 0; j < m; ++j) {
            if (cancelled(watch)) return failing(RecoveryError::Cancelled, "");
            FileHandle file = ops.open_read(used[j].path.c_str());
            bool ok = file && read_at(ops, file, used[j].offset + lo, summing->slot(), size_t(width));
            if (file) ops.close(file);
            if (!ok) return failing(RecoveryError::CannotRead, used[j].path);
            for (uint32_t k = 0; k < m; ++k) values[k] = inverse[size_t(k) * m + j];
            if (summing->add(values.data())) summing->flush();
            done += width;
            if (watch.progress) watch.progress(watch.context, done, total);
        }
        // The known slices' shares: slice i adds sum over j of inverse[k][j] * c_i^e_j.
        size_t known_at = 0;
        for (size_t i = 0; i < set.files.size(); ++i) {
            const FileCheck &fc = check.files[i];
            if (fc.status == FileCheck::Missing) continue;
            bool any = false;
            for (bool g : fc.good_slices) any = any || g;
            if (!any) continue;
            std::string path = join_path(folder, set.files[i].name);
            FileHandle file = ops.open_read(path.c_str());
            if (!file) return failing(RecoveryError::CannotOpen, path);
            for (uint64_t s = 0; s < fc.good_slices.size(); ++s) {
                if (!fc.good_slices[size_t(s)]) continue;
                if (cancelled(watch)) return ops.close(file), failing(RecoveryError::Cancelled, "");
                const size_t known = known_at++;
                uint64_t start = s * slice_size + lo, length = set.files[i].length;
                uint64_t have = start < length ? std::min(width, length - start) : 0;
                if (have == 0) continue;  // this band of the slice is all padding
                uint8_t *slot = summing->slot();
                if (start + have > fc.size_on_disk || !read_at(ops, file, start, slot, size_t(have)))
                    return ops.close(file), failing(RecoveryError::CannotRead, path);
                std::memset(slot + have, 0, size_t(width - have));
                if (pass > 0 && keep_known) {
                    if (summing->add(&known_factors[known * m])) summing->flush();
                } else {
                    uint16_t log = logs[size_t(first_slice[i] + s)];
                    for (uint32_t j = 0; j < m; ++j) powers[j] = input_slice_power(log, used[j].exponent);
                    for (uint32_t k = 0; k < m; ++k) {
                        uint16_t factor = 0;
                        for (uint32_t j = 0; j < m; ++j) factor ^= gf16_mul(inverse[size_t(k) * m + j], powers[j]);
                        values[k] = factor;
                    }
                    if (keep_known) known_factors.insert(known_factors.end(), values.begin(), values.end());
                    if (summing->add(values.data())) summing->flush();
                }
                done += width;
                if (watch.progress) watch.progress(watch.context, done, total);
            }
            ops.close(file);
        }
        summing->finish();
        // The band of each rebuilt slice into its file.
        for (uint32_t k = 0; k < m; ++k) {
            size_t i = missing_at[k].first;
            uint64_t start = missing_at[k].second * slice_size + lo, length = set.files[i].length;
            if (start >= length) continue;
            Rebuilding &r = work[work_of[i]];
            if (!ops.seek(r.handle, start) ||
                !write_exactly(ops, r.handle, targets[k], size_t(std::min(width, length - start))))
                return failing(RecoveryError::CannotWrite, r.temporary);
        }
    }
    for (Rebuilding &r : work) ops.close(r.handle), r.handle = nullptr;
    summing.reset();  // its memory and the rebuilt bands are not needed any more
    std::free(rebuilt);
    freer.p = nullptr;

    // Each file read back whole, several side by side: its hash must be its
    // description's.
    std::vector<uint8_t> piece;
    for (size_t first = 0; first < work.size(); first += files_together()) {
        const size_t end = std::min(work.size(), first + files_together());
        std::vector<FileHandle> handles;
        std::vector<uint64_t> lengths;
        std::vector<bool> ok;
        for (size_t w = first; w < end; ++w) {
            const Par2FileEntry &entry = set.files[work[w].file];
            FileHandle file = ops.open_read(work[w].temporary.c_str());
            uint64_t size = 0;
            ok.push_back(file && ops.size(file, &size) && size == entry.length);
            handles.push_back(file), lengths.push_back(entry.length);
        }
        std::vector<Md5Digest> digests;
        hash_files(ops, handles, lengths, &piece, &digests, &ok, [](uint64_t) { return true; });
        for (FileHandle file : handles)
            if (file) ops.close(file);
        for (size_t w = first; w < end; ++w) {
            const Par2FileEntry &entry = set.files[work[w].file];
            if (!ok[w - first] || digests[w - first] != entry.hash)
                return failing(RecoveryError::RebuiltWrong, join_path(folder, entry.name));
        }
    }
    for (const Rebuilding &r : work) staged->files.push_back(StagedRepair::File{r.file, r.temporary, r.written});
    return out;
}

RepairOutcome commit_repair(const RecoverySet &set, const std::string &folder, const FileOps *files,
                            StagedRepair *staged) {
    const FileOps &ops = files_or_native(files);
    RepairOutcome out;
    for (StagedRepair::File &r : staged->files) {
        const Par2FileEntry &entry = set.files[r.file];
        std::string path = join_path(folder, entry.name);
        if (file_exists(ops, path.c_str())) {
            std::string aside = free_name(ops, path, ".damaged");
            if (std::rename(path.c_str(), aside.c_str()) != 0) {
                out.error = RecoveryError::CannotReplace, out.path = path;
                break;
            }
            out.kept.push_back(aside);
        }
        if (std::rename(r.temporary.c_str(), path.c_str()) != 0) {
            out.error = RecoveryError::CannotReplace, out.path = r.temporary;
            break;
        }
        r.written = FileInfo();  // in place
        out.rebuilt.push_back(entry.name);
    }
    discard_repair(files, staged);
    return out;
}

void discard_repair(const FileOps *files, StagedRepair *staged) {
    const FileOps &ops = files_or_native(files);
    for (const StagedRepair::File &r : staged->files)
        if (r.written.kind == FileKind::Regular) remove_written_file(ops, r.temporary.c_str(), r.written);
    staged->files.clear();
}

RepairOutcome repair_files(const RecoverySet &set, const SetCheck &check, const std::string &folder,
                           const FileOps *files, const RecoveryWatch &watch, uint64_t memory_budget) {
    StagedRepair staged;
    RepairOutcome out = stage_repair(set, check, folder, files, watch, memory_budget, &staged);
    return out.error != RecoveryError::None ? out : commit_repair(set, folder, files, &staged);
}

}  // namespace morvanta
