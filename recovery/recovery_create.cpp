// Making a recovery set: the files are read once (one pass while the recovery
// slices fit the memory budget), hashed and summed into the recovery slices,
// which are written at the end.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/path_join.h"
#include "recovery/crc32_fold.h"
#include "recovery/file_io.h"
#include "recovery/gf16.h"
#include "recovery/recovery_set.h"
#include "recovery/reed_solomon.h"
#include "recovery/region_sum.h"

namespace morvanta {
namespace {

constexpr uint64_t kHeadSize = 16 * 1024;  // the hashed head of a file
constexpr uint64_t kTargetSlices = 1000;
constexpr uint64_t kMaxSlicesPerFile = 64;
constexpr uint64_t kMinSliceSize = 4096;
constexpr uint64_t kMaxSliceSize = 64 * 1024 * 1024;
// Recovery slices held in memory at once; beyond it the files are read again
// for each further band of the slices.
constexpr uint64_t kMemoryBudget = sizeof(void *) >= 8 ? uint64_t(1) << 30 : uint64_t(256) << 20;
// Input slices summed at once: about this many bytes of them (see
// sum_group_size); two such groups are held.
constexpr uint64_t kGroupBytes = 16 * 1024 * 1024;
// Input files held open at once while their slices are read in turn.
constexpr size_t kOpenFiles = 64;

uint64_t round_up4(uint64_t v) { return (v + 3) / 4 * 4; }

struct InputFile {
    std::string name;
    uint64_t length = 0;
    Par2FileEntry entry;
    std::vector<Par2SliceCheck> checks;
    uint64_t first_slice = 0;  // its first slice's number in the set's order
};

struct OutputFile {
    std::string path;
    uint32_t first = 0, count = 0;  // exponents
};

// A block of memory that may fail to come.
struct Memory {
    uint8_t *data = nullptr;
    explicit Memory(size_t size) : data(static_cast<uint8_t *>(std::calloc(size ? size : 1, 1))) {}
    ~Memory() { std::free(data); }
    Memory(const Memory &) = delete;
    Memory &operator=(const Memory &) = delete;
};

std::string volume_file_name(const std::string &base, uint32_t first, uint32_t count, int width) {
    char text[64];
    std::snprintf(text, sizeof text, ".vol%0*u+%0*u.par2", width, unsigned(first), width, unsigned(count));
    return base + text;
}

bool cancelled(const RecoveryWatch &w) { return w.cancel && w.cancel->load() != 0; }

// The recovery files, by name (no folder yet): each no larger than the largest
// input file unless a count is asked for, the slices spread evenly.
std::vector<OutputFile> plan_outputs(const std::vector<uint64_t> &sizes, uint64_t slice_size, uint32_t recovery,
                                     uint32_t requested_files, const std::string &base_name) {
    uint64_t largest = *std::max_element(sizes.begin(), sizes.end());
    uint32_t file_count = requested_files;
    if (file_count == 0) {
        uint64_t per_file = std::max<uint64_t>(1, largest / (slice_size + kPar2HeaderSize + 4));
        file_count = uint32_t((recovery + per_file - 1) / per_file);
        // Every file repeats the packets that describe the set; with many
        // small files to protect they outweigh the recovery data, so there
        // are no more files than copies of them the recovery data outweighs.
        // Names and the creator's text are counted at a fixed 64 bytes each,
        // so that the plan follows from the sizes alone (the split plans its
        // names with it before the files exist).
        uint64_t critical = 2 * kPar2HeaderSize + 12 + 16 * uint64_t(sizes.size()) + 64;
        for (uint64_t size : sizes) critical += 2 * kPar2HeaderSize + 56 + 64 + 16 + 20 * slices_of(size, slice_size);
        uint64_t copies = std::max<uint64_t>(1, uint64_t(recovery) * slice_size / critical);
        if (file_count > copies) file_count = uint32_t(copies);
    }
    file_count = std::max<uint32_t>(1, std::min(file_count, recovery));
    int width = 2;
    for (uint32_t v = recovery; v >= 100; v /= 10) ++width;
    std::vector<OutputFile> outputs(file_count);
    for (uint32_t f = 0, first = 0; f < file_count; ++f) {
        uint32_t count = recovery / file_count + (f < recovery % file_count ? 1 : 0);
        outputs[f].first = first;
        outputs[f].count = count;
        outputs[f].path = volume_file_name(base_name, first, count, width);
        first += count;
    }
    return outputs;
}

// Whether two paths of one folder name the same file where names are compared
// without case (Windows), and so anywhere.
bool same_name(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x + 32);
        if (y >= 'A' && y <= 'Z') y = char(y + 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

uint64_t choose_slice_size(const std::vector<uint64_t> &file_sizes) {
    uint64_t largest = 0;
    for (uint64_t s : file_sizes) largest = std::max(largest, s);
    if (largest == 0) return 4;
    uint64_t files = file_sizes.empty() ? 1 : file_sizes.size();
    uint64_t per_file = std::max<uint64_t>(1, std::min(kMaxSlicesPerFile, kTargetSlices / files));
    uint64_t size = round_up4((largest + per_file - 1) / per_file);
    size = std::max(size, std::min(kMinSliceSize, round_up4(largest)));
    return std::min(size, kMaxSliceSize);
}

uint64_t count_input_slices(const std::vector<uint64_t> &file_sizes, uint64_t slice_size) {
    uint64_t total = 0;
    for (uint64_t s : file_sizes) total += slices_of(s, slice_size);
    return total;
}

uint32_t recovery_slices_for_percent(uint64_t input_slices, uint32_t percent) {
    uint64_t count = (input_slices * percent + 99) / 100;
    if (count < 1) count = 1;
    return count > kMaxRecoveryExponent + 1 ? kMaxRecoveryExponent + 1 : uint32_t(count);
}

std::vector<std::string> recovery_file_names(const std::vector<uint64_t> &file_sizes, uint32_t percent,
                                             uint32_t recovery_files, const std::string &base_name) {
    if (file_sizes.empty()) return {};
    const uint64_t slice_size = choose_slice_size(file_sizes);
    const uint64_t input_slices = count_input_slices(file_sizes, slice_size);
    if (input_slices > kMaxInputSlices) return {};
    std::vector<std::string> names(1, base_name + ".par2");
    for (const OutputFile &o : plan_outputs(file_sizes, slice_size, recovery_slices_for_percent(input_slices, percent),
                                            recovery_files, base_name))
        names.push_back(o.path);
    return names;
}

CreateOutcome create_recovery_files(const CreateRequest &request) {
    const FileOps &ops = files_or_native(request.files);
    CreateOutcome out;
    auto fail = [&out](RecoveryError error, const std::string &path) {
        out.error = error;
        out.path = path;
        return out;
    };

    if (request.names.empty()) return fail(RecoveryError::CannotOpen, request.folder);

    // The sizes and heads first: the set's order of the files, and so the
    // number of every slice, comes from their IDs.
    std::vector<InputFile> inputs(request.names.size());
    std::vector<uint64_t> sizes;
    std::vector<uint8_t> head(kHeadSize);
    for (size_t i = 0; i < inputs.size(); ++i) {
        InputFile &in = inputs[i];
        in.name = request.names[i];
        std::string path = join_path(request.folder, in.name);
        FileHandle file = ops.open_read(path.c_str());
        if (!file) return fail(RecoveryError::CannotOpen, path);
        bool ok = ops.size(file, &in.length);
        size_t head_size = size_t(std::min(in.length, kHeadSize));
        ok = ok && read_exactly(ops, file, head.data(), head_size);
        ops.close(file);
        if (!ok) return fail(RecoveryError::CannotRead, path);
        in.entry.name = in.name;
        in.entry.length = in.length;
        in.entry.hash_16k = md5(head.data(), head_size);
        in.entry.id = par2_file_id(in.entry.hash_16k, in.length, in.name);
        sizes.push_back(in.length);
    }
    const uint64_t slice_size = request.slice_size ? round_up4(request.slice_size) : choose_slice_size(sizes);
    out.slice_size = slice_size;
    out.input_slices = count_input_slices(sizes, slice_size);
    if (out.input_slices > kMaxInputSlices) return fail(RecoveryError::TooManySlices, "");
    const uint32_t recovery = recovery_slices_for_percent(out.input_slices, request.percent);
    out.recovery_slices = recovery;

    std::vector<size_t> order(inputs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&inputs](size_t a, size_t b) { return par2_id_less(inputs[a].entry.id, inputs[b].entry.id); });
    uint64_t next_slice = 0;
    for (size_t i : order) {
        inputs[i].first_slice = next_slice;
        next_slice += slices_of(inputs[i].length, slice_size);
    }
    const std::vector<uint16_t> logs = input_slice_logs(uint32_t(out.input_slices));

    std::vector<OutputFile> outputs = plan_outputs(sizes, slice_size, recovery, request.recovery_files,
                                                   request.base_name);
    for (OutputFile &o : outputs) o.path = join_path(request.folder, o.path);
    const std::string index_path = join_path(request.folder, request.base_name + ".par2");
    // A recovery file never takes a file's name (a volume named BASE.par2
    // would be overwritten by the index).
    for (const std::string &name : request.names) {
        std::string volume = join_path(request.folder, name);
        if (same_name(volume, index_path)) return fail(RecoveryError::NameTaken, volume);
        for (const OutputFile &o : outputs)
            if (same_name(volume, o.path)) return fail(RecoveryError::NameTaken, volume);
    }
    if (!request.overwrite) {
        if (file_exists(ops, index_path.c_str())) return fail(RecoveryError::Exists, index_path);
        for (const OutputFile &o : outputs)
            if (file_exists(ops, o.path.c_str())) return fail(RecoveryError::Exists, o.path);
        // An earlier set for these files under other names is replaced only when asked for.
        std::vector<std::string> earlier;
        find_recovery_files_of(request.folder, request.names[0], request.files, {}, &earlier);
        if (!earlier.empty()) return fail(RecoveryError::Exists, earlier[0]);
    }

    // Bands of the slices' bytes, as many as the memory budget asks for.
    const uint64_t budget = request.memory_budget ? request.memory_budget : kMemoryBudget;
    uint64_t band = slice_size;
    if (uint64_t(recovery) * band > budget) band = std::max<uint64_t>(64, budget / recovery / 64 * 64);
    std::unique_ptr<Memory> sums(new Memory(size_t(uint64_t(recovery) * std::min(band, slice_size))));
    // Input slices are summed a group at a time, two groups: one is read and
    // hashed on this thread while the other is summed in the background.
    const size_t group = sum_group_size(slice_size, recovery, kGroupBytes);
    GroupSum summing;
    if (!summing.reserve(group, size_t(slice_size), recovery)) return fail(RecoveryError::OutOfMemory, "");
    struct Slot {  // a slice in the group being read: its file and bytes
        size_t input;
        uint64_t have;
    };
    std::vector<Slot> slots;
    std::vector<uint16_t> powers(recovery);
    if (!sums->data) return fail(RecoveryError::OutOfMemory, "");
    std::vector<uint8_t *> bands(recovery);
    uint64_t total_bytes = 0;
    for (uint64_t s : sizes) total_bytes += s;
    const uint64_t passes = (slice_size + band - 1) / band;
    uint64_t done = 0;

    // The recovery files are written band by band into temporary files
    // beside them (the first band creates them), and put in place only when
    // all are written: a set that fails part-way leaves the earlier one whole.
    // The last temporary is the index's.
    std::vector<FileHandle> handles(outputs.size(), nullptr);
    std::vector<std::string> temporaries(outputs.size() + 1);
    std::vector<FileInfo> created(outputs.size() + 1);  // what was written, the only thing ever removed
    auto close_all = [&]() {
        for (FileHandle &h : handles)
            if (h) ops.close(h), h = nullptr;
    };
    auto remove_all = [&]() {
        close_all();
        for (size_t f = 0; f < temporaries.size(); ++f)
            if (created[f].kind == FileKind::Regular) remove_written_file(ops, temporaries[f].c_str(), created[f]);
    };
    // A temporary file in the folder, open for writing.
    auto create_temporary = [&](size_t f, FileHandle *handle) {
        char path[kTempPathSize];
        if (!ops.create_temp || !ops.create_temp(request.folder.c_str(), "par", false, path)) return false;
        temporaries[f] = path;
        *handle = ops.open_write(path);
        if (!*handle) {
            ops.remove(path);
            temporaries[f].clear();
            return false;
        }
        if (!ops.inspect_open || !ops.inspect_open(*handle, &created[f])) created[f] = FileInfo();
        return true;
    };
    std::vector<std::unique_ptr<Md5>> packet_hashes(recovery);
    std::vector<Md5> wholes(inputs.size());  // each file's hash, made in the first pass
    Md5Digest set_id{};
    std::vector<uint8_t> critical;

    for (uint64_t pass = 0; pass < passes; ++pass) {
        const uint64_t lo = pass * band, width_bytes = std::min(band, slice_size - lo);
        std::memset(sums->data, 0, size_t(uint64_t(recovery) * width_bytes));
        for (uint32_t j = 0; j < recovery; ++j) bands[j] = sums->data + size_t(uint64_t(j) * width_bytes);
        const size_t stride = size_t(pass == 0 ? slice_size : width_bytes);
        summing.begin(bands.data(), size_t(width_bytes), stride);
        // The first pass hashes each group's slices (for the checksums and
        // the files' hashes, in the files' order) on this thread.
        auto hash_group = [&]() {
            const size_t n = slots.size();
            std::vector<Md5> slice_hashes(n);
            std::vector<Md5 *> hashes;
            std::vector<const uint8_t *> data;
            std::vector<size_t> sizes;
            for (size_t k = 0; k < n; ++k) {
                const uint8_t *bytes = summing.source(k);
                hashes.push_back(&wholes[slots[k].input]);  // the file's bytes, without the padding
                data.push_back(bytes);
                sizes.push_back(size_t(slots[k].have));
                hashes.push_back(&slice_hashes[k]);
                data.push_back(bytes);
                sizes.push_back(size_t(slice_size));
            }
            Md5::update_many(hashes.data(), data.data(), sizes.data(), hashes.size());
            for (size_t k = 0; k < n; ++k) {
                Par2SliceCheck check;
                check.md5 = slice_hashes[k].finish();
                check.crc32 = crc32_of(summing.source(k), size_t(slice_size));
                inputs[slots[k].input].checks.push_back(check);
            }
        };
        // The group read is hashed, waits for the one before to be summed
        // (this thread helping), and goes to the background in its turn.
        auto sum_group = [&]() {
            if (slots.empty()) return;
            if (pass == 0) hash_group();
            summing.flush();
            slots.clear();
        };
        // Slice s of every file in turn, so that a group holds slices of
        // many files and their hashes run side by side. Files stay open
        // between their slices, up to kOpenFiles of them.
        uint64_t most_slices = 0;
        for (const InputFile &in : inputs) most_slices = std::max(most_slices, slices_of(in.length, slice_size));
        std::vector<FileHandle> open_files(inputs.size(), nullptr);
        size_t open_count = 0;
        auto close_inputs = [&]() {
            for (FileHandle &h : open_files)
                if (h) ops.close(h), h = nullptr;
        };
        for (uint64_t s = 0; s < most_slices; ++s) {
            for (size_t i = 0; i < inputs.size(); ++i) {
                InputFile &in = inputs[i];
                const uint64_t slices = slices_of(in.length, slice_size);
                if (s >= slices) continue;
                if (cancelled(request.watch)) return close_inputs(), remove_all(), fail(RecoveryError::Cancelled, "");
                const uint64_t start = s * slice_size;
                const uint64_t have = std::min(slice_size, in.length - start);
                if (pass > 0 && have <= lo) continue;  // this band of the slice is all padding
                const std::string path = join_path(request.folder, in.name);
                FileHandle &file = open_files[i];
                if (!file) {
                    file = ops.open_read(path.c_str());
                    if (!file) return close_inputs(), remove_all(), fail(RecoveryError::CannotOpen, path);
                    ++open_count;
                }
                uint8_t *slot = summing.slot();
                const uint64_t at = pass == 0 ? start : start + lo;
                const uint64_t take = pass == 0 ? have : std::min(have - lo, width_bytes);
                if (!read_at(ops, file, at, slot, size_t(take)))
                    return close_inputs(), remove_all(), fail(RecoveryError::CannotRead, path);
                std::memset(slot + take, 0, size_t(stride - take));
                if (s + 1 == slices || open_count > kOpenFiles) ops.close(file), file = nullptr, --open_count;
                slots.push_back(Slot{i, have});
                const uint16_t log = logs[size_t(in.first_slice + s)];
                for (uint32_t j = 0; j < recovery; ++j) powers[j] = input_slice_power(log, j);
                if (summing.add(powers.data())) sum_group();
                done += have;
                if (request.watch.progress) request.watch.progress(request.watch.context, done, total_bytes * passes);
            }
        }
        close_inputs();
        sum_group();
        summing.finish();
        if (pass == 0)
            for (size_t i = 0; i < inputs.size(); ++i) inputs[i].entry.hash = wholes[i].finish();

        if (pass == 0) {
            // Now the set is known: its ID and the packets every file carries.
            std::vector<Md5Digest> ids;
            for (size_t i : order) ids.push_back(inputs[i].entry.id);
            std::vector<uint8_t> main_body = par2_main_body(slice_size, ids);
            set_id = md5(main_body.data(), main_body.size());
            auto add = [&critical](const std::vector<uint8_t> &p) { critical.insert(critical.end(), p.begin(), p.end()); };
            add(par2_packet(Par2PacketType::Main, set_id, main_body));
            for (size_t i : order) {
                add(par2_packet(Par2PacketType::FileDescription, set_id, par2_file_description_body(inputs[i].entry)));
                add(par2_packet(Par2PacketType::SliceChecksums, set_id,
                                par2_slice_checksums_body(inputs[i].entry.id, inputs[i].checks)));
            }
            add(par2_packet(Par2PacketType::Creator, set_id, par2_creator_body(request.creator)));
            for (size_t f = 0; f < outputs.size(); ++f) {
                if (!create_temporary(f, &handles[f])) return remove_all(), fail(RecoveryError::CannotCreate, outputs[f].path);
                if (!write_exactly(ops, handles[f], critical.data(), critical.size()))
                    return remove_all(), fail(RecoveryError::CannotWrite, outputs[f].path);
            }
        }
        // Each recovery slice's packet: header, exponent, data. Its hash is
        // known only after the last band: the hashes of all of them are
        // taken side by side, and the header is written in the last pass.
        const bool last = pass + 1 == passes;
        {
            std::vector<Md5 *> hashes(recovery);
            std::vector<const uint8_t *> data(bands.begin(), bands.end());
            std::vector<size_t> sizes(recovery, size_t(width_bytes));
            for (uint32_t j = 0; j < recovery; ++j) {
                if (pass == 0) {
                    packet_hashes[j].reset(new Md5);
                    packet_hashes[j]->update(set_id.data(), 16);
                    packet_hashes[j]->update(par2_type_field(Par2PacketType::RecoverySlice), 16);
                    uint8_t exponent[4];
                    put_le32(exponent, j);
                    packet_hashes[j]->update(exponent, 4);
                }
                hashes[j] = packet_hashes[j].get();
            }
            Md5::update_many(hashes.data(), data.data(), sizes.data(), recovery);
        }
        for (size_t f = 0; f < outputs.size(); ++f) {
            uint64_t packet_size = kPar2HeaderSize + 4 + slice_size;
            for (uint32_t j = outputs[f].first; j < outputs[f].first + outputs[f].count; ++j) {
                uint64_t at = critical.size() + uint64_t(j - outputs[f].first) * packet_size;
                bool ok = true;
                if (last) {
                    uint8_t header[kPar2HeaderSize + 4];
                    par2_header(Par2PacketType::RecoverySlice, set_id, 4 + slice_size, packet_hashes[j]->finish(), header);
                    put_le32(header + kPar2HeaderSize, j);
                    ok = ops.seek(handles[f], at) && write_exactly(ops, handles[f], header, sizeof header);
                }
                // One pass writes each file from its start to its end.
                ok = ok && (passes == 1 || ops.seek(handles[f], at + kPar2HeaderSize + 4 + lo)) &&
                     write_exactly(ops, handles[f], bands[j], size_t(width_bytes));
                if (!ok) return remove_all(), fail(RecoveryError::CannotWrite, outputs[f].path);
            }
        }
    }
    // Whole on the disk before any of them takes a name.
    for (size_t f = 0; f < handles.size(); ++f)
        if (ops.flush && !ops.flush(handles[f])) return remove_all(), fail(RecoveryError::CannotWrite, outputs[f].path);
    close_all();

    // The index file: the packets that describe the set, no recovery data.
    const size_t index_slot = outputs.size();
    FileHandle index = nullptr;
    if (!create_temporary(index_slot, &index)) return remove_all(), fail(RecoveryError::CannotCreate, index_path);
    bool ok = write_exactly(ops, index, critical.data(), critical.size()) && (!ops.flush || ops.flush(index));
    ops.close(index);
    if (!ok) return remove_all(), fail(RecoveryError::CannotWrite, index_path);

    // All written: each put in place under its name, the index last.
    for (size_t f = 0; f < temporaries.size(); ++f) {
        const std::string &target = f == index_slot ? index_path : outputs[f].path;
        if (!ops.rename(temporaries[f].c_str(), target.c_str(), request.overwrite)) {
            bool taken = !request.overwrite && file_exists(ops, target.c_str());
            return remove_all(), fail(taken ? RecoveryError::Exists : RecoveryError::CannotCreate, target);
        }
        created[f] = FileInfo();  // in place: no longer ours to remove
    }
    if (ops.flush_folder) ops.flush_folder(request.folder.c_str());
    out.written.push_back(index_path);
    for (const OutputFile &o : outputs) out.written.push_back(o.path);

    // The set this one replaces: files made only of packets of sets over the
    // same first file, nothing else.
    std::vector<std::string> earlier;
    find_recovery_files_of(request.folder, request.names[0], request.files, out.written, &earlier);
    for (const std::string &path : earlier) {
        if (!ops.remove(path.c_str())) return fail(RecoveryError::CannotRemove, path);
        out.removed.push_back(path);
    }
    return out;
}

}  // namespace morvanta
